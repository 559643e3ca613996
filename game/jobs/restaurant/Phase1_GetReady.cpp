/*
 * Plays level 6, in which a girl is made ready with five tools: comb, toothbrush, towel, glass and
 * dress. `selectedTool` is the state they share: a touch that begins on a live icon sets it, each
 * move goes to that tool's Move method, which tests the target and does the work, and lifting the
 * finger sends the tool home. A tool that finishes during a move clears or replaces `selectedTool`
 * itself, so the lift that follows finds nothing to return. ToolDone records finished tools and,
 * with the fifth, stops the HUD's countdown; CompleteChecker, scheduled after a finish, then asks
 * the HUD for the result. The girl's idle timer is stopped while a tool is carried, so that an
 * idle move does not replace the animation the tool has started.
 */
#include "jobs/restaurant/Phase1_GetReady.h"

#include <span>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using engine::Vec2;

namespace {

constexpr int kLevel = 6;

// ---- the room and the girl ----------------------------------------------------------------------

constexpr ScenePiece kBackground = {"Phase1_Ipad.jpg", {384, 512}, 0};
constexpr ScenePiece kToolPanel = {"Phase1_Tool_Panel.png", {174 - 95, 523}, 0};
constexpr ScenePiece kCarpet = {"Phase1_Carpet.png", {495, 94}, 0};
constexpr ScenePiece kShadow = {"General_shadow.png", {495, 94 + 50}, 0};
constexpr float kShadowScale = 2.3f;

constexpr const char* kGirlJson = "Girl1.json";
constexpr const char* kGirlAtlas = "Girl1.atlas";
constexpr Vec2 kGirlPosition = {488, 50 + 65};
constexpr float kGirlScale = 0.9f;
constexpr int kGirlTrack = 1;
// Slots she starts without: the dress and its shoes, the cap, the tray and the tidy hair.
constexpr const char* kHiddenAtStart[] = {
    "Dress",           "Head-wear",         "Shoes_1",         "Shoes_2", "Tray", "Final_Hair_Front",
    "Hair_Final_Back", "Hair_Step_2_Front", "Hair_Syep_2_Back"};

// The face follower carries the dirt seen on her face; spot 0 under it is the hidden counter.
constexpr const char* kFaceImage = "Face.png";
constexpr const char* kFaceBone = "Face";
constexpr Vec2 kFaceDirtAt = {285, 47};
struct Spot {
  const char* image;
  const char* bone;
  Vec2 offset;  // skeleton units
};
// Index 0 has to stay the face spot: RubSpot copies its wear to `faceDirt_`, the picture that is
// really seen. The index also picks the hint arrow that goes away when the spot is clean, so this
// order and kTowelHints belong together.
constexpr Spot kSpotTable[Phase1_GetReady::kSpots] = {
    {"Phase1_Dirt_4.png", "Face", {-50, 50}},
    {"Phase1_Dirt_3.png", "body", {-18, 100}},
    {"Phase1_Dirt_2.png", "body", {45, 230}},
    {"Phase1_Dirt_1.png", "body", {40, -160}},
};

// ---- the tools ----------------------------------------------------------------------------------

struct ToolLine {
  const char* icon;
  Vec2 iconAt;  // after the entry; the icons start 300 further left
  const char* sprite;  // carried under the finger
  // The point of the sprite that is set at the finger: {1, 0.5} leaves the picture to the left of
  // it, {0.5, 0} stands the towel above it. The hit tests use the sprite's bounding box, so the
  // anchor also decides what a tool reaches.
  Vec2 spriteAnchor;
  Vec2 parkedAt;  // where the carried sprite waits off stage until first used
};
// Indexed by the tool's number, which starts at 1, hence the empty entry 0. The rows must keep the
// order comb, toothbrush, towel, glass, dress.
constexpr ToolLine kToolTable[Phase1_GetReady::kTools + 1] = {
    {},
    {"Phase1_Comb.png", {76, 749}, "Phase1_Tool_Comb on use.png", {1, 0.5f}, {71 - 300, 749}},
    {"Phase1_Brush 2 copy.png", {70, 650}, "Phase1_Brush 2 copy.png", {1, 0.5f}, {65 - 300, 610}},
    {"Phase1_Towel.png", {70, 522}, "Phase1_Towel_Usable.png", {0.5f, 0}, {60 - 300, 482}},
    // The glass icon is an invisible tap area; the panel glass is carried instead of its sprite.
    {"Phase1_Glass front.png", {62, 417}, "Phase1_Glass front.png", {0.5f, 0.5f}, {62 - 300, 377}},
    {"Phase1_Cloth.png", {69, 263}, "Phase1_Dress_2.png", {0.5f, 0.5f}, {66 - 300, 223}},
};
constexpr float kGlassIconScale = 0.75f;
// Above the hint arrows (3) and the panel glass (2), so a carried tool is drawn over both.
constexpr int kCarriedZ = 4;
constexpr const char* kTickImage = "Common_Right.png";
constexpr const char* kCombSparkle = "starBlast.plist";

// The panel glass with its juice, cream and straw.
constexpr ScenePiece kPanelGlass = {"Phase1_Fruit_pop_Front_Part.png", {80 - 300, 30 + 369}, 2};
// Where the entry slide ends: kPanelGlass starts at x 80 - 300 = -220 and moves by kEntryShift,
// 300. Change one of the three and SendGlassHome no longer returns the glass to the place it slid
// into.
constexpr Vec2 kPanelGlassHome = {80, 369 + 30};
constexpr float kPanelGlassScale = 0.75f;
// Negative orders put a child behind its parent, the glass front: the back at -3, then the lower
// juice at -2 and the upper juice at -1. The straw at 0 is drawn over the front.
constexpr ScenePiece kGlassBack = {"Phase1_Fruit_pop_Back_Part.png", {55, 53}, -3};
constexpr ScenePiece kGlassJuiceBottom = {"Phase1_Fruit_pop_Juice_bottom.png", {30, 36}, -2};
constexpr ScenePiece kGlassJuiceTop = {"Phase1_Fruit_pop_Juice_top.png", {30, 36}, -1};
constexpr ScenePiece kGlassStraw = {"Phase1_Fruit_pop_Straw.png", {10, 79}, 0};
constexpr ScenePiece kGlassCream = {"Phase1_Fruit_pop_Cream.png", {25, 73}, 0};
constexpr ScenePiece kBrushHead = {"Phase1_mouth-eye_lance.png", {384, 512}, 101};
constexpr float kBrushHeadScale = 0.7f;
constexpr const char* kArrowImage = "Common_hint_Arrow.png";
constexpr int kArrowZ = 3;
constexpr float kArrowBob = 10, kArrowBobSeconds = 0.5f;

// Entry: the icons one after another, the panel glass after 0.3 s, input back after 2.5 s.
constexpr float kEntryShift = 300;
constexpr float kEntryGap = 0.1f, kEntrySeconds = 0.5f, kEntryPeriod = 2.0f, kPanelGlassEntryDelay = 0.3f;
constexpr float kEntryLock = 2.5f;

// Carrying: where each tool sits against the finger.
constexpr Vec2 kCombOffset = {-40, -50};
constexpr Vec2 kGlassOffset = {40, 40};

// ---- the work -----------------------------------------------------------------------------------

// The comb: strokes counted inside the hair, a stage every 50.
constexpr engine::Rect kHairRect = {400, 770, 300, 200};
// One step of the hairdo. `strokes` is a running total, not a count since the previous stage, so
// the thresholds must rise from row to row. A null slot name means there is nothing more to show
// or hide.
struct CombStage {
  int strokes;  // counted strokes that reach it
  const char* shown[2];
  const char* hidden[2];
  const char* girlLoops;
};
constexpr CombStage kCombStageTable[Phase1_GetReady::kCombStages] = {
    {50, {"Hair_Step_2_Front", "Hair_Syep_2_Back"}, {"Hair_Step_1_Front", "Hair_Syep_1_Back"}, "Then_Use_Button_Idle"},
    {100, {"Final_Hair_Front", "Hair_Final_Back"}, {"Hair_Step_2_Front", "Hair_Syep_2_Back"}, "Idle_EB"},
    // Tidy: her cap goes on.
    {150, {"Head-wear", nullptr}, {nullptr, nullptr}, "Then_Use_Button_Idle"},
};
constexpr float kCombSoundSeconds = 0.5f;
constexpr Vec2 kCombBurst = {489, 911};

// The towel: a spot wears down by 3 a rub while at 100 or more, and is clean on the next rub.
constexpr int kSpotWear = 3;
// A spot at full opacity, 255, takes 52 rubs to reach 255 - 156 = 99, and the 53rd rub finds it
// below 100 and cleans it. Opacity thus serves as the wear counter, with no separate field.
constexpr int kSpotCleanBelow = 100;
constexpr float kTowelSoundSeconds = 0.7f;
constexpr Vec2 kTowelBurst = {489, 622};

// The toothbrush at her mouth opens the close-up.
constexpr Vec2 kMouthPoint = {490, 799 - 20};

// The glass at her mouth: she drinks for 2.0 s.
constexpr Vec2 kDrinkPoint = {516, 767 - 30};
constexpr Vec2 kGlassAtMouth = {537, 748 - 26};
constexpr float kDrinkSeconds = 2.0f;
constexpr Vec2 kGlassArrow = {600 - 50, 802 - 30};

// The dress: dropped on her right of x 430, it jumps onto her.
constexpr float kDressDropRightOf = 430;
constexpr Vec2 kDressOn = {497, 570};
constexpr float kDressJumpSeconds = 0.5f, kDressJumpHeight = 100;

// Returns and pauses.
constexpr float kReturnSeconds = 0.3f;
// Longer than the 0.3 s flight home, so a tool or the glass is back in its place before the next
// pick. A shorter lock would let a glass still in flight be pulled away from the finger, as
// PickGlass does not stop its actions.
constexpr float kReleaseLock = 1.0f;
constexpr float kCompletedLock = 0.5f;
constexpr float kCheckAfterTool = 1.0f;
constexpr float kCheckAfterDrink = 2.0f;
constexpr float kLevelCompletedDelay = 1.5f;
constexpr uint8_t kReady = 255;
// One step below kReady: it looks the same on screen, but onTouchesBegan asks for exactly 255, so
// the icon can no longer be picked.
constexpr uint8_t kDone = 254;

// The hint arrows of each tool: arrow, position; the comb's and the towel's go once their
// target is done, the toothbrush's and the dress's always show.
struct Hint {
  // Index into `arrows_` and into the tool's row of `hintDone`. For the comb it equals the stage
  // and for the towel the spot, because MoveComb and RubSpot switch the arrow off by that number.
  int arrow;
  Vec2 position;
};
constexpr Hint kCombHints[] = {{0, {679, 900 - 30}}, {1, {625, 818 - 30}}, {2, {597, 982 - 30}}};
constexpr Hint kToothbrushHints[] = {{0, {540, 802 - 30}}};
constexpr Hint kTowelHints[] = {{0, {500, 821 - 30}}, {1, {580, 565}}, {2, {623, 718}}, {3, {620, 319 + 30}}};
constexpr Hint kDressHints[] = {{0, {688, 579}}};

// The girl's idle: 6 to 8 s apart, one of four moves then idles and blinks.
constexpr const char* kIdleChains[4][5] = {{"Down", "Idle", "Idle", "Idle_EB", "Idle"},
                                           {"Right", "Idle", "Idle", "Idle_EB", "Idle"},
                                           {"Idle", "Idle", "Idle", "Idle_EB", "Idle"},
                                           {"Left", "Idle", "Idle", "Idle_EB", "Idle"}};
// Her other chains on her track, each followed by "Idle_EB" looping.
constexpr const char* kIdleLoop = "Idle_EB";
constexpr const char* kTapped[] = {"Button_Tap"};
constexpr const char* kDressedUp[] = {"Laugh", "Idle", "Idle", "Idle_EB", "Idle"};

// Voices and sounds.
constexpr const char* kEntrySound = "tool entry.mp3";
constexpr const char* kTowelVoiceFile = "Wipe the dirth from the body.mp3";
constexpr const char* kGlassVoiceFile = "Let's give her milkshake.mp3";
constexpr const char* kCombSound = "Comb.mp3";
constexpr const char* kGoodHair = "Good Hair Style.mp3";
constexpr const char* kRubSound = "Towel RUB.mp3";
constexpr const char* kWellDone = "welldone.mp3";
constexpr VoiceLine kDrinkSound = {"girl1_drink.mp3", 2.0f};
constexpr const char* kTasty = "Hmmm it was Tasty.mp3";
constexpr const char* kLooksGood = "Looks Good.mp3";
constexpr const char* kDressSound = "dress .mp3";
constexpr const char* kLaugh = "girl_1_laugh.mp3";

// Scales each axis by its own factor: with factors 2 and 1.5 the mouth point {490, 779} becomes
// {980, 1168.5}.
Vec2 OnStage(Vec2 design) { return {design.x * ScreenFactorX(), design.y * ScreenFactorY()}; }

// A piece of the stage: its position is in design units.
engine::Sprite* Place(engine::Node* layer, const ScenePiece& piece) {
  return AddPiece(layer, {piece.image, OnStage(piece.position), piece.z});
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Phase1_GetReady::init() {
  if (!InitFrame(kLevel)) return false;
  BuildRoom();
  BuildGirl();
  CreateTool();
  createMouth();
  CreateFruit();
  // Comes after CreateTool, since it slides the icons and the panel glass that CreateTool makes.
  ToolEntry();

  brushHead_ = Place(this, kBrushHead);
  brushHead_->setScale(kBrushHeadScale);
  brushHead_->setVisible(false);
  for (engine::Sprite*& arrow : arrows_) {
    arrow = createSpriteOrEmpty(this, kArrowImage, OnStage({384, 512}), kArrowZ);
    arrow->setVisible(false);
    const float bob = kArrowBob * ScreenFactorX();
    // The two moves are relative and cancel out, so the arrow swings 10 design units to the left
    // and back without drifting. The bob goes on while the arrow is hidden; ShowHint just places
    // it and shows it.
    arrow->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(kArrowBobSeconds, Vec2(-bob, 0)),
                                 engine::MoveBy::create(kArrowBobSeconds, Vec2(bob, 0)))));
  }
  // Input on again after ToolEntry's lock: a tool can be picked while the panel slides in.
  FinishFrame({background_});
  return true;
}

void Phase1_GetReady::BuildRoom() {
  background_ = Place(this, kBackground);
  Place(this, kToolPanel)->setFlippedX(true);
  Place(this, kCarpet);
  Place(this, kShadow)->setScale(kShadowScale);
}

void Phase1_GetReady::BuildGirl() {
  // Without her skeleton (logged by the loader) the room still plays; her tools just find no spot.
  girl_ = engine::SkeletonNode::createWithFile(kGirlJson, kGirlAtlas, 1);
  if (!girl_) return;
  girl_->setPosition(OnStage(kGirlPosition));
  girl_->setScale(kGirlScale);
  addChild(girl_);
  girl_->setAnimation(kGirlTrack, kIdleLoop, true);
  for (const char* slot : kHiddenAtStart) HideSlot(girl_, slot);

  faceFollower_ = SkeletonSprite::create(kFaceImage, girl_);
  if (faceFollower_) {
    faceFollower_->AttachBone(kFaceBone);
    faceFollower_->setAnchorPoint({0.5f, 0});
    faceFollower_->setOpacity(0);  // only its dirt shows
    faceDirt_ = createSprite(faceFollower_, kSpotTable[0].image, kFaceDirtAt);
  }
  for (int k = 0; k < kSpots; ++k) {
    const Spot& s = kSpotTable[k];
    spots_[k] = SkeletonSprite::create(s.image, girl_);
    if (spots_[k]) spots_[k]->AttachBone(s.bone, s.offset.x, s.offset.y);
  }
  // Hidden but still in play: its position is what the towel must reach, and its opacity counts
  // the wear for the face dirt.
  if (spots_[0]) spots_[0]->setVisible(false);
}

void Phase1_GetReady::CreateTool() {
  for (int tool = kComb; tool <= kDress; ++tool) {
    const ToolLine& line = kToolTable[tool];
    // Starts 300 design units to the left of its place; ToolEntry moves it in by the same amount.
    icons_[tool] = createSpriteOrEmpty(this, line.icon, OnStage(line.iconAt - Vec2(kEntryShift, 0)));
  }
  icons_[kGlass]->setScale(kGlassIconScale);
  // The hidden icon still catches the tap, because onTouchesBegan tests the bounding box and the
  // opacity but not the visibility.
  icons_[kGlass]->setVisible(false);
  for (int tool = kComb; tool <= kDress; ++tool) {
    const ToolLine& line = kToolTable[tool];
    // Carried sprites, icons and ticks are used without null checks from here on, so each pointer
    // has to be valid whatever happens to its picture.
    toolSprites_[tool] = createSpriteOrEmpty(this, line.sprite, OnStage(line.parkedAt));
    toolSprites_[tool]->setAnchorPoint(line.spriteAnchor);
  }
  const engine::Size comb = toolSprites_[kComb]->getContentSize();
  combSparkle_ = AddParticles(toolSprites_[kComb], kCombSparkle, {comb.width * 0.25f, comb.height}, -1);
  for (int tool = kComb; tool <= kDress; ++tool) {
    const engine::Size icon = icons_[tool]->getContentSize();
    ticks_[tool] = createSpriteOrEmpty(icons_[tool], kTickImage, {icon.width / 2, icon.height / 2});
    ticks_[tool]->setVisible(false);
  }

  panelGlass_ = Place(this, kPanelGlass);
  panelGlass_->setScale(kPanelGlassScale);
  AddPiece(panelGlass_, kGlassBack);
  glassJuiceBottom_ = AddPiece(panelGlass_, kGlassJuiceBottom);
  glassJuiceTop_ = AddPiece(panelGlass_, kGlassJuiceTop);
  for (engine::Sprite* juice : {glassJuiceBottom_, glassJuiceTop_}) {
    // Anchored at the bottom, so that the juice sinks towards its base when MoveGlass scales it to
    // 0.
    juice->setAnchorPoint({0.5f, 0});
    juice->setVisible(false);
  }
  AddPiece(panelGlass_, kGlassStraw);
  // A child of the upper juice, so the cream shrinks with it during the drink and comes back with
  // it afterwards.
  glassCream_ = AddPiece(glassJuiceTop_, kGlassCream);
  glassCream_->setVisible(false);
}

void Phase1_GetReady::ToolEntry() {
  using namespace engine;
  RestartIdle();
  DisableTouchFor(kEntryLock);
  PlayEffect(kEntrySound);
  // Makes a new action on each call: an action holds the progress of the one node it runs on, so
  // the icons and the glass cannot share one.
  auto slideIn = [] {
    return EaseElasticOut::create(MoveBy::create(kEntrySeconds, Vec2(kEntryShift * ScreenFactorX(), 0)), kEntryPeriod);
  };
  // The delay is 0.1 s x (tool - 1): the comb starts at 0 s and the dress at 0.4 s, in place at
  // 0.9 s. The glass icon, tool 4, starts at 0.3 s, the same delay as the panel glass, so tap area
  // and picture arrive together.
  for (int tool = kComb; tool <= kDress; ++tool)
    icons_[tool]->runAction(Sequence::create(DelayTime::create(kEntryGap * static_cast<float>(tool - 1)), slideIn()));
  panelGlass_->runAction(Sequence::create(DelayTime::create(kPanelGlassEntryDelay), slideIn()));
  // The countdown begins with the slide, not with the first pick, so the entry already uses up
  // some of the bar.
  hud()->StartProgress();
}

void Phase1_GetReady::LowerPopupLayers() {
  // A close-up may be open when the level fails; both are lowered so that neither covers the
  // result popup.
  fruitPopup->setLocalZOrder(kBeneathResultZ);
  mouthPopup->setLocalZOrder(kBeneathResultZ);
}

// ---- the girl ----------------------------------------------------------------------------------

void Phase1_GetReady::GirlPlays(std::span<const char* const> once, const char* loop) {
  if (!girl_) return;
  // Drops what is playing and what is still queued, so the new chain starts at once instead of
  // waiting behind the old one.
  girl_->clearTracks();
  PlayAnimationChain(girl_, kGirlTrack, once, loop);
}

void Phase1_GetReady::StopIdle() { unschedule(&Phase1_GetReady::IdelAnimation); }

// Also safe to call while the timer runs: it is stopped first, so the wait starts anew. The
// interval is drawn once here and repeats until the next restart.
void Phase1_GetReady::RestartIdle() {
  StopIdle();
  schedule(&Phase1_GetReady::IdelAnimation, RestaurantIdleInterval());
}

bool Phase1_GetReady::isIdleRunning() const { return isScheduled(&Phase1_GetReady::IdelAnimation); }

void Phase1_GetReady::IdelAnimation(float /*dt*/) {
  // The timer keeps running under an open close-up, but its ticks are skipped there so that they
  // leave the girl's current animation alone.
  if (mouthPopupOpen || fruitPopupOpen) return;
  GirlPlays(kIdleChains[engine::random32() % 4], kIdleLoop);
}

// ---- small steps -------------------------------------------------------------------------------

void Phase1_GetReady::Tap_Sound() { SceneTapSound(); }

// True on the first call for a voice and false from then on. Asking already uses up the one
// chance, so call it last in a condition.
bool Phase1_GetReady::FirstTime(int voice) {
  if (firstVoiceDone[voice]) return false;
  firstVoiceDone[voice] = 1;
  return true;
}

// Called on each stroke or rub, but a call made while the sound plays is dropped. Steady rubbing
// therefore repeats the sound at intervals of about `seconds` instead of piling up copies. The
// flag is shared, so one tool's sound also holds back another's.
void Phase1_GetReady::StartRubSound(const char* file, float seconds) {
  if (rubSoundPlaying) return;
  rubSoundId = engine::AudioPlayer::instance().playEffect(file);
  rubSoundPlaying = 1;
  scheduleOnce(&Phase1_GetReady::setSound, seconds);
}

void Phase1_GetReady::setSound(float /*dt*/) {
  rubSoundPlaying = 0;
  engine::AudioPlayer::instance().stopEffect(rubSoundId);
}

void Phase1_GetReady::ToolBurst(Vec2 at, float delay) { particles()->ResetParticle(false, OnStage(at), delay); }

Vec2 Phase1_GetReady::spotPoint(int k) const {
  const SkeletonSprite* s = spots_[k];
  if (!s || !girl_) return {};
  // The spot's position is in the skeleton's own space, so it goes through her position and scale
  // to be comparable with the towel's box. With screen factors of 1, a spot at {0, 100} lands at
  // {488, 115 + 0.9 x 100} = {488, 205}.
  return girl_->getNodeToParentTransform().apply(s->getPosition());
}

void Phase1_GetReady::ShowHint() {
  auto show = [this](std::span<const Hint> hints, bool byTarget) {
    for (const Hint& hint : hints) {
      // Leaves out arrows whose work is done. A comb picked up again after its first stage shows
      // arrows 1 and 2 but not 0. `selectedTool` must be set before ShowHint is called, as it
      // chooses both the list and this row.
      if (byTarget && hintDone[selectedTool][hint.arrow]) continue;
      arrows_[hint.arrow]->setPosition(OnStage(hint.position));
      arrows_[hint.arrow]->setVisible(true);
    }
  };
  switch (selectedTool) {
    case kComb:
      show(kCombHints, true);
      break;
    case kToothbrush:
      show(kToothbrushHints, false);
      break;
    case kTowel:
      show(kTowelHints, true);
      break;
    case kDress:
      show(kDressHints, false);
      break;
    default:
      break;
  }
}

void Phase1_GetReady::HideHint() {
  for (engine::Sprite* arrow : arrows_) arrow->setVisible(false);
}

// ---- touches -----------------------------------------------------------------------------------

bool Phase1_GetReady::onTouchesBegan(engine::Touch* touch, engine::Event* /*event*/) {
  const Vec2 t = touchPoint();
  // Taken before anything opens: the tap that opens a close-up is offered to it while it is
  // still at scale 0, where the point hits nothing.
  const Vec2 inMouth = mouthPopup->convertToNodeSpace(touch->getLocation());
  const Vec2 inFruit = fruitPopup->convertToNodeSpace(touch->getLocation());
  // While a tool is in use, a further touch picks nothing, so the carried one is not left hanging
  // without a way home.
  if (selectedTool == kNoTool) {
    for (int tool = kComb; tool <= kDress; ++tool) {
      engine::Sprite* icon = icons_[tool];
      // Opacity is the latch: 255 can be picked, while 254 (finished) and 0 (the glass after the
      // drink) cannot.
      if (!icon->getBoundingBox().containsPoint(t) || icon->getOpacity() != kReady) continue;
      if (tool == kGlass) PickGlass();
      else PickTool(tool);
      break;
    }
  }
  if (mouthPopupOpen) MouthPopupTapped(inMouth);
  if (fruitPopupOpen) FruitPopupTapped(inFruit);
  return true;
}

void Phase1_GetReady::PickTool(int tool) {
  StopIdle();
  Tap_Sound();
  selectedTool = tool;
  engine::Sprite* carried = toolSprites_[tool];
  // It may still be flying home from the last use (the toothbrush does until 0.8 s after the
  // close-up opened): that flight would pull it out of the finger and hide it.
  carried->stopAllActions();
  carried->setLocalZOrder(kCarriedZ);
  carried->setVisible(true);
  carried->setPosition(touchPoint());
  // The icon gives way to the carried sprite; SendToolHome shows it again when the sprite has
  // landed.
  icons_[tool]->setVisible(false);
  ShowHint();
  if (tool == kToothbrush) {
    GirlLoops("Then_Use_Button_Idle");
    return;
  }
  // The tool is tested first, because FirstTime marks the voice as played even when the answer is
  // not used.
  if (tool == kTowel && FirstTime(kTowelVoice)) PlayEffect(kTowelVoiceFile);
  GirlLoops(kIdleLoop);
}

void Phase1_GetReady::PickGlass() {
  // Without juice a tap opens the fruit close-up and selects nothing, so the glass stays on the
  // panel. Once `juiceReady` is set, the same tap picks the glass up.
  if (!juiceReady) {
    OpenFruitPopup();
    return;
  }
  Tap_Sound();
  StopIdle();
  GirlLoops(kIdleLoop);
  selectedTool = kGlass;
  panelGlass_->setPosition(touchPoint());
  arrows_[0]->setPosition(OnStage(kGlassArrow));
  arrows_[0]->setVisible(true);
  if (FirstTime(kGlassVoice)) PlayEffect(kGlassVoiceFile);
}

void Phase1_GetReady::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 t = touchPoint();
  // Done before the tool's own work, because a move that finishes the comb or the towel shows the
  // buttons again through ToolCompleted.
  if (selectedTool >= kComb && selectedTool <= kDress) hud()->ShowButtons(false);
  switch (selectedTool) {
    case kComb:
      MoveComb(t);
      break;
    case kToothbrush:
      MoveToothbrush(t);
      break;
    case kTowel:
      MoveTowel(t);
      break;
    case kGlass:
      MoveGlass(t);
      break;
    case kDress:
      MoveDress(t);
      break;
    default:
      break;
  }
  if (mouthPopupOpen && popupBrushHeld) BrushTeeth(t);
}

void Phase1_GetReady::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  hud()->ShowButtons(true);
  // Tools that finished during a move have already left `selectedTool` and skip this branch. The
  // glass has its own return because the panel glass itself is carried, with no icon to swap back.
  if (selectedTool == kComb || selectedTool == kToothbrush || selectedTool == kTowel || selectedTool == kDress)
    ReturnTool(selectedTool);
  else if (selectedTool == kGlass) ReturnGlass();
  if (popupBrushHeld) LetGoPopupBrush();
  LogTouchPoint();
}

void Phase1_GetReady::ReturnTool(int tool) {
  HideHint();
  ReactToRelease();
  SendToolHome(tool);
  selectedTool = kNoTool;
}

void Phase1_GetReady::ReturnGlass() {
  ReactToRelease();
  SendGlassHome();
  selectedTool = kNoTool;
  HideHint();
}

void Phase1_GetReady::ReactToRelease() {
  // Common to a lifted tool, a lifted glass and the end of the drink. The idle timer stopped at
  // the pick starts again here; without that she would play no more idle moves after the first
  // tool.
  GirlPlays(kTapped, kIdleLoop);
  RestartIdle();
  DisableTouchFor(kReleaseLock);
}

void Phase1_GetReady::SendToolHome(int tool) {
  using namespace engine;
  // The target is the icon's position at this moment. The sprite hides on landing and the icon
  // appears after the same 0.3 s, so one replaces the other.
  toolSprites_[tool]->runAction(
      Sequence::create(MoveTo::create(kReturnSeconds, icons_[tool]->getPosition()), Hide::create()));
  icons_[tool]->runAction(Sequence::create(DelayTime::create(kReturnSeconds), Show::create()));
}

void Phase1_GetReady::SendGlassHome() {
  panelGlass_->runAction(engine::MoveTo::create(kReturnSeconds, OnStage(kPanelGlassHome)));
}

// ---- the comb ----------------------------------------------------------------------------------

void Phase1_GetReady::MoveComb(Vec2 t) {
  toolSprites_[kComb]->setPosition(t + OnStage(kCombOffset));
  // The finger, not the comb picture, has to be inside the hair. The stage test also keeps the
  // table lookup below in range.
  if (!kHairRect.containsPoint(t) || combStage >= kCombStages) return;
  // Counts move events, so a still finger makes no progress. ReturnTool leaves the count and the
  // stage alone: a comb put down at 70 strokes goes on at 71 and needs 30 more for the second
  // stage.
  ++combMoves;
  StartRubSound(kCombSound, kCombSoundSeconds);
  // One stroke moves the hair on by one stage at most.
  const CombStage& next = kCombStageTable[combStage];
  if (combMoves < next.strokes) return;
  if (combStage == kCombStages - 1) PlayEffect(kGoodHair);
  arrows_[combStage]->setVisible(false);
  hintDone[kComb][combStage] = 1;
  for (const char* slot : next.shown)
    if (slot) ShowSlot(girl_, slot);
  for (const char* slot : next.hidden)
    if (slot) HideSlot(girl_, slot);
  GirlLoops(next.girlLoops);
  // Stages 0 and 1 end here and the comb stays in the finger. After the third, at 150 strokes, the
  // tool is finished and taken away.
  if (++combStage < kCombStages) return;
  ToolBurst(kCombBurst);
  ToolDone(kComb);
  ToolCompleted();
}

// ---- the toothbrush ----------------------------------------------------------------------------

void Phase1_GetReady::MoveToothbrush(Vec2 t) {
  toolSprites_[kToothbrush]->setPosition(t);
  // The whole picture counts, not just the finger: its box lies to the left of the finger, so the
  // brush reaches her mouth while the finger is still beside it.
  if (toolSprites_[kToothbrush]->getBoundingBox().containsPoint(OnStage(kMouthPoint))) OpenMouthPopup();
}

// ---- the towel ---------------------------------------------------------------------------------

void Phase1_GetReady::MoveTowel(Vec2 t) {
  toolSprites_[kTowel]->setPosition(t);
  // One move rubs each unfinished spot whose point lies in the towel's box, so spots close
  // together wear down at the same time.
  const engine::Rect towel = toolSprites_[kTowel]->getBoundingBox();
  for (int k = 0; k < kSpots; ++k)
    if (spots_[k] && !spotDone[k] && towel.containsPoint(spotPoint(k))) RubSpot(k);
}

void Phase1_GetReady::RubSpot(int k) {
  StartRubSound(kRubSound, kTowelSoundSeconds);
  SkeletonSprite* s = spots_[k];
  if (s->getOpacity() >= kSpotCleanBelow) {
    const auto worn = static_cast<uint8_t>(s->getOpacity() - kSpotWear);
    s->setOpacity(worn);
    // Kept one step of 3 fainter than the hidden counter. The lowest value `worn` can take is 100
    // - 3 = 97, so the subtraction cannot wrap round.
    if (k == 0 && faceDirt_) faceDirt_->setOpacity(static_cast<uint8_t>(worn - kSpotWear));
    return;
  }
  // Takes the spot out of MoveTowel's loop, so it is counted once in `spotsCleaned`; a second
  // count would end the towel with dirt left.
  spotDone[k] = 1;
  s->setVisible(false);
  arrows_[k]->setVisible(false);
  hintDone[kTowel][k] = 1;
  if (k == 0 && faceDirt_) faceDirt_->setVisible(false);
  if (++spotsCleaned < kSpots) return;
  PlayEffect(kWellDone);
  ToolBurst(kTowelBurst);
  ToolCompleted();
  ToolDone(kTowel);
}

// ---- the glass ---------------------------------------------------------------------------------

void Phase1_GetReady::MoveGlass(Vec2 t) {
  using namespace engine;
  panelGlass_->setPosition(t + OnStage(kGlassOffset));
  if (!panelGlass_->getBoundingBox().containsPoint(OnStage(kDrinkPoint))) return;
  // From here the glass stays at her mouth and no longer follows the finger.
  panelGlass_->setPosition(OnStage(kGlassAtMouth));
  for (Sprite* juice : {glassJuiceTop_, glassJuiceBottom_}) juice->runAction(ScaleTo::create(kDrinkSeconds, 0, 0));
  GirlLoops("Drink");
  runAction(SayLine(kDrinkSound));
  // With kGlass gone from `selectedTool`, the next move cannot start the drink again, and a finger
  // lifted within the 2 s does not send the glass home early. CompleteDrink clears the state.
  selectedTool = kBusy;
  scheduleOnce(&Phase1_GetReady::CompleteDrink, kDrinkSeconds);
  arrows_[0]->setVisible(false);
}

void Phase1_GetReady::CompleteDrink(float /*dt*/) {
  using namespace engine;
  ReactToRelease();
  SendGlassHome();
  selectedTool = kNoTool;
  PlayEffect(kTasty);
  // The slot stays shown (for its tick) but can no longer be picked.
  Sprite* icon = icons_[kGlass];
  // Opacity 0 both fails the pick test and keeps the icon picture out of sight, while the icon has
  // to be visible for its child, the tick, to be drawn.
  icon->setOpacity(0);
  icon->setLocalZOrder(kPanelGlass.z);
  icon->setVisible(true);
  ticks_[kGlass]->runAction(Sequence::create(DelayTime::create(kReturnSeconds), Show::create()));
  // Waits for the 0.3 s flight home, then sets the juice back to full size in one step, so the
  // glass travels empty and stands full on the panel.
  for (Sprite* juice : {glassJuiceTop_, glassJuiceBottom_})
    juice->runAction(Sequence::create(DelayTime::create(kReturnSeconds), ScaleTo::create(0, 1)));
  scheduleOnce(&Phase1_GetReady::CompleteChecker, kCheckAfterDrink);
  ToolDone(kGlass);
}

// ---- the dress ---------------------------------------------------------------------------------

void Phase1_GetReady::MoveDress(Vec2 t) {
  using namespace engine;
  Sprite* dress = toolSprites_[kDress];
  dress->setPosition(t);
  // The dress goes on during the move, without waiting for the finger to lift. Its centre must be
  // inside her box and right of x 430; at exactly 430 it stays in the finger. Without her skeleton
  // it cannot be put on.
  if (!girl_ || !girl_->getBoundingBox().containsPoint(dress->getPosition()) ||
      t.x <= kDressDropRightOf * ScreenFactorX())
    return;
  PlayEffect(kLooksGood);
  arrows_[0]->setVisible(false);
  // setDress runs after the jump and the hiding, so the slots on the skeleton take over once the
  // loose dress is out of sight.
  dress->runAction(Sequence::create(JumpTo::create(kDressJumpSeconds, OnStage(kDressOn), kDressJumpHeight, 1),
                                    Hide::create(), CallFunc::create([this] { setDress(); })));
  icons_[kDress]->setOpacity(kDone);
  // The lift that follows then does not send the dress home, which would work against the jump.
  selectedTool = kNoTool;
}

void Phase1_GetReady::setDress() {
  using namespace engine;
  PlayEffect(kDressSound);
  for (const char* slot : {"Dress", "Shoes_1", "Shoes_2"}) ShowSlot(girl_, slot);
  for (const char* slot : {"Pant", "Top"}) HideSlot(girl_, slot);
  PlayEffect(kLaugh);
  GirlPlays(kDressedUp, kIdleLoop);
  ToolBurst(kDressOn);
  icons_[kDress]->setVisible(true);
  // Shown at once, unlike the other ticks: the dress does not fly back to the panel, so there is
  // no landing to wait for.
  ticks_[kDress]->setVisible(true);
  scheduleOnce(&Phase1_GetReady::CompleteChecker, kCheckAfterTool);
  ToolDone(kDress);
  // The dress skips ReactToRelease and ToolCompleted, so the idle timer stopped at its pick has to
  // be started again here.
  RestartIdle();
}

// ---- completion --------------------------------------------------------------------------------

void Phase1_GetReady::ToolCompleted() {
  using namespace engine;
  hud()->ShowButtons(true);
  DisableTouchFor(kCompletedLock);
  // Reads the tool from `selectedTool`, so it must be called while the finished tool is still
  // selected, and once per finish, since it clears the selection below.
  const int tool = selectedTool;
  SendToolHome(tool);
  ticks_[tool]->runAction(Sequence::create(DelayTime::create(kReturnSeconds), Show::create()));
  icons_[tool]->setOpacity(kDone);
  selectedTool = kNoTool;
  GirlPlays(kTapped, kIdleLoop);
  RestartIdle();
  scheduleOnce(&Phase1_GetReady::CompleteChecker, kCheckAfterTool);
}

bool Phase1_GetReady::AllToolsDone() const {
  for (int tool = kComb; tool <= kDress; ++tool)
    if (!toolDone[tool]) return false;
  return true;
}

// The moment the fifth is done the level is won: its completion (the checker's wait, then 1.5 s)
// can no longer turn into a failure.
void Phase1_GetReady::ToolDone(int tool) {
  toolDone[tool] = 1;
  if (AllToolsDone()) hud()->TasksDone();
}

void Phase1_GetReady::CompleteChecker(float /*dt*/) {
  // Checks scheduled by earlier finishes end here, so the tools can be done in different orders
  // and the last one leads on to the result.
  if (!AllToolsDone()) return;
  particles()->ResetParticle(true, OnStage(kDressOn), 0);
  // Scheduled on the HUD, whose method it is. TasksDone has stopped the countdown by now, so the
  // stars do not drop during this wait.
  hud()->scheduleOnce(&HUDProgressLayer::Levelcompleted, kLevelCompletedDelay);
}
