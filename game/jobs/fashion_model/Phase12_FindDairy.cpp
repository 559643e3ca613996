#include "jobs/fashion_model/Phase12_FindDairy.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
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
  float insets;
  const char* voice;  // null: none (the pillow)
};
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
constexpr Vec2 kParked = {100000, 100000};

// The guide layer, shown only once the diary is found.
constexpr int kGuideLayerZ = 10;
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
constexpr float kObjectLock = 1.0f;
constexpr float kObjectBouncePeak = 1.1f, kObjectBounceStep = 0.2f;
constexpr float kWrongVoiceDelay = 1.0f;
// The diary tap: to the guide's side, two swells, then the guide comes (1.7 s after the tap).
constexpr Vec2 kTappedDiaryAt = {585, 420};
constexpr int kTappedDiaryZ = 5;
constexpr float kTappedDiaryWait = 0.5f, kTappedDiaryPeak = 1.2f, kTappedDiaryStep = 0.3f;
constexpr std::uint8_t kDiaryTappable = 255, kDiaryTapped = 250;
// The guide's visit, from its start.
constexpr float kGuideWalkWait = 0.3f, kGuideWalkIn = 1.0f, kGuideWalkOut = 0.5f;
constexpr float kFoundVoiceAt = 1.0f, kBubbleOpensAt = 1.3f, kBubbleOpenSeconds = 0.5f;
constexpr float kBubbleSoundSeconds = 0.44f, kBubbleCloseSeconds = 0.3f, kGuideLeaveWait = 0.3f;
constexpr float kBurstDelay = 1.0f;

constexpr const char* kStartVoice = "I need to search my favorite Diary.mp3";
constexpr const char* kReminderVoice = "find my diary.mp3";
constexpr const char* kDiaryVoice = "diary.mp3";
constexpr const char* kFoundVoice = "Wow You found it.mp3";
constexpr const char* kPopupOpenSound = "popup open.mp3";
constexpr const char* kPopupCloseSound = "popup close.mp3";
constexpr const char* kWrongVoices[3] = {"not that one.mp3", "that's wrong.mp3", "incorrect.mp3"};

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
  closeUpLayer->setScale(0);
  addChild(closeUpLayer, kCloseUpZ);
  closeUpBackdrop = createSpriteOrEmpty(closeUpLayer, kBackdropImage, kCentre);
  closeUpBackdrop->setScale(kCloseUpBackdropScale);
  closeUpBackdrop->setOpacity(kBackdropOpacity);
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
  if (guideSkeleton) {
    guideSkeleton->setPosition(kGuideOut);
    guideSkeleton->setScale(kGuideNodeScale);
    guideLayer->addChild(guideSkeleton);
  }
  bubbleSprite = createSpriteOrEmpty(guideLayer, kBubbleImage, kBubbleAt, kBubbleZ);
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
  foundDiarySprite->runAction(RepeatForever::create(
      Sequence::create(ScaleTo::create(kFoundDiaryStep, kFoundDiaryPeak), ScaleTo::create(kFoundDiaryStep, 1.0f))));
}

bool Phase12_FindDairy::IsFound() const { return bubbleLabel && bubbleLabel->getString() == kFoundText; }

// ---- voices and the reminder -------------------------------------------------------------------

void Phase12_FindDairy::Start_Vocal(float /*dt*/) { PlayEffect(kStartVoice); }

void Phase12_FindDairy::Tap_Sound() { TapSparkleSound(); }

void Phase12_FindDairy::wrongAppre(float /*dt*/) { PlayEffect(kWrongVoices[engine::random32() % 3]); }

void Phase12_FindDairy::idleVocal(float /*dt*/) {
  using namespace engine;
  const int old = idleCounter++;
  if (currentObject == kPurse) {
    // The purse waits for its diary: the diary swells every 6 s.
    if (old >= kDiaryPulseTicks) {
      closeUpPart(3)->runAction(
          Sequence::create(ScaleTo::create(kDiaryPulseStep, kDiaryPulsePeak), ScaleTo::create(kDiaryPulseStep, 1.0f)));
      idleCounter = 0;
    }
    return;
  }
  if (old < kReminderTicks) return;
  idleVoiceId = AudioPlayer::instance().playEffect(kReminderVoice);
  idleCounter = 0;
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
  if (PopupGateClosed()) return false;
  if (IsOpen(guideLayer)) return true;
  idleCounter = 0;
  const Vec2 p = touchPoint();
  if (IsOpen(closeUpLayer)) {
    engine::Sprite* diary = closeUpPart(3);
    if (currentObject == kPurse &&
        diary->getBoundingBox().containsPoint(closeUpLayer->convertToNodeSpace(convertToWorldSpace(p))) &&
        diary->getOpacity() == kDiaryTappable)
      DiaryTapped();
    return true;
  }
  if (IsFound()) return true;
  for (int k = 1; k <= objectCount; ++k) {
    if (roomObject(k)->getBoundingBox().containsPoint(p)) {
      ObjectTapped(k);
      break;
    }
  }
  return true;
}

void Phase12_FindDairy::onTouchesEnded(engine::Touch* touch, engine::Event* event) {
  idleCounter = 0;
  FashionScene::onTouchesEnded(touch, event);
}

void Phase12_FindDairy::ObjectTapped(int k) {
  using namespace engine;
  // The whole of input, the panel's included, is off for a second.
  Touch_Disable();
  scheduleOnce(&SceneLayer::Touch_Enable, kObjectLock);
  Tap_Sound();
  currentObject = k;
  Sprite* object = roomObject(k);
  object->setTexture(getFormatedString(kObjectGlowImage, k));
  object->runAction(Sequence::create(
      ScaleTo::create(kObjectBounceStep, kObjectBouncePeak), ScaleTo::create(kObjectBounceStep, 1.0f),
      CallFunc::create([this] { changeZoom_Object(); }), ImageChange::create(getFormatedString(kObjectImage, k), 0)));
  AudioPlayer::instance().stopEffect(idleVoiceId);
  if (const char* voice = kRoomObjects[k - 1].voice) PlayEffect(voice);
}

void Phase12_FindDairy::DiaryTapped() {
  using namespace engine;
  PlayEffect(kDiaryVoice);
  Tap_Sound();
  Sprite* diary = closeUpPart(3);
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
  closeUpLayer->setScale(1);
  panel->hideUI();
  const CloseUp& closeUp = kCloseUps[currentObject - 1];
  for (int k = 1; k <= kParts; ++k) {
    Sprite* part = closeUpPart(k);
    part->stopAllActions();
    part->setPosition(k <= closeUp.partsCentred ? kCentre : kParked);
    part->setOpacity(255);
    part->setLocalZOrder(0);
    part->setAnchorPoint({0.5f, 0.5f});
  }
  const char* sound = closeUp.sound;
  backgroundSprite->runAction(
      Sequence::create(DelayTime::create(closeUp.soundDelay), CallFunc::create([sound] { PlayEffect(sound); })));
  if (currentObject == kPurse) return;
  scheduleOnce(&Phase12_FindDairy::wrongAppre, kWrongVoiceDelay);
  closeUpPart(1)->runAction(
      Sequence::create(DelayTime::create(closeUp.closesAfter), CallFunc::create([this] { EndCloseUp(); })));
}

void Phase12_FindDairy::EndCloseUp() {
  closeUpLayer->setScale(0);
  panel->showUI();
}

// ---- the guide's visit -------------------------------------------------------------------------

void Phase12_FindDairy::char_Come_Effect() {
  using namespace engine;
  panel->hideUI();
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
    talk = GetAnimationDuration(guideSkeleton, "Lipsing") + GetAnimationDuration(guideSkeleton, "Idle");
  }
  auto walk = [this](float seconds, Vec2 to) -> FiniteTimeAction* {
    if (guideSkeleton) return MoveTo::create(seconds, to);
    return DelayTime::create(seconds);
  };
  walker->runAction(Sequence::create(
      DelayTime::create(kGuideWalkWait), walk(kGuideWalkIn, kGuideIn), CallFunc::create([this] { GuideTalks(); }),
      DelayTime::create(talk), CallFunc::create([this] { GuideClosesBubble(); }), DelayTime::create(kGuideLeaveWait),
      walk(kGuideWalkOut, kGuideOut), CallFunc::create([this] { GuideLeaves(); })));

  if (bubbleLabel) {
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
  guideLayer->setScale(0);
  if (!IsFound()) return;
  if (particles) particles->ResetParticle(true, kCentre, kBurstDelay);
  panel->levelScaleInOut();
  panel->showUI();
}
