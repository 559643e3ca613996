/*
 * Runs a search game: the player taps nine objects in a room until the purse gives up a diary. A
 * tap swells the object and opens its close-up, staged with one shared set of sprites. The eight
 * wrong objects close by themselves and give the panel back; the purse stays open for a tap on its
 * diary, which brings the guide and ends the search. The close-up and guide layers open and close
 * by scale, and touches are routed by reading it. Timed actions and scheduled calls drive each
 * step, so their durations have to agree with one another.
 */
#include "jobs/fashion_model/Phase12_FindDairy.h"

#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

constexpr int kParticlesZ = 1000;  // above the panel

constexpr const char* kBackground = "Phs12_BG.jpg";
constexpr const char* kObjectImage = "Phs12_Object%d.png";
constexpr const char* kObjectGlowImage = "Phs12_Object%d_YellowGlow.png";
constexpr int kObjectZ = 5;
constexpr int kLaptopAndPurseZ = 1;  // objects 1 and 2 lie under the others

// The room objects: where each lies (y in `I5_Height`s added) and the name it says when tapped.
struct RoomObject {
  Vec2 position;
  // Multiplied by I5_Height and added to y in BuildRoom: the purse lies at 841 + 2 * I5_Height,
  // the laptop at 431 - I5_Height. Fractions are allowed, as for the gift (607 + half of
  // I5_Height).
  float insets;
  const char* voice;  // null: none (the pillow)
};
// Entry k - 1 belongs to object k. The same number picks the object's pictures, its row in
// kCloseUps and its case in changeZoom_Object, so an entry cannot be moved here alone.
constexpr RoomObject kRoomObjects[Phase12_FindDairy::objectCount] = {
    {{670, 431}, -1, "Laptop.mp3"}, {{162, 841}, 2, "purse.mp3"},
    {{91, 203}, -2, "Book.mp3"},    {{163, 414}, -0.5f, "Book.mp3"},
    {{393, 401}, -1, nullptr},      {{539, 267}, -2, "Book.mp3"},
    {{487, 887}, 1, "Clock.mp3"},   {{171, 726}, 1, "it's tes time.mp3"},
    {{129, 607}, 0.5f, "gift.mp3"},
};

// Off stage for good.
constexpr const char* kLightImage = "Phs12_BG_Light.png";
constexpr Vec2 kLightAt = {516 + 1500, 284};
constexpr int kLightZ = 2;

// The close-up layer and its eight reusable parts.
constexpr int kCloseUpZ = 10;
constexpr const char* kBackdropImage = "PopUp_Bg.png";
constexpr Vec2 kCentre = {384, 512};
constexpr float kCloseUpBackdropScale = 2;
constexpr std::uint8_t kBackdropOpacity = 220;
constexpr const char* kPartFirstImage = "Phs12_Object1_Animation_Part2.png";
// Far outside the stage. Parts that a close-up does not use wait here with whatever picture they
// last had, and the guide layer is put here after the visit.
constexpr Vec2 kParked = {100000, 100000};

// The guide layer, shown only once the diary is found.
constexpr int kGuideLayerZ = 10;
// Both places share y -600, so the guide moves sideways only: x 1000 is beyond the right edge of
// the 768 wide stage, x 600 is on it.
constexpr Vec2 kGuideOut = {1000, -600};
constexpr Vec2 kGuideIn = {600, -600};
constexpr float kGuideNodeScale = 0.8f;
constexpr const char* kBubbleImage = "Phs12_Thinking_Popup.png";
constexpr Vec2 kBubbleAt = {512, 308};
constexpr int kBubbleZ = 5;
constexpr const char* kBubbleFont = "Arial Rounded MT Bold";
constexpr float kBubbleFontSize = 30;
constexpr Vec2 kBubbleTextAt = {199, 170};
constexpr Vec2 kFoundTextAt = {230, 120};
constexpr engine::Size kBubbleTextBox = {300, 300};
constexpr const char* kFoundDiaryImage = "Phs12_Object2_Animation_Part3.png";
constexpr Vec2 kFoundDiaryAt = {200, 400};
constexpr int kFoundDiaryZ = 5;
constexpr float kFoundDiaryPeak = 1.1f, kFoundDiaryStep = 0.5f;

// Timings.
constexpr float kIdleTick = 1.0f;
constexpr int kReminderTicks = 19;  // the 20th tick without a touch
constexpr int kDiaryPulseTicks = 5;  // every 6th tick while the purse is open
constexpr float kBlinkPeak = 1.1f, kBlinkStep = 0.2f, kBlinkHold = 0.3f;
constexpr float kDiaryPulsePeak = 1.1f, kDiaryPulseStep = 0.2f;
// Has to outlast the object's bounce (0.2 + 0.2 = 0.4 s), after which the open close-up takes the
// touches. With a shorter lock a second object could be tapped before the first one has opened.
constexpr float kObjectLock = 1.0f;
constexpr float kObjectBouncePeak = 1.1f, kObjectBounceStep = 0.2f;
constexpr float kWrongVoiceDelay = 1.0f;
// The diary tap: to the guide's side, two swells, then the guide comes (1.7 s after the tap).
constexpr Vec2 kTappedDiaryAt = {585, 420};
constexpr int kTappedDiaryZ = 5;
constexpr float kTappedDiaryWait = 0.5f, kTappedDiaryPeak = 1.2f, kTappedDiaryStep = 0.3f;
// The diary's opacity doubles as its state: 255 waits for the tap, 250 has had it. The eye hardly
// sees the difference, but onTouchesBegan compares for exactly 255, so a fade on this part would
// make the diary untappable.
constexpr std::uint8_t kDiaryTappable = 255, kDiaryTapped = 250;
// The guide's visit, from its start.
constexpr float kGuideWalkWait = 0.3f, kGuideWalkIn = 1.0f, kGuideWalkOut = 0.5f;
constexpr float kFoundVoiceAt = 1.0f, kBubbleOpensAt = 1.3f, kBubbleOpenSeconds = 0.5f;
// The guide's wait before leaving equals the 0.3 s in which the bubble shrinks, so she sets off as
// it vanishes.
constexpr float kBubbleSoundSeconds = 0.44f, kBubbleCloseSeconds = 0.3f, kGuideLeaveWait = 0.3f;
constexpr float kBurstDelay = 1.0f;

constexpr const char* kStartVoice = "I need to search my favorite Diary.mp3";
constexpr const char* kReminderVoice = "find my diary.mp3";
constexpr const char* kDiaryVoice = "diary.mp3";
constexpr const char* kFoundVoice = "Wow You found it.mp3";
constexpr const char* kPopupOpenSound = "popup open.mp3";
constexpr const char* kPopupCloseSound = "popup close.mp3";
constexpr const char* kWrongVoices[3] = {"not that one.mp3", "that's wrong.mp3", "incorrect.mp3"};

// The close-ups (seconds from the opening). A part shows a picture named after its object.
constexpr const char* kPartImage = "Phs12_Object%d_Animation_Part%d.png";
constexpr float kCloseUpStart = 0.3f;  // most close-ups start moving after this
// 1, the laptop: a picture slides up and down behind its screen, seen through the capture.
constexpr Vec2 kLaptopAt = {385, 535};
constexpr Vec2 kLaptopPictureLow = {385, 467}, kLaptopPictureHigh = {385, 608};
// The whole slide takes 0.3 + 1.0 + 1.0 + 1.0 + 0.5 = 3.8 s, the closing time given for the laptop
// in kCloseUps. A change to one of these durations belongs in that table too; the same goes for
// the other close-ups.
constexpr float kLaptopSlide = 1.0f, kLaptopHold = 1.0f, kLaptopRest = 0.5f;
constexpr int kLaptopZ = -1, kLaptopKeysZ = 3;
constexpr int kCaptureWidth = 768, kCaptureHeight = 1024;
// 2, the purse: it opens and the diary rises out of it; input stays off 3.0 s from the opening.
constexpr Vec2 kDiaryInPurse = {384, 412}, kDiaryRisen = {384, 492};
constexpr float kPurseStep = 1.0f, kDiaryRise = 0.5f, kPurseLock = 3.0f;
// 3, the book on the floor: nine pages turn.
constexpr int kPageFrames = 9;
constexpr float kPageFrameSeconds = 0.2f, kPagesRest = 0.5f;
// 4, the book on the shelf: it bobs while two pictures fly in from above and fade.
constexpr Vec2 kBob = {0, 30};
constexpr float kBobSeconds = 0.5f;
constexpr Vec2 kShelfRightFrom = {900, 1500}, kShelfRightTo = {480, 512};
constexpr Vec2 kShelfLeftFrom = {100, 1500}, kShelfLeftTo = {280, 512};
constexpr float kShelfFly = 2.0f, kShelfFade = 0.3f, kShelfRest = 0.5f;
constexpr int kFrontZ = 5;
// 5, the pillow: the book fades in while the pillow shakes.
constexpr Vec2 kPillowBookAt = {295, 475};
constexpr float kPillowFadeIn = 2.4f, kPillowRest = 1.0f;
constexpr Vec2 kPillowShake[3] = {{260, 490}, {280, 530}, {276, 514}};
constexpr Vec2 kPillowStart = {276, 514};
constexpr float kPillowMove = 0.3f, kPillowShakeStep = 0.4f;
constexpr unsigned kPillowShakes = 2;
// 6, the book on the carpet: a picture flies in and swells.
constexpr Vec2 kCarpetFrom = {600, 400}, kCarpetTo = {350, 550};
constexpr float kCarpetFly = 1.0f, kCarpetSwell = 0.2f, kCarpetRest = 0.5f;
// 7, the clock: its hand turns once while four ripples spread.
constexpr Vec2 kClockFaceAt = {383, 508}, kClockHandsAt = {384, 503};
constexpr float kClockTurn = 5.0f, kClockRest = 0.5f;
constexpr int kClockZ = 1;
constexpr const char* kRippleImage = "Phs12_Object7_Tons_Part%d.png";
constexpr Vec2 kRippleOffsets[4] = {{-200, 80}, {-200, -80}, {200, 100}, {200, -110}};
constexpr float kRippleWait = 0.2f, kRippleSpread = 2.0f;
// 8, the tea: the cup pours into the other for 2 s.
constexpr Vec2 kTeaPotAt = {250, 412}, kTeaCupAt = {500, 412}, kTeaPourAt = {320, 660};
constexpr const char* kTeaParticles = "Prtcl_Tea.plist";
constexpr Vec2 kTeaSpout = {47, 118};  // in the cup's own space
constexpr float kTeaMove = 0.5f, kTeaTilt = -45, kTeaStreamRotation = 45, kTeaPour = 2.0f, kTeaRest = 0.5f;
// 9, the gift: it swells four times among hearts.
constexpr const char* kHeartParticles = "Ph12_Prtcl_Heart.plist";
constexpr int kGiftZ = 2;
constexpr unsigned kGiftSwells = 4;
constexpr float kGiftSwell = 0.4f, kGiftRest = 0.5f;

// The second number is that of the picture file, not of the sprite that shows it: PartImage(2, 5)
// gives "Phs12_Object2_Animation_Part5.png", which the purse shows on part 4. That name takes 33
// characters, well within the buffer; a longer one would be cut by snprintf.
std::string PartImage(int object, int picture) {
  char name[64];
  std::snprintf(name, sizeof name, kPartImage, object, picture);
  return name;
}

// A part's new picture, shown whole; any special blending goes with the old one.
void ShowPicture(engine::Sprite* part, const std::string& image) {
  part->setTexture(image);
  part->setBlendFunc(engine::BlendFunc::NORMAL);
}

// A layer counts as open from scale 1 up. The layers stay visible nodes throughout and are hidden
// by scale 0, so anything that scales one below 1 while it is in use also hands its touches on to
// what lies behind. A null layer counts as closed.
bool IsOpen(const engine::Node* layer) { return layer && layer->getScaleX() >= 1; }

}  // namespace

// The close-ups: parts centred, sound and its delay, closing time (0: the purse waits for its
// diary).
const Phase12_FindDairy::CloseUp Phase12_FindDairy::kCloseUps[objectCount] = {
    {3, "common object highlight .mp3", 0.2f, 3.8f},
    {6, "common object highlight .mp3", 0.2f, 0},
    {1, "common object highlight .mp3", 0.2f, 2.6f},
    {3, "common object highlight .mp3", 0.2f, 3.1f},
    {3, "pillow-with-book.mp3", 0.3f, 3.7f},
    {2, "common object highlight .mp3", 0.2f, 2.2f},
    {8, "clock.mp3", 0.3f, 5.8f},
    {2, "cup.mp3", 1.0f, 4.0f},
    {1, "common object highlight .mp3", 0.2f, 3.7f},
};

// ---- creation ----------------------------------------------------------------------------------

bool Phase12_FindDairy::init() {
  // Nothing is built when the frame fails. The room comes before the two layers, and the reminder
  // clock starts once the objects and parts that it animates exist.
  if (!InitFrame()) return false;
  particles = AddParticleLayer(kParticlesZ);
  BuildRoom();
  BuildCloseUpLayer();
  BuildGuideLayer();
  schedule(&Phase12_FindDairy::idleVocal, kIdleTick);
  FinishFrame();
  return true;
}

void Phase12_FindDairy::BuildRoom() {
  AddBackground(kBackground);
  // Objects count from 1 and the arrays from 0, hence the k - 1 here and in kRoomObjects.
  for (int k = 1; k <= objectCount; ++k) {
    const RoomObject& object = kRoomObjects[k - 1];
    const Vec2 at = {object.position.x, object.position.y + object.insets * static_cast<float>(I5_Height)};
    roomObjects[static_cast<std::size_t>(k - 1)] = createSpriteOrEmpty(
        this, getFormatedString(kObjectImage, k), ScreenPoint(at), k <= kPurse ? kLaptopAndPurseZ : kObjectZ);
  }
  light = createSpriteOrEmpty(this, kLightImage, ScreenPoint(kLightAt), kLightZ);
}

void Phase12_FindDairy::BuildCloseUpLayer() {
  closeUpLayer = engine::Layer::create();
  // Closed until changeZoom_Object sets the scale to 1.
  closeUpLayer->setScale(0);
  addChild(closeUpLayer, kCloseUpZ);
  closeUpBackdrop = createSpriteOrEmpty(closeUpLayer, kBackdropImage, kCentre);
  closeUpBackdrop->setScale(kCloseUpBackdropScale);
  closeUpBackdrop->setOpacity(kBackdropOpacity);
  // The parts are made once and used again by every close-up. The picture given here is a
  // placeholder, since each opener sets the pictures of the parts it uses.
  for (engine::Sprite*& part : closeUpParts) part = createSpriteOrEmpty(closeUpLayer, kPartFirstImage, kParked);
}

void Phase12_FindDairy::BuildGuideLayer() {
  using namespace engine;
  guideLayer = Layer::create();
  guideLayer->setScale(0);
  addChild(guideLayer, kGuideLayerZ);
  guideBackdrop = createSpriteOrEmpty(guideLayer, kBackdropImage, kCentre);
  guideBackdrop->setOpacity(kBackdropOpacity);

  guideSkeleton = SkeletonNode::createWithFile(kGuideJson, kGuideAtlas, 1);
  // The skeleton may be missing; the visit then runs without her, as the null checks in
  // char_Come_Effect and GuideTalks provide.
  if (guideSkeleton) {
    guideSkeleton->setPosition(kGuideOut);
    guideSkeleton->setScale(kGuideNodeScale);
    guideLayer->addChild(guideSkeleton);
  }
  bubbleSprite = createSpriteOrEmpty(guideLayer, kBubbleImage, kBubbleAt, kBubbleZ);
  // Scaling works about the anchor, so the bubble grows out of a point 80% along its bottom edge
  // instead of its middle. The label is its child and grows with it.
  bubbleSprite->setAnchorPoint({0.8f, 0});
  bubbleLabel = Label::createWithSystemFont(kSearchText, kBubbleFont, kBubbleFontSize, kBubbleTextBox,
                                            TextHAlignment::Left, TextVAlignment::Top);
  if (bubbleLabel) {
    bubbleLabel->setTextColor(Color4B(0, 0, 0, 255));
    bubbleLabel->setPosition(kBubbleTextAt);
    bubbleSprite->addChild(bubbleLabel);
  }
  foundDiarySprite = createSpriteOrEmpty(guideLayer, kFoundDiaryImage, kFoundDiaryAt, kFoundDiaryZ);
  foundDiarySprite->setVisible(false);
  // The swelling runs from creation on, while the picture is still hidden; char_Come_Effect just
  // makes it visible, at whatever size the cycle has reached.
  foundDiarySprite->runAction(RepeatForever::create(
      Sequence::create(ScaleTo::create(kFoundDiaryStep, kFoundDiaryPeak), ScaleTo::create(kFoundDiaryStep, 1.0f))));
}

// The text in the bubble is the record of the find: char_Come_Effect replaces kSearchText by
// kFoundText and nothing here sets it back. The two texts therefore have to differ, and any other
// change of the label's text would open the search again.
bool Phase12_FindDairy::IsFound() const { return bubbleLabel && bubbleLabel->getString() == kFoundText; }

// ---- voices and the reminder -------------------------------------------------------------------

void Phase12_FindDairy::Start_Vocal(float /*dt*/) { PlayEffect(kStartVoice); }

void Phase12_FindDairy::Tap_Sound() { TapSparkleSound(); }

void Phase12_FindDairy::wrongAppre(float /*dt*/) { PlayEffect(kWrongVoices[engine::random32() % 3]); }

void Phase12_FindDairy::idleVocal(float /*dt*/) {
  using namespace engine;
  // The value before the increment is tested. After a reset the ticks see 0, 1, 2 and so on, so a
  // limit of 5 is met on the sixth tick and one of 19 on the twentieth.
  const int old = idleCounter++;
  if (currentObject == kPurse) {
    // The purse waits for its diary: the diary swells every 6 s.
    if (old >= kDiaryPulseTicks) {
      closeUpPart(3)->runAction(
          Sequence::create(ScaleTo::create(kDiaryPulseStep, kDiaryPulsePeak), ScaleTo::create(kDiaryPulseStep, 1.0f)));
      idleCounter = 0;
    }
    // While the purse is the current object the reminder below is not reached, so the room neither
    // blinks nor asks for the diary behind the open purse.
    return;
  }
  if (old < kReminderTicks) return;
  // The id is kept so that ObjectTapped can cut the reminder short.
  idleVoiceId = AudioPlayer::instance().playEffect(kReminderVoice);
  idleCounter = 0;
  // All nine objects blink together, so the reminder does not give the purse away. One blink takes
  // 0.2 + 0.2 + 0.3 + 0.3 = 1.0 s and ends on the plain picture.
  for (int k = 1; k <= objectCount; ++k) {
    const std::string plain = getFormatedString(kObjectImage, k);
    const std::string glow = getFormatedString(kObjectGlowImage, k);
    roomObject(k)->runAction(Sequence::create(ImageChange::create(glow, 0), ScaleTo::create(kBlinkStep, kBlinkPeak),
                                              ScaleTo::create(kBlinkStep, 1.0f), ImageChange::create(plain, 0),
                                              DelayTime::create(kBlinkHold), ImageChange::create(glow, 0),
                                              DelayTime::create(kBlinkHold), ImageChange::create(plain, 0)));
  }
}

// ---- touches -----------------------------------------------------------------------------------

bool Phase12_FindDairy::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // The order of the tests decides who gets the touch: first a popup, then the guide's visit, then
  // the close-up, and last the room. The visit and the close-up swallow what they do not use, so
  // nothing behind them reacts.
  if (PopupGateClosed()) return false;
  if (IsOpen(guideLayer)) return true;
  idleCounter = 0;
  const Vec2 p = touchPoint();
  // The diary's box is in the space of the close-up layer, so the point goes through world space
  // into that layer first. The room objects are children of the scene, and for them p serves as it
  // is.
  if (IsOpen(closeUpLayer)) {
    engine::Sprite* diary = closeUpPart(3);
    if (currentObject == kPurse &&
        diary->getBoundingBox().containsPoint(closeUpLayer->convertToNodeSpace(convertToWorldSpace(p))) &&
        diary->getOpacity() == kDiaryTappable)
      DiaryTapped();
    return true;
  }
  // After the visit the objects stay on view but no longer open.
  if (IsFound()) return true;
  // The first hit wins: where two boxes overlap, the object with the lower number is opened.
  for (int k = 1; k <= objectCount; ++k) {
    if (roomObject(k)->getBoundingBox().containsPoint(p)) {
      ObjectTapped(k);
      break;
    }
  }
  return true;
}

void Phase12_FindDairy::onTouchesEnded(engine::Touch* touch, engine::Event* event) {
  // Reset on release as well, so the quiet time counts from the end of a long press and not from
  // its start.
  idleCounter = 0;
  FashionScene::onTouchesEnded(touch, event);
}

// Begins the path into a close-up: lock, glow and bounce, then changeZoom_Object 0.4 s after the
// tap. currentObject is set at once because changeZoom_Object and the openers' timing depend on
// it, and idleVocal changes its behaviour with it.
void Phase12_FindDairy::ObjectTapped(int k) {
  using namespace engine;
  // The whole of input, the panel's included, is off for a second.
  Touch_Disable();
  scheduleOnce(&SceneLayer::Touch_Enable, kObjectLock);
  Tap_Sound();
  currentObject = k;
  Sprite* object = roomObject(k);
  object->setTexture(getFormatedString(kObjectGlowImage, k));
  // The close-up is opened before the plain picture is put back, so the object glows right up to
  // the moment the layer covers it.
  object->runAction(Sequence::create(
      ScaleTo::create(kObjectBounceStep, kObjectBouncePeak), ScaleTo::create(kObjectBounceStep, 1.0f),
      CallFunc::create([this] { changeZoom_Object(); }), ImageChange::create(getFormatedString(kObjectImage, k), 0)));
  // Stopped before the object speaks, so the two voices do not overlap.
  AudioPlayer::instance().stopEffect(idleVoiceId);
  if (const char* voice = kRoomObjects[k - 1].voice) PlayEffect(voice);
}

void Phase12_FindDairy::DiaryTapped() {
  using namespace engine;
  PlayEffect(kDiaryVoice);
  Tap_Sound();
  Sprite* diary = closeUpPart(3);
  // Marks the diary as taken. Without this a second tap during the 1.7 s would start a second
  // visit.
  diary->setOpacity(kDiaryTapped);
  diary->setLocalZOrder(kTappedDiaryZ);
  diary->setPosition(kTappedDiaryAt);
  diary->runAction(
      Sequence::create(DelayTime::create(kTappedDiaryWait), ScaleTo::create(kTappedDiaryStep, kTappedDiaryPeak),
                       ScaleTo::create(kTappedDiaryStep, 1.0f), ScaleTo::create(kTappedDiaryStep, kTappedDiaryPeak),
                       ScaleTo::create(kTappedDiaryStep, 1.0f), CallFunc::create([this] {
                         closeUpLayer->setScale(0);
                         char_Come_Effect();
                       })));
}

// ---- the close-ups -----------------------------------------------------------------------------

void Phase12_FindDairy::changeZoom_Object() {
  using namespace engine;
  // Opened before the parts are laid out: from here on touches go to the close-up, and the
  // laptop's capture needs the layer at full size, since it draws the scene as it stands.
  closeUpLayer->setScale(1);
  panel->hideUI();
  const CloseUp& closeUp = kCloseUps[currentObject - 1];
  // Takes back what the last close-up left behind: running actions, place, opacity, order and
  // anchor. Scale, rotation and visibility are not reset, so an opener that changes them has to
  // put them back itself, as the cup does by turning back to 0. The opener runs after this loop
  // and overrides what it needs.
  for (int k = 1; k <= kParts; ++k) {
    Sprite* part = closeUpPart(k);
    part->stopAllActions();
    // For the clock all eight parts are centred; for the gift part 1 is, and parts 2 to 8 are
    // parked.
    part->setPosition(k <= closeUp.partsCentred ? kCentre : kParked);
    part->setOpacity(255);
    part->setLocalZOrder(0);
    part->setAnchorPoint({0.5f, 0.5f});
  }
  switch (currentObject) {
    case 1:
      OpenLaptop();
      break;
    case 2:
      OpenPurse();
      break;
    case 3:
      OpenFloorBook();
      break;
    case 4:
      OpenShelfBook();
      break;
    case 5:
      OpenPillow();
      break;
    case 6:
      OpenCarpetBook();
      break;
    case 7:
      OpenClock();
      break;
    case 8:
      OpenTea();
      break;
    default:
      OpenGift();
      break;
  }
  // On the background, so that stopping the parts never cuts it.
  const char* sound = closeUp.sound;
  backgroundSprite->runAction(
      Sequence::create(DelayTime::create(closeUp.soundDelay), CallFunc::create([sound] { PlayEffect(sound); })));
  // Spoken 1 s after the opening, while even the shortest wrong close-up (2.2 s) is still on view.
  if (currentObject != kPurse) scheduleOnce(&Phase12_FindDairy::wrongAppre, kWrongVoiceDelay);
}

// Last step of the eight wrong close-ups, called from the longest sequence of each. It hides the
// layer without stopping the parts, so endless actions run on until changeZoom_Object stops them.
// The purse does not come through here: its panel stays hidden until GuideLeaves.
void Phase12_FindDairy::EndCloseUp() {
  closeUpLayer->setScale(0);
  panel->showUI();
}

// Stacks three layers: the laptop at -1, its capture at 0 and the keys at 3. The picture slides at
// 0 and shows through the clear screen of the capture.
void Phase12_FindDairy::OpenLaptop() {
  using namespace engine;
  Sprite* laptop = closeUpPart(2);
  ShowPicture(laptop, PartImage(1, 1));
  laptop->setPosition(kLaptopAt);
  laptop->setLocalZOrder(kLaptopZ);
  // Set after ShowPicture, which would put the normal blending back. ONE and ZERO write the
  // laptop's own pixels, alpha included, over what is there instead of mixing the two.
  laptop->setBlendFunc({BlendFunc::ONE, BlendFunc::ZERO});
  Sprite* keys = closeUpPart(1);
  ShowPicture(keys, PartImage(1, 2));
  // The keys and the sliding picture are hidden for the capture; otherwise they would be frozen
  // into it and the moving picture would be seen twice.
  keys->setVisible(false);
  keys->setLocalZOrder(kLaptopKeysZ);
  Sprite* picture = closeUpPart(3);
  ShowPicture(picture, PartImage(1, 4));
  picture->setVisible(false);
  picture->setPosition(kLaptopPictureLow);
  CaptureLaptopWindow();
  picture->setVisible(true);
  keys->setVisible(true);
  picture->runAction(Sequence::create(DelayTime::create(kCloseUpStart),
                                      MoveTo::create(kLaptopSlide, kLaptopPictureHigh), DelayTime::create(kLaptopHold),
                                      MoveTo::create(kLaptopSlide, kLaptopPictureLow), DelayTime::create(kLaptopRest),
                                      CallFunc::create([this] {
                                        // Removal from the parent gives the node up, so the
                                        // pointer is cleared with it; the next capture would
                                        // otherwise try to remove it again.
                                        if (captureTexture) captureTexture->removeFromParent();
                                        captureTexture = nullptr;
                                        EndCloseUp();
                                      })));
}

// Draws the stage and then the laptop into a texture of 768 by 1024, which placed at (384, 512)
// covers the stage exactly. Call it with the close-up layer open, the laptop in place and the
// moving parts hidden.
void Phase12_FindDairy::CaptureLaptopWindow() {
  using namespace engine;
  if (captureTexture) captureTexture->removeFromParent();
  Scene* running = Director::instance().getRunningScene();
  // A vertical scale on the running scene would be drawn into the texture and then applied once
  // more when the texture itself is shown, so it is 1 during the capture and put back afterwards.
  const float runningScaleY = running ? running->getScaleY() : 1;
  if (running) running->setScaleY(1);
  captureTexture = RenderTexture::create(kCaptureWidth, kCaptureHeight);
  captureTexture->setPosition(kCentre);
  closeUpLayer->addChild(captureTexture, 0);
  // The stage as it is (the open backdrop dims the room and the laptop under it), then the
  // laptop by itself: its straight copy leaves its clear screen clear in the picture, a window
  // onto what lies under the capture. The capture itself is empty and drawn no part of it.
  captureTexture->setVisible(false);
  captureTexture->begin();
  captureTexture->visit(this);
  captureTexture->visit(closeUpPart(2));
  captureTexture->end();
  captureTexture->setVisible(true);
  if (running) running->setScaleY(runningScaleY);
}

// The clasp changes its picture at 1.0 s; at 2.0 s it gives way to the open purse and the diary
// starts to rise, arriving at 2.5 s. No closing call follows, since the tap on the diary leads on.
void Phase12_FindDairy::OpenPurse() {
  using namespace engine;
  Sprite* diary = closeUpPart(3);
  ShowPicture(diary, PartImage(2, 3));
  diary->setPosition(kDiaryInPurse);
  ShowPicture(closeUpPart(1), PartImage(2, 1));
  ShowPicture(closeUpPart(2), PartImage(2, 2));
  ShowPicture(closeUpPart(4), PartImage(2, 4));
  ShowPicture(closeUpPart(6), PartImage(2, 7));
  Sprite* open = closeUpPart(5);
  ShowPicture(open, PartImage(2, 6));
  open->setVisible(false);
  // Parts 1 and 3 lie at 1 and parts 2 and 4 at 2, so the diary (part 3) comes up from behind the
  // front of the purse.
  for (int k : {1, 3}) closeUpPart(k)->setLocalZOrder(1);
  for (int k : {2, 4}) closeUpPart(k)->setLocalZOrder(2);
  Sprite* clasp = closeUpPart(4);
  clasp->runAction(Sequence::create(DelayTime::create(kPurseStep), ImageChange::create(PartImage(2, 5), 0),
                                    DelayTime::create(kPurseStep), CallFunc::create([this, open, clasp, diary] {
                                      open->setVisible(true);
                                      clasp->setVisible(false);
                                      diary->runAction(MoveTo::create(kDiaryRise, kDiaryRisen));
                                    })));
  // The diary is the only way on: input stays off until it has risen.
  unschedule(&SceneLayer::Touch_Enable);
  Touch_Disable();
  // The unlock left from the tap would have come about 0.6 s after the opening (1.0 - 0.4), long
  // before the diary is out, which is why it was dropped first. This one comes at 3.0 s, half a
  // second after the diary has arrived.
  scheduleOnce(&SceneLayer::Touch_Enable, kPurseLock);
}

void Phase12_FindDairy::OpenFloorBook() {
  using namespace engine;
  Sprite* book = closeUpPart(1);
  // The animation starts with this same picture, so nothing jumps when the pages begin to turn
  // after 0.3 s.
  ShowPicture(book, PartImage(3, 1));
  Animation* pages =
      Animation::createWithFormat("Phs12_Object3_Animation_Part%d.png", 1, kPageFrames, kPageFrameSeconds);
  book->runAction(Sequence::create(DelayTime::create(kCloseUpStart), Animate::create(pages),
                                   DelayTime::create(kPagesRest), CallFunc::create([this] { EndCloseUp(); })));
}

void Phase12_FindDairy::OpenShelfBook() {
  using namespace engine;
  Sprite* book = closeUpPart(1);
  ShowPicture(book, PartImage(4, 1));
  // Bobs without end, 30 up and 30 down. It may be stopped halfway by the next close-up, which
  // does no harm because the part is given a new position there.
  book->runAction(
      RepeatForever::create(Sequence::create(MoveBy::create(kBobSeconds, kBob), MoveBy::create(kBobSeconds, -kBob))));
  Sprite* right = closeUpPart(2);
  ShowPicture(right, PartImage(4, 3));
  right->setPosition(kShelfRightFrom);
  right->setLocalZOrder(kFrontZ);
  right->runAction(Sequence::create(DelayTime::create(kCloseUpStart), MoveTo::create(kShelfFly, kShelfRightTo),
                                    FadeOut::create(kShelfFade)));
  Sprite* left = closeUpPart(3);
  ShowPicture(left, PartImage(4, 4));
  left->setPosition(kShelfLeftFrom);
  left->setLocalZOrder(kFrontZ);
  // Flies in step with the right picture (both have faded at 2.6 s) but carries the closing call
  // for the two of them, at 3.1 s.
  left->runAction(Sequence::create(DelayTime::create(kCloseUpStart), MoveTo::create(kShelfFly, kShelfLeftTo),
                                   FadeOut::create(kShelfFade), DelayTime::create(kShelfRest),
                                   CallFunc::create([this] { EndCloseUp(); })));
}

void Phase12_FindDairy::OpenPillow() {
  using namespace engine;
  ShowPicture(closeUpPart(1), PartImage(5, 4));
  Sprite* book = closeUpPart(2);
  ShowPicture(book, PartImage(5, 1));
  book->setPosition(kPillowBookAt);
  book->setOpacity(0);
  // The book carries the closing call at 0.3 + 2.4 + 1.0 = 3.7 s. The pillow is back in the centre
  // at 0.3 + 0.3 + 2 * 1.2 + 0.3 = 3.3 s; a longer shake would be cut off by the closing.
  book->runAction(Sequence::create(DelayTime::create(kCloseUpStart), FadeIn::create(kPillowFadeIn),
                                   DelayTime::create(kPillowRest), CallFunc::create([this] { EndCloseUp(); })));
  Sprite* pillow = closeUpPart(3);
  ShowPicture(pillow, PartImage(5, 2));
  pillow->setLocalZOrder(kFrontZ);
  pillow->runAction(Sequence::create(DelayTime::create(kCloseUpStart), MoveTo::create(kPillowMove, kPillowStart),
                                     Repeat::create(Sequence::create(MoveTo::create(kPillowShakeStep, kPillowShake[0]),
                                                                     MoveTo::create(kPillowShakeStep, kPillowShake[1]),
                                                                     MoveTo::create(kPillowShakeStep, kPillowShake[2])),
                                                    kPillowShakes),
                                     MoveTo::create(kPillowMove, kCentre)));
}

void Phase12_FindDairy::OpenCarpetBook() {
  using namespace engine;
  ShowPicture(closeUpPart(1), PartImage(6, 1));
  Sprite* picture = closeUpPart(2);
  ShowPicture(picture, PartImage(6, 3));
  picture->setPosition(kCarpetFrom);
  picture->setLocalZOrder(kFrontZ);
  picture->runAction(Sequence::create(DelayTime::create(kCloseUpStart), MoveTo::create(kCarpetFly, kCarpetTo),
                                      ScaleTo::create(kCarpetSwell, 1.1f), ScaleTo::create(kCarpetSwell, 1.0f),
                                      DelayTime::create(kCarpetRest), CallFunc::create([this] { EndCloseUp(); })));
}

void Phase12_FindDairy::OpenClock() {
  using namespace engine;
  // The clock's four parts lie at 1 and the ripples stay at 0, so the ripples come out from behind
  // the clock.
  for (int k = 1; k <= 4; ++k) closeUpPart(k)->setLocalZOrder(kClockZ);
  // Anchored at the bottom middle, so that the hand turns about its foot and not about its centre.
  for (int k : {3, 4}) closeUpPart(k)->setAnchorPoint({0.5f, 0});
  ShowPicture(closeUpPart(1), PartImage(7, 5));
  ShowPicture(closeUpPart(2), PartImage(7, 3));
  closeUpPart(2)->setPosition(kClockFaceAt);
  Sprite* hand = closeUpPart(3);
  ShowPicture(hand, PartImage(7, 1));
  hand->setPosition(kClockHandsAt);
  ShowPicture(closeUpPart(4), PartImage(7, 2));
  closeUpPart(4)->setPosition(kClockHandsAt);
  // A full turn of 360 degrees leaves the hand looking as it began, so part 3 needs no turning
  // back for later close-ups.
  hand->runAction(Sequence::create(DelayTime::create(kCloseUpStart), RotateBy::create(kClockTurn, 360),
                                   DelayTime::create(kClockRest), CallFunc::create([this] { EndCloseUp(); })));
  // The ripples spread on, unseen once it closes, until the next close-up stops them.
  for (int i = 0; i < 4; ++i) {
    Sprite* ripple = closeUpPart(5 + i);
    ShowPicture(ripple, getFormatedString(kRippleImage, i + 1));
    // Place jumps back to the centre after each spread, because MoveBy would otherwise carry the
    // ripple further out with every round of 2.2 s.
    ripple->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(kRippleWait), MoveBy::create(kRippleSpread, kRippleOffsets[i]), Place::create(kCentre))));
  }
}

void Phase12_FindDairy::OpenTea() {
  using namespace engine;
  Sprite* pot = closeUpPart(1);
  ShowPicture(pot, PartImage(8, 3));
  pot->setPosition(kTeaPotAt);
  Sprite* cup = closeUpPart(2);
  ShowPicture(cup, PartImage(8, 4));
  cup->setPosition(kTeaCupAt);
  // A new stream each opening; the earlier ones stay on the cup, stopped.
  teaParticles = AddParticles(cup, kTeaParticles, kTeaSpout, 0);
  // Held back until the cup is tilted, 0.5 + 0.5 = 1.0 s after the opening, which is also the
  // delay of the cup's sound.
  StopParticles(teaParticles);
  ParticleSystem* stream = teaParticles;
  cup->runAction(Sequence::create(MoveTo::create(kTeaMove, kTeaPourAt), RotateTo::create(kTeaMove, kTeaTilt),
                                  CallFunc::create([stream] {
                                    if (!stream) return;
                                    // The stream is a child of the cup and tilts with it; turning
                                    // it by 45 against the cup's -45 gives 0, so the tea falls as
                                    // if the cup were upright.
                                    stream->setRotation(kTeaStreamRotation);
                                    RestartParticles(stream);
                                  }),
                                  DelayTime::create(kTeaPour), CallFunc::create([stream] {
                                    if (!stream) return;
                                    stream->setRotation(0);
                                    StopParticles(stream);
                                  }),
                                  Spawn::create(MoveTo::create(kTeaMove, kTeaCupAt), RotateTo::create(kTeaMove, 0)),
                                  DelayTime::create(kTeaRest), CallFunc::create([this] { EndCloseUp(); })));
}

void Phase12_FindDairy::OpenGift() {
  using namespace engine;
  Sprite* gift = closeUpPart(1);
  ShowPicture(gift, PartImage(9, 1));
  gift->setLocalZOrder(kGiftZ);
  // A new burst of hearts each opening; the earlier ones stay on the layer, stopped.
  heartParticles = AddParticles(closeUpLayer, kHeartParticles, kCentre, 0);
  if (heartParticles) heartParticles->setScale(ScreenFactorX(), ScreenFactorY());
  ParticleSystem* hearts = heartParticles;
  // The hearts run from the opening through four swells of 0.8 s and the rest, 3.7 s in all. The
  // callback keeps the hearts of this opening in its own copy of the pointer.
  gift->runAction(Sequence::create(
      Repeat::create(Sequence::create(ScaleTo::create(kGiftSwell, 1.1f), ScaleTo::create(kGiftSwell, 1.0f)),
                     kGiftSwells),
      DelayTime::create(kGiftRest), CallFunc::create([this, hearts] {
        StopParticles(hearts);
        EndCloseUp();
      })));
}

// ---- the guide's visit -------------------------------------------------------------------------

void Phase12_FindDairy::char_Come_Effect() {
  using namespace engine;
  panel->hideUI();
  // The layer is closed by scale and also parked far away by GuideLeaves, so both position and
  // scale are set before a visit.
  guideLayer->setPosition({0, 0});
  guideLayer->setScale(1);
  bubbleSprite->setScale(0);
  // Her walk carries the visit; without her skeleton the backdrop keeps its times.
  Node* walker = guideSkeleton ? static_cast<Node*>(guideSkeleton) : guideBackdrop;
  float talk = 0;
  if (guideSkeleton) {
    guideSkeleton->setPosition(kGuideOut);
    guideSkeleton->clearTracks();
    guideSkeleton->setAnimation(1, "Idle_EB", true);
    // GuideTalks plays these same two animations one after the other, so the sum is the time until
    // the bubble may close. An animation added there has to be added here too.
    talk = GetAnimationDuration(guideSkeleton, "Lipsing") + GetAnimationDuration(guideSkeleton, "Idle");
  }
  // Gives a step of the same length with or without the guide, so the sequence below keeps its
  // timing.
  auto walk = [this](float seconds, Vec2 to) -> FiniteTimeAction* {
    if (guideSkeleton) return MoveTo::create(seconds, to);
    return DelayTime::create(seconds);
  };
  // She arrives at 0.3 + 1.0 = 1.3 s, just as the bubble opens. The bubble closes at 1.3 s + talk,
  // and after 0.3 s of waiting and 0.5 s of walking GuideLeaves runs at 2.1 s + talk.
  walker->runAction(Sequence::create(
      DelayTime::create(kGuideWalkWait), walk(kGuideWalkIn, kGuideIn), CallFunc::create([this] { GuideTalks(); }),
      DelayTime::create(talk), CallFunc::create([this] { GuideClosesBubble(); }), DelayTime::create(kGuideLeaveWait),
      walk(kGuideWalkOut, kGuideOut), CallFunc::create([this] { GuideLeaves(); })));

  if (bubbleLabel) {
    // From here on IsFound is true. It has to be set before GuideTalks runs, which asks IsFound
    // whether she moves her lips.
    bubbleLabel->setString(kFoundText);
    bubbleLabel->setHorizontalAlignment(TextHAlignment::Center);
    bubbleLabel->setPosition(kFoundTextAt);
  }
  backgroundSprite->runAction(Sequence::create(DelayTime::create(kFoundVoiceAt), CallFunc::create([this] {
                                                 PlayEffect(kFoundVoice);
                                                 foundDiarySprite->setVisible(true);
                                               })));
  bubbleSprite->runAction(Sequence::create(
      DelayTime::create(kBubbleOpensAt), Spawn::create(ScaleTo::create(kBubbleOpenSeconds, 1.0f),
                                                       SoundAction::create(kPopupOpenSound, kBubbleSoundSeconds, 0))));
}

void Phase12_FindDairy::GuideTalks() {
  if (!guideSkeleton) return;
  // Drops the looping idle on track 1, so that the queued animations start now and not behind the
  // loop.
  guideSkeleton->clearTracks();
  if (IsFound()) guideSkeleton->addAnimation(1, "Lipsing", false);
  guideSkeleton->addAnimation(1, "Idle", false);
}

void Phase12_FindDairy::GuideClosesBubble() {
  bubbleSprite->runAction(engine::ScaleTo::create(kBubbleCloseSeconds, 0));
  PlayEffect(kPopupCloseSound);
}

void Phase12_FindDairy::GuideLeaves() {
  guideLayer->setPosition(kParked);
  // Scale 0 makes IsOpen false, and touches get past the guide again; in the room IsFound then
  // stops them.
  guideLayer->setScale(0);
  if (!IsFound()) return;
  if (particles) particles->ResetParticle(true, kCentre, kBurstDelay);
  panel->levelScaleInOut();
  // Brings back the panel that changeZoom_Object hid when the purse was opened and that stayed
  // hidden through the visit.
  panel->showUI();
}
