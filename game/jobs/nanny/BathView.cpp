/*
 * Runs a bath scene in which the player drags one tool at a time over a girl. The foam and drops
 * stuck to her bones are all created at the start and merely shown or hidden, so their visibility
 * is the progress that gets counted. A touch picks the tool, each move places it with an invisible
 * contact area and flips the sprites under that area, and the count is then compared with the
 * tool's finish limit. Lifting the finger or reaching the limit sends the tool back. Short
 * latches, cleared by scheduled callbacks, hold back taps, voices and rubbing sounds, and once the
 * five bar tools are done the panel's next item pulses.
 */
#include "jobs/nanny/BathView.h"

#include <array>
#include <span>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Animation.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "jobs/nanny/NannyGirl.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using engine::Vec2;

namespace {

// Input comes on 2 s after the start (the fade that brings the bath in switches it on earlier).
constexpr PanelFrame kFrame = {.code = PanelCode::kBath,
                               .screenView = "tundermoss : BathView",
                               .overlays = {{{Overlay::kPanel, 50}, {Overlay::kParticles, 50}, {Overlay::kHints, 50}}},
                               .inputOff = 2.0f};

// Where the drops and the soap foam sit on their bones: drop k and soap foam k share entry k.
// Entry 0 is not used.
constexpr Vec2 WaterDropPos[BathView::kDrops + 1] = {
    {0, 0},     {0, 0},    {-5, 145},    {86, 109},   {-73, 102},   {-72, 58},   {75, 57},  {12, 98},
    {-10, 84},  {13, 124}, {47, 50},     {-33, 57},   {63, 69},     {-51, 72},   {-46, 22}, {57, 20},
    {27, 50},   {27, -11}, {-28, -15},   {-5, -24},   {23, -38},    {0, 0},      {-22, 75}, {60, 93},
    {-69, 85},  {-77, 39}, {93, 50},     {108, -3},   {-102, -17},  {14, 52},    {51, 33},  {-41, 26},
    {17, 14},   {56, -14}, {-53, -21},   {18, -23},   {-10, 35},    {44, 67},    {-46, 61}, {-100, 27},
    {-20, -36}, {2, -5},   {-110, -206}, {107, -209}, {101, -93},   {-98, -83},  {50, 29},  {-45, 25},
    {-81, -25}, {70, -30}, {-39, -40},   {30, -46},   {-122, -251}, {121, -254}, {72, -82}, {5, 33},
};

// Drops and soap foam: the face for 1 to 20, the body for 21 to 40, the hair (drops only) after.
constexpr int kLastFaceSprite = 20;
constexpr int kLastBodySprite = 40;

// The shampoo foam that sits away from its bone; the others sit on it.
struct ShampooOffset {
  int k;
  // Replaces the {0, 0} that BuildFoamAndDrops first gives foam k.
  Vec2 offset;
};
constexpr ShampooOffset kShampooOffsets[] = {
    {2, {-100, -70}}, {3, {100, -70}},  {4, {30, 15}},   {5, {-40, 15}},     {12, {-80, -10}},
    {13, {80, -10}},  {14, {-40, -30}}, {15, {30, -30}}, {16, {-115, -110}}, {17, {110, -120}},
};

// Bar items 1 to 5 (design units; the panel's inset is taken off y). Items 4 and 5 wait off the
// right edge: the second page is the bar moved left by kPageShift.
constexpr Vec2 kBarItemPositions[BathView::kBarTools + 1] = {
    {0, 0}, {155, 220}, {360, 275}, {570, 215}, {1080, 240}, {1340, 280},
};
// Multiplied by the x screen factor when used. At factor 1, items 4 and 5 come from 1080 and 1340
// to 280 and 540, while item 1 goes from 155 to -645.
constexpr float kPageShift = 800;

// The five powder zones (the spray counts three of them).
constexpr Vec2 kPowderZonePositions[BathView::kPowderZones + 1] = {
    {0, 0}, {380, 710}, {270, 470}, {485, 470}, {380, 540}, {380, 350},
};
// Equal to the number of zones in the table above, so the powder has to reach every one of them;
// the spray is content with any three.
constexpr int kPowderSpotsToFinish = 5;
constexpr int kSpraySpotsToFinish = 3;

// Counts that finish a tool.
constexpr int kSoapFoamsToFinish = 37;
constexpr int kShampooFoamsToFinish = 24;
// Compared with kDrops less the visible drops, so a drop that could not be created counts as
// wiped.
constexpr int kHiddenDropsToFinish = 50;
// This limit and the next two must hold together: at most 20 soap foams and 10 shampoo foams left,
// and at most 10 drops not yet showing.
constexpr int kShowerSoapFoamsLeft = 20;
constexpr int kShowerShampooFoamsLeft = 10;
constexpr int kShowerDropsStillHidden = 10;

// The prompt each bar tool says when it is picked before it is done (the towel has none).
constexpr VoiceLine kToolPrompts[BathView::kBarTools + 1] = {
    {nullptr, 0}, {"apply the soap.mp3", 1.4f},         {"oh shampoo.mp3", 1.8f},
    {nullptr, 0}, {"apply some baby powder.mp3", 2.1f}, {"use the spray.mp3", 1.4f},
};
constexpr VoiceLine kShowerPrompt = {"shower time.mp3", 1.5f};
constexpr VoiceLine kWipeProperly = {"wipe it properly.mp3", 1.6f};
constexpr int kWipeProperlyDrop = 7;

// Rubbing sounds and how long each holds its latch.
constexpr VoiceLine kSoapRub = {"soap rub.mp3", 1.3f};
constexpr VoiceLine kShampooRub = {"Baby Oil.mp3", 1.55f};
constexpr VoiceLine kTowelRub = {"Towel RUB.mp3", 0.7f};
constexpr VoiceLine kPowderRub = {"Powder sponge.mp3", 3.25f};
constexpr int kPowderRubFoams = 15;  // the powder rubs over soap foams 1 to 15

// Where each finish bursts.
constexpr Vec2 kSoapBurst = {380, 500};
constexpr Vec2 kShampooBurst = {380, 650};
constexpr Vec2 kTowelBurst = {380, 520};
constexpr Vec2 kPowderBurst = {380, 520};
constexpr Vec2 kSprayBurst = {406, 519};
constexpr Vec2 kShowerBurst = {380, 520};
constexpr float kToolBurstDelay = 0.1f;
constexpr Vec2 kPhaseBurst = {384, 512};
constexpr float kPhaseBurstDelay = 1.0f;

// Where the finger holds each tool: the tool and its contact area stand off the finger.
constexpr Vec2 kHeldOffset = {0, 100};
// The bottle is turned by -90 degrees, and its contact area lies to the left of the finger instead
// of on the bottle's own position.
constexpr Vec2 kShampooContactOffset = {-100, 100};
constexpr Vec2 kPowderContactOffset = {-15, 120};
constexpr Vec2 kSprayContactOffset = {-70, 200};
constexpr Vec2 kShowerHeadOffset = {0, 150};
constexpr Vec2 kShowerSprayOffset = {0, -250};
constexpr float kShowerHeadLowestY = 250;  // + 2.9 x I5_Height: the head never goes lower

constexpr Vec2 kShowerHeadRest = {380, 1140};
// Far outside the scene, so a parked area contains none of the girl's sprites and touches no zone,
// and a parked tool is out of sight.
constexpr Vec2 kParked = {100000, 100000};

// Timings.
constexpr float kPageLock = 0.5f;
// Shorter than kPageLock, so taps come back only after the bar has stopped and the page buttons
// have swapped their opacities.
constexpr float kPageSlide = 0.4f;
constexpr float kReturnLock = 0.35f;
constexpr float kReturnFlight = 0.3f;
constexpr float kTiltSeconds = 0.1f;
// Longer than the sway of two kTiltSeconds moves (0.2 s), so one sway ends before the next can
// start.
constexpr float kTiltLatch = 0.3f;
constexpr float kIdleEvery = 2.0f;

// Opacities that say a button or zone is live (255) or not (150 for buttons, 254 for zones).
constexpr uint8_t kLive = 255;
constexpr uint8_t kGreyed = 150;
// One step below kLive: the eye sees no difference, but the test for exactly 255 fails. kLevelDone
// uses the same trick on the background.
constexpr uint8_t kCounted = 254;
constexpr uint8_t kLevelDone = 254;

// Indexed with two random bits, so the list has to keep four entries.
constexpr const char* kIdleLooks[] = {"Up", "Right", "Left", "Down"};

float Inset() { return 2.9f * static_cast<float>(I5_Height); }

// The foam and drop tables count from 1; entry 0 stays empty.
using Sprites = std::span<SkeletonSprite* const>;

// Changes visibility and nothing else; the scale and offset actions of the sprites are left alone.
// Null entries, such as entry 0, are skipped.
void ShowAll(Sprites sprites, bool shown) {
  for (SkeletonSprite* s : sprites)
    if (s) s->setVisible(shown);
}

// The progress counts come from here each time they are needed. No separate counter exists that
// could drift from what is on screen.
int Shown(Sprites sprites) {
  int shown = 0;
  for (const SkeletonSprite* s : sprites)
    if (s && s->isVisible()) ++shown;
  return shown;
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool BathView::init() {
  if (!InitFrame(kFrame)) return false;
  SettingPanel::HideItem(panelItem(SettingPanel::kPreviousTag));  // the job's first level

  // The order matters: the foam and drops attach to the girl made here, and the animations then
  // run on those sprites.
  BuildNodes();
  BuildFoamAndDrops();
  StartFoamAndDropAnimations();

  schedule(&BathView::Random_animation, kIdleEvery);
  FinishFrame();
  return true;
}

void BathView::BuildNodes() {
  const float fx = ScreenFactorX(), fy = ScreenFactorY(), m = ScreenFactorMean();
  const Vec2 winSize(engine::Director::instance().getWinSize().width, engine::Director::instance().getWinSize().height);
  // The bath's pictures keep their own size (a layer child of createSpriteOrEmpty would take the
  // screen factors); only the water is scaled to the screen.
  auto add = [this](const std::string& file, Vec2 at, int z = 0) {
    engine::Sprite* sprite = createSpriteOrEmpty(nullptr, file, at, 0);
    addChild(sprite, z);
    return sprite;
  };

  // Its opacity is also the level's finished flag: 255 while playing, 254 once Phase_Complete has
  // run.
  background_ = add("BVbg.jpg", winSize * 0.5f);
  add("BVbathTubShadow.png", {387, 240});
  add("BVbathTub.png", {387, 240});
  water_ = add("BVwater1.png", {384 * fx, 355 * fy});
  water_->setScale(fx, fy);
  if (engine::Animation* waves = engine::Animation::createWithFormat("BVwater%d.png", 1, 5, 0.1f))
    water_->runAction(engine::RepeatForever::create(engine::Animate::create(waves)));
  add("BVbathTubFront.png", {387, 240});

  // May come back null. The code that uses her directly checks for that, and without her no foam
  // or drops are created, so the hit tests get null sprites and never reach her transform.
  girl_ = engine::SkeletonNode::createWithFile(kGirlSkeletonJson, kGirlSkeletonAtlas, 1);
  if (girl_) {
    girl_->setPosition(375 * fx, 70 * fy);
    addChild(girl_, 0);
    girl_->setAnimation(1, "Idle", true);
    Hide_Slots(0);
  }
  bathBubbles_ = AddParticles(this, "bathBubbleParticle.plist", {384 * fx, 360 * fy}, 0);

  panelBack_ = add("BVpanel.png", {384 * fx, 0 * fy - Inset()});
  panelBack_->setAnchorPoint({0.5f, 0});

  // One pass more than there are bar tools: the last one makes only a held sprite, since the
  // shower hangs in the scene and has no bar item. The bar tools' held sprites get z 10 to pass in
  // front of the girl, while the shower head stays at z 0.
  for (int i = 1; i <= kBarTools + 1; ++i) {
    heldTools_[i] = add(getFormatedString("Bath_Use_Item%d.png", i), kParked, i == kShower ? 0 : 10);
    if (i > kBarTools) break;
    const Vec2 at = kBarItemPositions[i];
    barItems_[i] = add(getFormatedString("Bath_Panel_Item%d.png", i), {at.x * fx, at.y * fy - Inset()});
  }
  heldTools_[kShampoo]->setRotation(-90);
  engine::Sprite* showerHead = heldTools_[kShower];
  showerHead->setAnchorPoint({0.5f, 0.25f});
  showerHead->setPosition(kShowerHeadRest.x * fx, kShowerHeadRest.y * fy);
  // Live only while drops are visible; Check_Towel_Enable decides again at the end of each touch.
  barItems_[kTowel]->setOpacity(kGreyed);

  // A child of the head, so it travels with it, and at z -1 it is drawn behind it.
  showerShadow_ = createSpriteOrEmpty(showerHead, "Bath_shower_shedow.png", {100, 530}, -1);
  soap_particle = AddParticles(heldTools_[kSoap], "soapBubbleParticle.plist", {60, 50}, 0);  // left running
  Powder_particle = AddParticles(heldTools_[kPowder], "powder.plist", {30, 80}, -1);
  StopParticles(Powder_particle);
  spray_particle = AddParticles(heldTools_[kSpray], "spray.plist", {4, 226}, -1);
  if (spray_particle) spray_particle->setScaleX(-1);
  StopParticles(spray_particle);
  shower_particle = AddParticles(showerHead, "shower_bath_particle.plist", {80, 15}, 0);
  StopParticles(shower_particle);

  nextPage_ = add("Bath_next.png", {730 * fx, 220 * fy - Inset()});
  previousPage_ = add("Bath_pre.png", {38 * fx, 220 * fy - Inset()});
  // The bar starts on its first page, so there is nothing to go back to until TurnPage makes this
  // button live.
  previousPage_->setOpacity(kGreyed);

  // Never seen: only its bounding box is used, and that box exists whether the sprite is visible
  // or not. Its scale therefore sets how far a tool reaches.
  contactArea_ = add("shower_view1_particle.png", kParked, 1000);
  contactArea_->setScale(3 * m);
  contactArea_->setVisible(false);
  sprayArea_ = add("shower_view1_particle.png", kParked, 1000);
  sprayArea_->setScale(3.0f);
  sprayArea_->setVisible(false);
  // Hidden as well. A zone's opacity tells whether it can still be counted, and PickTool sets it
  // afresh for every tool but the towel.
  for (int i = 1; i <= kPowderZones; ++i) {
    const Vec2 at = kPowderZonePositions[i];
    powderZones_[i] = add("shower_view1_particle.png", {at.x * fx, at.y * fy});
    powderZones_[i]->setScale(2 * m);
    powderZones_[i]->setVisible(false);
  }
}

void BathView::BuildFoamAndDrops() {
  if (!girl_) return;
  // Creates one hidden sprite and ties it to a bone at an offset. A null result is stored as it
  // is, which is why later loops test each entry.
  auto stick = [this](const char* file, const std::string& bone, Vec2 offset, bool followRotation) {
    SkeletonSprite* sprite = SkeletonSprite::create(file, girl_);
    if (!sprite) return sprite;
    sprite->AttachBone(bone, offset.x, offset.y);
    // StartFoamAndDropAnimations drives the sprite's scale with its own actions, so scaling by the
    // bone is switched off.
    sprite->CanUpdateScaling(false);
    if (!followRotation) sprite->CanUpdateRotation(false);
    sprite->setVisible(false);
    sprite->setTag(100);
    return sprite;
  };
  for (int k = 1; k <= kDrops; ++k) {
    if (k <= kShampooFoams) {
      // Foams 6 to 8 sit on bones named like bone6_1, 9 to 11 on bone9 to bone11, and from 18 on
      // the number is raised by 4, so foam 18 goes to bone22. The others, 1 to 5 and 12 to 17,
      // stay on the hair.
      std::string bone = "hair";
      if (k >= 6 && k <= 8) bone = getFormatedString("bone%d_1", k);
      else if (k >= 9 && k <= 11) bone = getFormatedString("bone%d", k);
      else if (k >= 18) bone = getFormatedString("bone%d", k + 4);
      shampooFoams_[k] = stick("BathView_Shampoo_Bubble.png", bone, {0, 0}, true);
    }
    const char* faceBodyOrHair = k <= kLastFaceSprite ? "Face" : k <= kLastBodySprite ? "bone2" : "hair";
    drops_[k] = stick("phase1_water_drop.png", faceBodyOrHair, WaterDropPos[k], false);
    if (k <= kSoapFoams) soapFoams_[k] = stick("BathView_sop_bubbless.png", faceBodyOrHair, WaterDropPos[k], true);
  }
  for (const ShampooOffset& s : kShampooOffsets)
    if (shampooFoams_[s.k]) shampooFoams_[s.k]->SetOffsetPosition(s.offset.x, s.offset.y);
}

// Foam breathes in and out; a drop runs ten units down its bone while it shrinks away and shows
// again in place 1 to 4 s later. Started once for every sprite, shown or not.
void BathView::StartFoamAndDropAnimations() {
  using namespace engine;
  for (int k = 1; k <= kDrops; ++k) {
    if (k <= kShampooFoams && shampooFoams_[k]) {
      // With r at 0 the foam goes to full size in 0.55 s and to 0.8 in 0.65 s; with r at 1 the two
      // sizes change places. The random value keeps neighbouring bubbles from moving in step.
      const float r = RandomFraction();
      shampooFoams_[k]->runAction(RepeatForever::create(
          Sequence::create(ScaleTo::create(1 - 0.2f * r, 0.55f), ScaleTo::create(0.8f + 0.2f * r, 0.65f))));
    }
    if (SkeletonSprite* drop = drops_[k]) {
      const Vec2 home = WaterDropPos[k];
      // Drawn once per drop, so a drop keeps the same wait in every round. A wait of 1 s makes a
      // round of 1 + 1 + 0.5 = 2.5 s.
      const float d = static_cast<float>((random32() & 3u) + 1);
      // Ten steps of 0.1 s take exactly the 1 s of the shrinking they run beside.
      auto* runDown = Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([drop, home] {
                                                        drop->SetOffsetPosition(home.x, drop->GetOffsetY() - 1);
                                                      })),
                                     10);
      // The jump back to the home offset comes while the scale is 0, so it is not seen.
      drop->runAction(RepeatForever::create(
          Sequence::create(Spawn::create(ScaleTo::create(1, 0), runDown),
                           CallFunc::create([drop, home] { drop->SetOffsetPosition(home.x, home.y); }),
                           DelayTime::create(d), ScaleTo::create(0.5f, 1))));
    }
    if (k <= kSoapFoams && soapFoams_[k]) {
      const float r = RandomFraction();
      const bool face = k <= kLastFaceSprite;
      const float a = face ? 0.7f : 1.4f, b = face ? 0.8f : 1.5f;
      soapFoams_[k]->runAction(RepeatForever::create(
          Sequence::create(ScaleTo::create(1.05f + 0.05f * r, a), ScaleTo::create(1.05f + 0.05f * r, b))));
    }
  }
}

// ---- the girl ----------------------------------------------------------------------------------

void BathView::Hide_Slots(int /*unused*/) {
  if (!girl_) return;
  HideSlot(girl_, "Body_2");
  HideClothes(girl_);
}

// Queues one idle animation per tick. Of the 21 equally wanted numbers, the 7 multiples of 3 give
// Idle_EB, another 8 (4, 5, 7, 8, 10, 14, 16, 20) give a random look, and the other 6 give Idle.
// While she is wet the looks are left out and those 8 fall to Idle too.
void BathView::Random_animation(float /*dt*/) {
  // Worked out anew on each tick from what is visible, so it can lag behind a change by up to one
  // idle period.
  state_.wet = Shown(soapFoams_) > 0 || Shown(shampooFoams_) > 0 || Shown(drops_) > 0;
  const unsigned n = engine::random32() % 21 + 1;
  if (!girl_) return;
  if (n % 3 == 0) {
    girl_->addAnimation(1, "Idle_EB", false, 0);
  } else if ((n % 5 == 0 || n % 4 == 0 || n % 7 == 0) && !state_.wet) {
    const char* look = kIdleLooks[engine::random32() & 3u];
    girl_->addAnimation(1, look, false, 0);
    engine::logPrint(engine::LogPriority::Debug, "BathView", "%s", look);
  } else {
    girl_->addAnimation(1, "Idle", false, 0);
  }
}

// Reads currentTool, so callers must set it first. The idle timer is stopped so that it queues
// nothing during the tool's loop; Tool_Idel starts it again. The spray gets no loop here, as it
// plays its own happy move when it finishes.
void BathView::Tool_Animation() {
  unschedule(&BathView::Random_animation);
  if (state_.currentTool == kSpray) return;
  auto& audio = engine::AudioPlayer::instance();
  if (state_.currentTool == kPowder) {
    if (girl_) girl_->setAnimation(1, "Happy", true);
    voiceLoop_ = audio.playEffect("Baby_Happy.mp3", true);
  } else {
    if (girl_) girl_->setAnimation(1, "Aply_Soap", true);
    voiceLoop_ = audio.playEffect("Girl_Apply_Soap.mp3", true);
  }
}

// The counterpart of Tool_Animation. The tracks are cleared first because the tool's animation
// loops.
void BathView::Tool_Idel() {
  engine::AudioPlayer::instance().stopEffect(voiceLoop_);
  if (girl_) {
    girl_->clearTracks();
    girl_->setAnimation(1, "Idle_EB", false);
  }
  schedule(&BathView::Random_animation, kIdleEvery);
}

// ---- small steps -------------------------------------------------------------------------------

void BathView::Tap_Sound() { TapSound(); }
void BathView::Tap_management(float /*dt*/) { state_.tapLock = false; }
void BathView::reset_Vocal(float /*dt*/) { state_.voiceLatch = false; }
void BathView::reset_sfx(float /*dt*/) { state_.rubLatch = false; }
void BathView::Tilt_Reset(float /*dt*/) { state_.tiltLatch = false; }

// A line that comes while another holds the latch is dropped, not queued. After the 1.5 s shower
// prompt, for example, a tool prompt is heard only once those 1.5 s are over.
void BathView::Say(const VoiceLine& line) {
  if (state_.voiceLatch) return;
  state_.voiceLatch = true;
  PlayEffect(line.file);
  scheduleOnce(&BathView::reset_Vocal, line.seconds);
}

// Works like Say but with a latch of its own, so a rub can sound under a voice. Move events arrive
// far faster than the sounds last, and without the latch they would pile up.
void BathView::Rub(const VoiceLine& sound) {
  if (state_.rubLatch) return;
  state_.rubLatch = true;
  PlayEffect(sound.file);
  scheduleOnce(&BathView::reset_sfx, sound.seconds);
}

// Only the start of a touch looks at this lock; moves and the release of a running touch still go
// through.
void BathView::LockTaps(float seconds) {
  state_.tapLock = true;
  scheduleOnce(&BathView::Tap_management, seconds);
}

void BathView::ParkContactArea() { contactArea_->setPosition(kParked); }

void BathView::ToolBurst(Vec2 at) {
  if (particles()) particles()->ResetParticle(false, {at.x * ScreenFactorX(), at.y * ScreenFactorY()}, kToolBurstDelay);
}

// ---- hit tests ---------------------------------------------------------------------------------

Vec2 BathView::pointOf(const engine::Node* sprite) const {
  // The sprites' positions are in the girl's space and the areas' boxes in the view's, so the
  // point has to go through her transform before the two can be compared.
  return girl_->getNodeToParentTransform().apply(sprite->getPosition());
}

bool BathView::inside(const engine::Node* sprite, const engine::Node* area) const {
  // Tests the sprite's position, not its picture, so a drop that has just shrunk to nothing can
  // still be hit. The null test must come first, since pointOf uses the sprite and the girl
  // unchecked.
  return sprite && area->getBoundingBox().containsPoint(pointOf(sprite));
}

// Looks at hidden sprites as well as visible ones, so a rub is heard both where foam is still to
// come and where it already lies.
bool BathView::anyUnderContact(std::span<SkeletonSprite* const> sprites) const {
  for (const SkeletonSprite* s : sprites)
    if (inside(s, contactArea_)) return true;
  return false;
}

// ---- touches -----------------------------------------------------------------------------------

bool BathView::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (state_.tapLock) return true;
  const Vec2 t = touchPoint();
  const float fx = ScreenFactorX(), m = ScreenFactorMean();
  engine::Sprite* showerHead = heldTools_[kShower];

  // Turning to the second page clears the girl of foam and drops and takes the shower away. The
  // done flags are kept, so finished tools stay finished.
  if (nextPage_->getBoundingBox().containsPoint(t) && nextPage_->getOpacity() == kLive) {
    ShowAll(drops_, false);
    ShowAll(shampooFoams_, false);
    ShowAll(soapFoams_, false);
    showerHead->setVisible(false);
    TurnPage(nextPage_, previousPage_, -kPageShift * fx);
  } else if (previousPage_->getBoundingBox().containsPoint(t) && previousPage_->getOpacity() == kLive) {
    showerHead->setVisible(true);
    barItems_[kTowel]->setOpacity(kGreyed);
    TurnPage(previousPage_, nextPage_, kPageShift * fx);
  } else if (showerHead->getBoundingBox().containsPoint(t) && showerHead->isVisible()) {
    Tap_Sound();
    showerHead->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.9f * m), engine::ScaleTo::create(0.1f, m)));
    // Set before Tool_Animation, which chooses the girl's animation and voice by it.
    state_.currentTool = kShower;
    showerShadow_->setVisible(false);
    ShowPanel(false);
    RestartParticles(shower_particle);
    toolSound_ = engine::AudioPlayer::instance().playEffect("Shower.mp3", true);
    Say(kShowerPrompt);
    Tool_Animation();
  }

  // A hidden item is skipped because its tool is out or still flying back, and a greyed towel
  // because its opacity is not 255. The first match ends the search, so a touch picks one tool at
  // most.
  for (int i = 1; i <= kBarTools; ++i) {
    engine::Sprite* item = barItems_[i];
    if (item->getBoundingBox().containsPoint(t) && item->getOpacity() == kLive && item->isVisible()) {
      PickTool(i);
      break;
    }
  }
  return true;
}

void BathView::TurnPage(engine::Sprite* pressed, engine::Sprite* other, float dx) {
  using namespace engine;
  Tap_Sound();
  // The button greys after 0.1 + 0.1 + 0.2 = 0.4 s, the moment the bar stops and the other button
  // becomes live.
  pressed->runAction(Sequence::create(ScaleTo::create(0.1f, 0.9f), ScaleTo::create(0.1f, 1.0f), DelayTime::create(0.2f),
                                      FadeTo::create(0, kGreyed)));
  other->runAction(Sequence::create(DelayTime::create(kPageSlide), FadeTo::create(0, kLive)));
  LockTaps(kPageLock);
  // Items that are hidden move too, so each one keeps its place on the bar, which ReturnTool later
  // uses as its target.
  for (int i = 1; i <= kBarTools; ++i) barItems_[i]->runAction(MoveBy::create(kPageSlide, Vec2(dx, 0)));
}

void BathView::PickTool(int tool) {
  using namespace engine;
  const float m = ScreenFactorMean();
  const VoiceLine& prompt = kToolPrompts[tool];
  if (!state_.done[tool] && prompt.file) Say(prompt);

  ShowPanel(false);
  SceneTapSound();
  state_.currentTool = tool;
  Tool_Animation();

  // The powder's item stays on the bar with another picture; the other items vanish while their
  // tool is in the hand.
  if (tool == kPowder) {
    barItems_[tool]->runAction(ImageChange::create("Bath_Panel_Item41.png", 0));
  } else {
    barItems_[tool]->setVisible(false);
  }
  heldTools_[tool]->setPosition(touchPoint() + kHeldOffset);
  heldTools_[tool]->runAction(Sequence::create(ScaleTo::create(0.1f, 0.9f * m), ScaleTo::create(0.1f, m)));

  if (tool == kTowel) {
    state_.spotCount = 0;
  } else {
    // The zones count only for a powder or spray that is not done yet.
    const bool fresh = (tool == kPowder || tool == kSpray) && !state_.done[tool];
    if (fresh) state_.spotCount = 0;
    for (int i = 1; i <= kPowderZones; ++i) powderZones_[i]->setOpacity(fresh ? kLive : kCounted);
  }

  switch (tool) {
    case kSoap:
      // Soap and shampoo both take the drops away, so the towel has no work until the shower has
      // brought some back.
      ShowAll(drops_, false);
      RestartParticles(soap_particle);
      break;
    case kShampoo:
      ShowAll(drops_, false);
      break;
    case kPowder:
      RestartParticles(Powder_particle);
      break;
    case kSpray:
      toolSound_ = AudioPlayer::instance().playEffect("Spray.mp3", true);
      RestartParticles(spray_particle);
      break;
    default:
      break;
  }
}

void BathView::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 t = touchPoint();
  switch (state_.currentTool) {
    case kSoap:
      MoveSoap(t);
      break;
    case kShampoo:
      MoveShampoo(t);
      break;
    case kTowel:
      MoveTowel(t);
      break;
    case kPowder:
      MovePowder(t);
      break;
    case kSpray:
      // A finished spray has already sent its tool back and called Phase_Complete, so Check_Done
      // is skipped.
      if (MoveSpray(t)) return;
      break;
    case kShower:
      MoveShower(t);
      break;
    default:
      break;
  }
  Check_Done();
}

void BathView::MoveSoap(Vec2 t) {
  const Vec2 at = t + Vec2(0, 100 * ScreenFactorY());
  heldTools_[kSoap]->setPosition(at);
  contactArea_->setPosition(at);
  Lather(soapFoams_, kSoapRub);
}

// Shows at most one bubble per move event, the first hidden one in table order under the contact
// area. Foam thus builds up as the finger rubs: from none, the soap's 37 bubbles take at least 37
// moves.
void BathView::Lather(std::span<SkeletonSprite* const> foam, const VoiceLine& rub) {
  if (anyUnderContact(foam)) Rub(rub);
  for (SkeletonSprite* bubble : foam) {
    if (bubble && !bubble->isVisible() && inside(bubble, contactArea_)) {
      bubble->setVisible(true);
      return;
    }
  }
}

void BathView::MoveShampoo(Vec2 t) {
  using namespace engine;
  const float fx = ScreenFactorX();
  engine::Sprite* bottle = heldTools_[kShampoo];
  bottle->setPosition(t + kHeldOffset);
  contactArea_->setPosition(t + kShampooContactOffset);
  // Without the latch every move event would add another sway on top of those still running.
  if (!state_.tiltLatch) {
    state_.tiltLatch = true;
    bottle->runAction(Sequence::create(MoveBy::create(kTiltSeconds, Vec2(-2 * fx, 0)),
                                       MoveBy::create(kTiltSeconds, Vec2(2 * fx, 0))));
    scheduleOnce(&BathView::Tilt_Reset, kTiltLatch);
  }
  Lather(shampooFoams_, kShampooRub);
}

void BathView::MoveTowel(Vec2 t) {
  heldTools_[kTowel]->setPosition(t + kHeldOffset);
  contactArea_->setPosition(t + kHeldOffset);
  // Wipes one drop per move event and then stops, so the towel has to be rubbed about just as the
  // soap is.
  for (int k = 1; k <= kDrops; ++k) {
    SkeletonSprite* drop = drops_[k];
    if (!drop || !drop->isVisible() || !inside(drop, contactArea_)) continue;
    Rub(kTowelRub);
    drop->setVisible(false);
    if (k == kWipeProperlyDrop) Say(kWipeProperly);
    break;
  }
}

// Counts at most one zone per call and returns the new total, or 0 when nothing was added. If the
// contact touches zones 1 and 4 together, the first move returns 1 and the next returns 2. Callers
// compare the result with their limit, which therefore matches only on the move that adds the last
// zone.
int BathView::CountSpot() {
  const engine::Rect contact = contactArea_->getBoundingBox();
  for (int i = 1; i <= kPowderZones; ++i) {
    engine::Sprite* zone = powderZones_[i];
    if (zone->getOpacity() != kLive || !zone->getBoundingBox().intersectsRect(contact)) continue;
    zone->setOpacity(kCounted);
    ++state_.spotCount;
    engine::logPrint(engine::LogPriority::Debug, "BathView", "Counter===%d", state_.spotCount);
    return state_.spotCount;
  }
  return 0;
}

void BathView::MovePowder(Vec2 t) {
  const float fx = ScreenFactorX(), fy = ScreenFactorY();
  heldTools_[kPowder]->setPosition(t + Vec2(0, 100 * fy));
  contactArea_->setPosition(t + Vec2(kPowderContactOffset.x * fx, kPowderContactOffset.y * fy));
  // Takes 16 entries because entry 0 is the empty one. Visibility plays no part, so the rub is
  // heard even with all the soap gone.
  if (anyUnderContact(Sprites(soapFoams_).first(kPowderRubFoams + 1))) Rub(kPowderRub);
  if (CountSpot() != kPowderSpotsToFinish) return;
  ParkContactArea();
  Tool_Idel();
  StopParticles(Powder_particle);
  state_.done[kPowder] = true;
  ToolBurst(kPowderBurst);
  // Also clears currentTool, so the finger still on the screen drags nothing from here on.
  ReturnTool(kPowder);
  Phase_Complete();
}

// Returns true on the move that finishes the spray. The happy move is played once here in place of
// Tool_Idel, and the idle timer is started again at the end.
bool BathView::MoveSpray(Vec2 t) {
  const float fx = ScreenFactorX(), fy = ScreenFactorY();
  heldTools_[kSpray]->setPosition(t + kHeldOffset);
  contactArea_->setPosition(t + Vec2(kSprayContactOffset.x * fx, kSprayContactOffset.y * fy));
  if (CountSpot() != kSpraySpotsToFinish) return false;
  for (int i = 1; i <= kPowderZones; ++i) powderZones_[i]->setOpacity(kCounted);
  ParkContactArea();
  unschedule(&BathView::Random_animation);
  if (girl_) {
    girl_->clearTracks();
    girl_->setAnimation(1, "Happy", false);
  }
  PlayEffect("Baby_Happy.mp3");
  StopParticles(spray_particle);
  state_.done[kSpray] = true;
  ToolBurst(kSprayBurst);
  ReturnTool(kSpray);
  Phase_Complete();
  schedule(&BathView::Random_animation, kIdleEvery);
  return true;
}

void BathView::MoveShower(Vec2 t) {
  engine::Sprite* head = heldTools_[kShower];
  head->setPosition(t + kShowerHeadOffset);
  const float lowest = kShowerHeadLowestY + Inset();
  // Only the head is held up; the spray area keeps following the finger. With no inset and the
  // finger at y 50, the head would be at 200 and is raised to 250.
  if (head->getPositionY() < lowest) head->setPositionY(lowest);
  sprayArea_->setPosition(t + Vec2(kShowerSprayOffset.x, kShowerSprayOffset.y * ScreenFactorY()));
  // Unlike Lather and the towel, this has no early stop: every sprite under the spray changes in
  // the same move, foam going away and drops appearing. One loop serves all three tables, so the
  // shorter ones need their index checks.
  for (int k = 1; k <= kDrops; ++k) {
    if (k <= kShampooFoams && shampooFoams_[k] && shampooFoams_[k]->isVisible() && inside(shampooFoams_[k], sprayArea_))
      shampooFoams_[k]->setVisible(false);
    if (drops_[k] && !drops_[k]->isVisible() && inside(drops_[k], sprayArea_)) drops_[k]->setVisible(true);
    if (k <= kSoapFoams && soapFoams_[k] && soapFoams_[k]->isVisible() && inside(soapFoams_[k], sprayArea_))
      soapFoams_[k]->setVisible(false);
  }
}

void BathView::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 t = touchPoint();
  engine::logPrint(engine::LogPriority::Debug, "BathView", "POSX*%f,POSY*%f", t.x, t.y);
  // Relies on the bar tools having consecutive values from kSoap to kSpray, with the shower
  // outside that range. A tool that finished during the drag has already set kNoTool, so neither
  // branch runs and only the shared steps below follow.
  if (state_.currentTool >= kSoap && state_.currentTool <= kSpray) {
    ParkContactArea();
    Tool_Idel();
    ReturnTool(state_.currentTool);
  } else if (state_.currentTool == kShower) {
    sprayArea_->setPosition(kParked);
    ShowPanel(true);
    Tool_Idel();
    ReturnShower();
  }
  Check_Towel_Enable();
  StopParticles(shower_particle);
  StopParticles(soap_particle);
  StopParticles(spray_particle);
  StopParticles(Powder_particle);
  // Brings the panel back for a tool that finished in mid-drag too, since finishing does not show
  // it.
  ShowPanel(true);
  state_.currentTool = kNoTool;
  auto& audio = engine::AudioPlayer::instance();
  audio.stopEffect(toolSound_);
  audio.stopEffect(voiceLoop_);
}

// ---- finishing ---------------------------------------------------------------------------------

void BathView::ReturnTool(int tool) {
  using namespace engine;
  // The lock of 0.35 s outlasts the flight of 0.3 s, so no new touch can pick a tool before this
  // one has landed and its bar item is back.
  LockTaps(kReturnLock);
  heldTools_[tool]->runAction(
      Sequence::create(MoveTo::create(kReturnFlight, barItems_[tool]->getPosition()), Place::create(kParked)));
  // The powder's bar item stayed in place showing the open tin: it only closes again.
  FiniteTimeAction* back = tool == kPowder
                               ? static_cast<FiniteTimeAction*>(ImageChange::create("Bath_Panel_Item4.png", 0))
                               : static_cast<FiniteTimeAction*>(Show::create());
  barItems_[tool]->runAction(Sequence::create(DelayTime::create(kReturnFlight), back));
  state_.currentTool = kNoTool;
}

// The head is not parked, as it is itself the thing to tap next time. Unlike ReturnTool this
// leaves currentTool alone, so the caller has to clear it.
void BathView::ReturnShower() {
  using namespace engine;
  LockTaps(kReturnLock);
  heldTools_[kShower]->runAction(
      MoveTo::create(kReturnFlight, Vec2(kShowerHeadRest.x * ScreenFactorX(), kShowerHeadRest.y * ScreenFactorY())));
  showerShadow_->runAction(Sequence::create(DelayTime::create(kReturnFlight), Show::create()));
}

// Runs after nearly every move and finishes the tool in hand once its count is reached. The limits
// lie below a full set, so the last few sprites are shown or hidden in one go and the player need
// not hunt for them. The done flag keeps a tool that is used again from finishing twice.
void BathView::Check_Done() {
  auto& audio = engine::AudioPlayer::instance();
  switch (state_.currentTool) {
    case kSoap:
      if (state_.done[kSoap] || Shown(soapFoams_) < kSoapFoamsToFinish) break;
      ParkContactArea();
      if (girl_) HideSlot(girl_, "Dust");
      Tool_Idel();
      audio.stopEffect(toolSound_);
      ShowAll(soapFoams_, true);
      StopParticles(soap_particle);
      state_.done[kSoap] = true;
      ToolBurst(kSoapBurst);
      ReturnTool(kSoap);
      break;
    case kShampoo:
      if (state_.done[kShampoo]) break;
      audio.stopEffect(toolSound_);
      if (Shown(shampooFoams_) < kShampooFoamsToFinish) break;
      ParkContactArea();
      Tool_Idel();
      ShowAll(shampooFoams_, true);
      state_.done[kShampoo] = true;
      ToolBurst(kShampooBurst);
      ReturnTool(kShampoo);
      break;
    case kTowel:
      if (state_.done[kTowel]) break;
      Tool_Idel();
      audio.stopEffect(toolSound_);
      if (kDrops - Shown(drops_) < kHiddenDropsToFinish) break;
      ParkContactArea();
      ShowAll(drops_, false);
      state_.done[kTowel] = true;
      ToolBurst(kTowelBurst);
      ReturnTool(kTowel);
      break;
    case kShower:
      // The shower keeps no done flag and can be used again at will. Picked up with no foam left
      // and nearly all drops showing, it finishes on the first move.
      if (Shown(soapFoams_) > kShowerSoapFoamsLeft || Shown(shampooFoams_) > kShowerShampooFoamsLeft ||
          kDrops - Shown(drops_) > kShowerDropsStillHidden)
        break;
      ShowAll(soapFoams_, false);
      ShowAll(shampooFoams_, false);
      sprayArea_->setPosition(kParked);
      Tool_Idel();
      StopParticles(shower_particle);
      ToolBurst(kShowerBurst);
      ReturnShower();
      state_.currentTool = kNoTool;
      break;
    default:
      break;
  }
  Phase_Complete();
}

// A shower drag that leaves even one drop makes the towel live; wiping or hiding the last one
// greys it again.
void BathView::Check_Towel_Enable() { barItems_[kTowel]->setOpacity(Shown(drops_) > 0 ? kLive : kGreyed); }

// Safe to call after any move: it returns until all five bar tools are done, in whatever order.
// The shower is not asked for by itself, but the towel cannot be picked without its drops.
void BathView::Phase_Complete() {
  for (int tool = kSoap; tool <= kSpray; ++tool)
    if (!state_.done[tool]) return;
  // Lets the ending through once; later calls find 254 here and stop.
  if (background_->getOpacity() != kLive) return;
  // Played directly and not through Say, so a prompt that still holds the voice latch cannot
  // swallow the thanks.
  engine::AudioPlayer::instance().playEffect((engine::random32() & 1u) ? "thank you so much.mp3"
                                                                       : "thank you for help.mp3");
  background_->setOpacity(kLevelDone);
  if (particles())
    particles()->ResetParticle(true, {kPhaseBurst.x * ScreenFactorX(), kPhaseBurst.y * ScreenFactorY()},
                               kPhaseBurstDelay);
  // The level is not left from here; the pulsing item only invites the player to go on.
  SettingPanel::PulseItem(panelItem(SettingPanel::kNextTag), 0.5f, 0.3f, 0.2f);
}
