#include "jobs/restaurant/StartPopup.h"

#include "engine/actions/Actions.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "jobs/restaurant/RestaurantScene.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

namespace {

using engine::Vec2;

constexpr float kOpenSoundDelay = 0.5f;
constexpr const char* kOpenSound = "pop up Window open.mp3";
constexpr const char* kCloseSound = "pop up Window close.mp3";
constexpr const char* kVeil = "Complete_PopupBg.png";
constexpr float kVeilScaleY = 1.2f;

// The board comes down from just above the stage after 1 s and settles at the centre by 2.5 s,
// fading in from the latch value 254 to 255 (ready for the tap) over its first second.
constexpr const char* kBoardImage = "common_popup.png";
constexpr float kBoardStartY = 1300;
constexpr Vec2 kBoardRest{384, 512};
constexpr uint8_t kBoardWaiting = 254, kBoardReady = 255;
constexpr float kBoardFadeSeconds = 1.0f, kBoardDropDelay = 1.0f, kBoardDropSeconds = 1.5f;
constexpr float kBoardDropPeriod = 1.5f;
constexpr float kBoardCloseSeconds = 1.0f, kBoardClosePeriod = 0.5f;
constexpr float kVeilHideDelay = 0.5f;

// The girl stands on the board at (width / 2.5, height / 6) of its own size.
constexpr const char* kGirlJson = "Story_Popup_Girl.json";
constexpr const char* kGirlAtlas = "Story_Popup_Girl.atlas";
constexpr float kGirlXDivisor = 2.5f, kGirlYDivisor = 6, kGirlScale = 0.7f;
constexpr int kGirlTrack = 1;
constexpr const char* kGirlEntry[] = {"Idle_EB", "Lipsing", "Idle_EB", "Idle"};
constexpr const char* kLipsDone[] = {"Idle_EB", "Idle"};
constexpr const char* kGirlRest = "Idle_EB";

// The caption on the board, until Start_Vocal sets the phase's own.
constexpr const char* kFirstCaption = "Ohh no she is getting late for the work,Can you help her to get ready?";
constexpr Vec2 kCaptionAt{345, 149};
constexpr const char* kCaptionFont = "Arial";
constexpr float kCaptionFontSize = 30, kCaptionWidth = 300;

constexpr float kVocalDelay = 1.0f, kKeyBackDelay = 1.0f, kRandomMoveEvery = 8.0f, kStartPhaseDelay = 1.0f;

// The phase's caption (null: the one init set stays) and voice line, written as the files are
// named, commas, apostrophes and spaces included.
struct PhaseLine {
  int phase;
  const char* caption;
  const char* voice;
};
constexpr PhaseLine kPhaseLines[] = {
    {1, "Ohh no she is getting late for the work,Can you help her to get ready ?",
     "Ohh no she is getting late for the work,Can you help her to get ready.mp3"},
    {2, "Ohh no,I have lost my Stuff,Can you help me to find them ?",
     "Ohh no,I have lost my Stuff,Can you help me to find them.mp3"},
    {3, "Here are so many dirty plates,Can you help me to collect them all ?",
     "Here are so many dirty plates,Can you help me to collect them all.mp3"},
    {4, nullptr, "I am really tired after the hard work,I need some massage.mp3"},
    {5, "Finally I've reached to Work Place,Let's make the HamBurger !",
     "Finally I've reached to Work Place,Let's make the HamBurger.mp3"},
    {6, nullptr, "How can i forget about foot problems.mp3"},
    {7, nullptr, "Healthy Skin is important ,You should take care of it.mp3"},
    {8, "Tonight there is a Party,Help me to pick a nice dress ",
     "Tonight there is a Party,Help me to pick a nice dress.mp3"},
    {9, nullptr, "How can i forget about the makeup.mp3"},
};
constexpr const char* kOtherPhaseVoice = "It's time to get ready for the party.mp3";

// Phases whose lip-sync is ended early, and when.
struct LipsEnd {
  int phase;
  float seconds;
};
constexpr LipsEnd kLipsEnds[] = {{6, 3.7f}, {7, 4.7f}, {9, 3.0f}, {10, 3.7f}};

// The phases of the restaurant scenes, which the popup starts.
constexpr int kScenePhases[] = {1, 2, 3, 5, 8};

// The random move: "Left", then one of two queues, by a random bit, each ending in a loop.
constexpr const char* kRandomChainA[] = {"Left", "Idle", "Idle_EB", "Idle", "Idle_EB", "Idle"};
constexpr const char* kRandomLoopA = "Idle_EB";
constexpr const char* kRandomChainB[] = {"Left", "Idle_EB", "Idle_EB", "Idle", "Idle_EB", "Idle"};
constexpr const char* kRandomLoopB = "Idle";

bool startsAScene(int phase) {
  for (int p : kScenePhases)
    if (p == phase) return true;
  return false;
}

}  // namespace

bool StartPopup::init() {
  if (!SceneLayer::init()) return false;
  HidePromotions();
  runAction(engine::Sequence::create(engine::DelayTime::create(kOpenSoundDelay),
                                     engine::CallFunc::create([] { PlayEffect(kOpenSound); })));

  const float fx = ScreenFactorX(), fy = ScreenFactorY();
  // A tap anywhere: the veil covers the stage and its menu takes every touch.
  tapItem_ = engine::MenuItemImage::create(kVeil, kVeil, [this](engine::Ref* sender) { Button_TouchMethod(sender); });
  tapItem_->setScale(fx, kVeilScaleY * fy);
  tapItem_->setTag(kTapItemTag);
  tapItem_->setEnabled(true);
  menu_ = engine::Menu::create(tapItem_);  // at the window centre
  addChild(menu_);

  board_ = SpriteOrEmpty(kBoardImage);  // the latch lives in its opacity
  const engine::Size win = engine::Director::instance().getWinSize();
  board_->setPosition(win.width / 2, kBoardStartY * fy);
  board_->setScale(fx, fy);
  addChild(board_);
  board_->setOpacity(kBoardWaiting);
  board_->runAction(engine::FadeIn::create(kBoardFadeSeconds));
  const engine::Size boardSize = board_->getContentSize();

  girl_ = engine::SkeletonNode::createWithFile(kGirlJson, kGirlAtlas, 1.0f);
  if (girl_) {
    girl_->setPosition(boardSize.width / kGirlXDivisor, boardSize.height / kGirlYDivisor);
    girl_->setScale(kGirlScale);
    board_->addChild(girl_);
    PlayAnimationChain(girl_, kGirlTrack, kGirlEntry, kGirlRest);
  }
  for (const LipsEnd& end : kLipsEnds)
    if (end.phase == WhichPhase) scheduleOnce(&StartPopup::LipsDone, end.seconds);

  caption_ = engine::Label::createWithSystemFont(kFirstCaption, kCaptionFont, kCaptionFontSize,
                                                 engine::Size(kCaptionWidth * fx, boardSize.height));
  if (caption_) {
    caption_->setPosition(kCaptionAt);
    board_->addChild(caption_);
  }

  board_->runAction(engine::Sequence::create(
      engine::DelayTime::create(kBoardDropDelay),
      engine::EaseElasticOut::create(
          engine::MoveTo::create(kBoardDropSeconds, Vec2(kBoardRest.x * fx, kBoardRest.y * fy)), kBoardDropPeriod)));

  schedule(&StartPopup::randmAnim, kRandomMoveEvery);
  scheduleOnce(&StartPopup::Start_Vocal, kVocalDelay);
  SetUpSceneInput(kKeyBackDelay);
  return true;
}

void StartPopup::Start_Vocal(float /*dt*/) {
  const char* voice = kOtherPhaseVoice;
  for (const PhaseLine& line : kPhaseLines) {
    if (line.phase != WhichPhase) continue;
    if (line.caption && caption_) caption_->setString(line.caption);
    voice = line.voice;
  }
  PlayEffect(voice);
}

void StartPopup::LipsDone(float /*dt*/) {
  if (!girl_) return;
  girl_->clearTracks();
  PlayAnimationChain(girl_, kGirlTrack, kLipsDone, kGirlRest);
}

void StartPopup::randmAnim(float /*dt*/) {
  if (!girl_) return;
  girl_->clearTracks();
  if (engine::random32() & 1u) PlayAnimationChain(girl_, kGirlTrack, kRandomChainA, kRandomLoopA);
  else PlayAnimationChain(girl_, kGirlTrack, kRandomChainB, kRandomLoopB);
}

void StartPopup::Button_TouchMethod(engine::Ref* /*sender*/) {
  // Ready only once the fade-in has ended, and only until the first accepted tap.
  if (board_->getOpacity() != kBoardReady) return;
  PlayEffect(kCloseSound);
  board_->setOpacity(kBoardWaiting);
  tapItem_->runAction(engine::Sequence::create(engine::DelayTime::create(kVeilHideDelay), engine::Hide::create()));
  board_->runAction(engine::EaseElasticIn::create(engine::ScaleTo::create(kBoardCloseSeconds, 0), kBoardClosePeriod));
  scheduleOnce(&StartPopup::StartPhase, kStartPhaseDelay);
}

void StartPopup::StartPhase(float /*dt*/) {
  unschedule(&StartPopup::randmAnim);
  // Only a restaurant scene has a phase to start; the popup stays, invisible. (A scene left in
  // the second since the tap takes this timer with it: the popup leaves with its scene.)
  auto* scene = dynamic_cast<RestaurantScene*>(getParent());
  if (scene && startsAScene(WhichPhase)) scene->ToolEntry();
}
