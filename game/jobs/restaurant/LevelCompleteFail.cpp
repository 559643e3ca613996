#include "jobs/restaurant/LevelCompleteFail.h"

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "jobs/restaurant/RestaurantScene.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/ScenePreload.h"
#include "toolkit/SceneRegistry.h"
#include "toolkit/VoiceOver.h"

namespace {

using engine::Vec2;

// Positions in design units (times the screen factor).
constexpr Vec2 kCirclePosition{392, 699};
constexpr Vec2 kGirlPosition{391, 638 - 60};
constexpr float kPanelY = 412;
constexpr Vec2 kStarPositions[LevelCompleteFail::kMaxStars] = {{235, 464}, {379, 511}, {526, 463}};
constexpr const char* kStarImages[LevelCompleteFail::kMaxStars] = {
    "LevelCompFail_Star-1.png", "LevelCompFail_Star-2.png", "LevelCompFail_Star-3.png"};
constexpr Vec2 kReplayPosition{235, 315}, kLevelPosition{379, 315}, kNextPosition{526, 315};
// Without Next (the last level, every failure) the other two move in.
constexpr Vec2 kReplayAlonePosition{300, 315}, kLevelAlonePosition{445, 315};
constexpr Vec2 kParked{100000, 100000};
// The last restaurant level (10) has no next one.
constexpr int kLastPhase = 3;
constexpr Vec2 kCaptionPosition{377, 608};

// The caption: pictures in the game's own language (13), English text otherwise.
constexpr int kPictureCaptionLanguage = 13;
constexpr const char* kSuccessCaptionImage = "LevelCompFail_Level-Complete-copy.png";
constexpr const char* kFailureCaptionImage = "LevelCompFail_Level-Failed.png";
constexpr const char* kCaptionFont = "Arial";
constexpr float kCaptionFontSize = 35;

constexpr float kGrowSeconds = 0.5f;
// Star i pops in at kStarsAt + i x kStarGap with its sound.
constexpr float kStarsAt = 2.0f, kStarGap = 0.5f, kStarGrowSeconds = 1.0f, kStarElasticPeriod = 0.3f;
constexpr VoiceLine kStarSound = {"pop up Window open.mp3", 1.4f};
constexpr float kPulseScale = 1.1f, kPulseHalf = 0.5f;

// The voices: success opens, waits and laughs (the laugh starts at 1.7 s); failure is sad.
constexpr VoiceLine kOpenSound = {"pop up Window open.mp3", 0.3f};
constexpr float kLaughDelay = 1.4f;
constexpr VoiceLine kLaugh = {"girl_popup_level_laugh.mp3", 2.5f};
constexpr VoiceLine kFailureVoices[] = {{"pop up Window open.mp3", 0.3f},
                                        {"Ohhhh No.mp3", 1.4f},
                                        {"girl_popup_level_sad.mp3", 2.5f},
                                        {"girl_popup_level_sad.mp3", 2.5f}};

// The girl on track 1: the chain played once, then its last entry looping for good.
constexpr int kGirlTrack = 1;
constexpr const char* kGirlStart = "Idle_EB";
constexpr const char* kHappyChain[] = {"Happy", "Happy",   "Idle_EB", "Idle",    "Idle_EB", "Idle",
                                       "Idle",  "Idle_EB", "Idle",    "Idle_EB", "Idle"};
constexpr const char* kHappyLoop = "Idle_EB";
constexpr const char* kSadChain[] = {"Sad_EB", "Sad",    "Sad", "Sad_EB", "Sad", "Sad_EB", "Sad", "Sad_EB",
                                     "Sad",    "Sad_EB", "Sad", "Sad_EB", "Sad", "Sad_EB", "Sad", "Sad_EB"};
constexpr const char* kSadLoop = "Sad_EB";

// A tap squashes and stretches the button and the navigation runs at the end, 0.6 s later.
constexpr float kSquashDelay = 0.1f, kSquashStep = 0.1f, kSquashStretch = 1.2f;

constexpr float kReplayFadeSeconds = 1.0f, kNextFadeSeconds = 0.5f, kLevelFadeSeconds = 0.1f;

void pulse(engine::Node* node) {
  node->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::ScaleTo::create(kPulseHalf, kPulseScale), engine::ScaleTo::create(kPulseHalf, 1.0f))));
}

// The levels whose introductions Replay (this one) and Next open; 0: none.
int replayLevel() { return RestaurantLevelOfView(waitressview); }
int nextLevel() { return RestaurantLevelOfView(waitressview + 1); }

}  // namespace

bool LevelCompleteFail::init() {
  if (!SceneLayer::init()) return false;
  HidePromotions();
  success_ = isLevlCompleted;

  // The whole popup grows out of the stage centre.
  setScale(0);
  runAction(engine::EaseSineOut::create(engine::ScaleTo::create(kGrowSeconds, 1)));

  const float fx = ScreenFactorX(), fy = ScreenFactorY();
  // The background item does nothing when tapped: it is there to take every touch.
  backgroundItem_ = engine::MenuItemImage::create("Complete_PopupBg.png", "Complete_PopupBg.png",
                                                  [this](engine::Ref* sender) { Button_TouchMethod(sender); });
  backgroundItem_->setTag(kBackgroundTag);
  backgroundItem_->setScale(fx, fy);
  addChild(engine::Menu::create(backgroundItem_));  // a new menu stands at the window centre

  circle_ = createSprite(this, "LevelCompFail_Character-Circle.png", ScreenPoint(kCirclePosition));
  girl_ = engine::SkeletonNode::createWithFile("Girl_Popup_Level.json", "Girl_Popup_Level.atlas", 1.0f);
  if (girl_) {
    girl_->setPosition(ScreenPoint(kGirlPosition));
    girl_->setScale(fx, fy);
    girl_->setAnimation(kGirlTrack, kGirlStart, false);
    addChild(girl_);
  }
  const engine::Size win = engine::Director::instance().getWinSize();
  panel_ = createSprite(this, "LevelCompFail_Panel.png", win.width / 2, kPanelY * fy);
  for (int i = 0; i < kMaxStars; ++i) {
    stars_[i] = createSprite(this, kStarImages[i], ScreenPoint(kStarPositions[i]));
    if (stars_[i]) stars_[i]->setScale(0);
  }
  replayItem_ = addItem("Setting_replay.png", kReplayTag, &replayMenu_, kReplayPosition);
  levelItem_ = addItem("SettingLevel.png", kLevelTag, &levelMenu_, kLevelPosition);
  nextItem_ = addItem("SettingNext.png", kNextTag, &nextMenu_, kNextPosition);

  if (success_) ShowSuccess();
  else ShowFailure();

  // The popup relies on input being on when it opens: it does not switch it on.
  ListenToBackKey(1.0f);
  ListenToTouches();
  return true;
}

engine::MenuItemImage* LevelCompleteFail::addItem(const char* image, int tag, engine::Menu** menu,
                                                  engine::Vec2 position) {
  auto* item = engine::MenuItemImage::create(image, image, [this](engine::Ref* sender) { Button_TouchMethod(sender); });
  item->setTag(tag);
  item->setScale(ScreenFactorX(), ScreenFactorY());
  *menu = engine::Menu::create(item);
  (*menu)->setPosition(ScreenPoint(position));
  addChild(*menu);
  return item;
}

void LevelCompleteFail::addCaption() {
  const engine::Vec2 at = ScreenPoint(kCaptionPosition);
  if (LanguageID == kPictureCaptionLanguage) {
    caption_ = createSprite(this, success_ ? kSuccessCaptionImage : kFailureCaptionImage, at);
    return;
  }
  engine::Label* label = engine::Label::createWithSystemFont(success_ ? "Level Completed" : "Level Failed",
                                                             kCaptionFont, kCaptionFontSize);
  if (!label) return;
  label->setPosition(at);
  addChild(label);
  caption_ = label;
}

void LevelCompleteFail::ShowSuccess() {
  StoreBestStars();
  addCaption();
  const float fx = ScreenFactorX(), fy = ScreenFactorY();
  for (int i = 0; i < kMaxStars && i < NoOfStar; ++i) {
    engine::Sprite* star = stars_[i];
    if (!star) continue;
    const float delay = kStarGap * static_cast<float>(i);
    star->runAction(engine::Sequence::create(
        engine::DelayTime::create(kStarsAt), engine::DelayTime::create(delay),
        engine::EaseElasticOut::create(engine::ScaleTo::create(kStarGrowSeconds, fx, fy), kStarElasticPeriod)));
    star->runAction(engine::Sequence::create(engine::DelayTime::create(kStarsAt), engine::DelayTime::create(delay),
                                             SoundAction::create(kStarSound.file, kStarSound.seconds, 0)));
  }
  PlayAnimationChain(girl_, kGirlTrack, kHappyChain, kHappyLoop);
  runAction(VoiceOver().say(kOpenSound).wait(kLaughDelay).say(kLaugh).action());
  // The last level has no next one: Level pulses instead of Next.
  if (WhichPhase == kLastPhase) {
    LayOutWithoutNext();
    pulse(levelItem_);
  } else {
    pulse(nextItem_);
  }
}

void LevelCompleteFail::ShowFailure() {
  runAction(VoiceOver().say(kFailureVoices).action());
  LayOutWithoutNext();
  addCaption();
  PlayAnimationChain(girl_, kGirlTrack, kSadChain, kSadLoop);
}

void LevelCompleteFail::LayOutWithoutNext() {
  replayMenu_->setPosition(ScreenPoint(kReplayAlonePosition));
  levelMenu_->setPosition(ScreenPoint(kLevelAlonePosition));
  nextMenu_->setVisible(false);
  nextMenu_->setPosition(kParked);
}

std::string LevelCompleteFail::BestStarsKey(int phase) { return getFormatedString("Level_Star_%d", phase - 1); }

void LevelCompleteFail::StoreBestStars() {
  auto& store = engine::KeyValueStore::instance();
  const std::string key = BestStarsKey(WhichPhase);
  // Absent or of another type reads 0 (the store's default); a count no level can give is taken
  // as unreadable too, so the real result replaces it.
  int best = store.getInt(key, 0);
  if (best < 0 || best > kMaxStars) best = 0;
  if (NoOfStar <= best) return;
  store.setInt(key, NoOfStar);
  store.flush();
}

// ---- buttons ------------------------------------------------------------------------------------

void LevelCompleteFail::Tap_Sound() { TapSound(); }

void LevelCompleteFail::Button_TouchMethod(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItem*>(sender);
  if (!item || chosen_) return;
  void (LevelCompleteFail::*navigation)() = nullptr;
  switch (item->getTag()) {
    case kReplayTag:
      if (replayLevel()) navigation = &LevelCompleteFail::callReplay;
      break;
    case kLevelTag:
      navigation = &LevelCompleteFail::callLevel;
      break;
    case kNextTag:
      if (nextLevel()) navigation = &LevelCompleteFail::callNext;
      break;
    default:  // the background takes the touch and does nothing
      break;
  }
  if (!navigation) return;
  chosen_ = true;
  Touch_Disable();
  Tap_Sound();
  // The scene the button leads to is decoded while the button squashes.
  PreloadNextScene(navigation == &LevelCompleteFail::callLevel ? "LevelScreen" : "IntroductionScreen");
  const float fx = ScreenFactorX(), fy = ScreenFactorY();
  item->runAction(engine::Sequence::create(engine::DelayTime::create(kSquashDelay),
                                           engine::ScaleTo::create(kSquashStep, kSquashStretch * ScreenFactorMean()),
                                           engine::ScaleTo::create(kSquashStep, fx, kSquashStretch * fy),
                                           engine::ScaleTo::create(kSquashStep, kSquashStretch * fx, fy),
                                           engine::ScaleTo::create(kSquashStep, fx, kSquashStretch * fy),
                                           engine::ScaleTo::create(kSquashStep, fx, fy),
                                           engine::CallFunc::create([this, navigation] { (this->*navigation)(); })));
}

void LevelCompleteFail::callReplay() {
  popupopen = false;
  if (!replayLevel()) return;
  Introductionlevel = replayLevel();
  Leave([] { return createSceneNamed("IntroductionScreen"); }, SceneFade::RoundFade, kReplayFadeSeconds);
}

void LevelCompleteFail::callLevel() {
  popupopen = false;
  demoClass::ShowFullScreenAd();
  // `Introductionlevel` still holds this level: the selection opens on the restaurant page.
  Leave([] { return createSceneNamed("LevelScreen"); }, SceneFade::Fade, kLevelFadeSeconds);
}

void LevelCompleteFail::callNext() {
  popupopen = false;
  if (!nextLevel()) return;
  Introductionlevel = nextLevel();
  Leave([] { return createSceneNamed("IntroductionScreen"); }, SceneFade::RoundFade, kNextFadeSeconds);
}

// Leaving stops the whole level under the popup (the popup's voices and actions, the HUD), then
// the one scene change.
bool LevelCompleteFail::Leave(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds) {
  if (RestaurantScene* scene = FindRestaurantScene(getParent())) return scene->LeaveLevelTo(next, fade, seconds);
  return LeaveTo(next, fade, seconds);
}
