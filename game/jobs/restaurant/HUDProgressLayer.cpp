#include "jobs/restaurant/HUDProgressLayer.h"

#include <string>

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "jobs/restaurant/LevelCompleteFail.h"
#include "jobs/restaurant/RestaurantScene.h"
#include "screens/LevelRoutes.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/SceneRegistry.h"

namespace {

// Percentage points the countdown drains per tick, by `WhichPhase` - 1. The fill phases (3, 8)
// have no countdown: their entries are never used.
constexpr float kDrainPerTick[10] = {0.04f, 0.08f, 0.04f, 0.05f, 0.05f, 0.05f, 0.05f, 0.04f, 0.05f, 0.05f};
constexpr bool isFillPhase(int phase) { return phase == 3 || phase == 8; }
constexpr bool isCountdownPhase(int phase) { return phase >= 1 && phase <= 10 && !isFillPhase(phase); }

// The row of the HUD: y = 960 (+ 2.6 x `I5_Height`); the bar back 957 + 20 (+ 2 x `I5_Height`).
constexpr float kRowY = 960, kRowInsets = 2.6f;
constexpr float kLevelX = 50, kNextX = 720, kPreviousX = 150;
constexpr float kBarBackX = 243, kBarBackShiftX = 150;
constexpr float kBarBackY = 957, kBarBackShiftY = 20, kBarBackInsets = 2;
constexpr int kBarZ = 2;
constexpr float kFull = 100;

// Next opens the next level's introduction, Previous the previous level's scene; the first
// restaurant level has no Previous, the last no Next (0: none).
int nextLevel() { return RestaurantLevelOfView(waitressview + 1); }
int previousLevel() { return RestaurantLevelOfView(waitressview - 1); }

constexpr float kLevelDelay = 0.3f, kLevelFadeSeconds = 0.1f;
constexpr float kRoundFadeSeconds = 0.5f;
constexpr const char* kWindowClose = "pop up Window close.mp3";

bool contains(const engine::Node* node, engine::Vec2 point) { return node->getBoundingBox().containsPoint(point); }

// The scene the Previous button opens, or null (none, or not part of the build).
const char* previousScene() {
  const LevelRoute* route = findLevelRoute(previousLevel());
  if (!route || !findSceneFactory(route->scene)) return nullptr;
  return route->scene;
}

}  // namespace

bool HUDProgressLayer::init() {
  if (!SceneLayer::init()) return false;
  if (isCountdownPhase(WhichPhase)) {
    stars_ = 3;
    drainRate_ = kDrainPerTick[WhichPhase - 1];
  }

  const float fx = ScreenFactorX(), fy = ScreenFactorY();
  const float rowY = kRowY * fy + kRowInsets * static_cast<float>(I5_Height);

  levelButton_ = SpriteOrEmpty("SettingLevel.png");
  levelButton_->setPosition(kLevelX * fx, rowY);
  levelButton_->setScale(fx, fy);
  addChild(levelButton_);

  nextButton_ = SpriteOrEmpty("SettingNext.png");
  nextButton_->setPosition(kNextX, kRowY + kRowInsets * static_cast<float>(I5_Height));
  addChild(nextButton_);

  previousButton_ = SpriteOrEmpty("SettingPrevious.png");
  previousButton_->setPosition(kPreviousX, kRowY + kRowInsets * static_cast<float>(I5_Height));
  addChild(previousButton_);
  ShowButtons(true);

  barBack_ = SpriteOrEmpty("Common_Progress_Progress-bar-back.png");
  barBack_->setPosition(kBarBackX * fx + kBarBackShiftX,
                        kBarBackY * fy + kBarBackShiftY + kBarBackInsets * static_cast<float>(I5_Height));
  barBack_->setScale(fx, fy);
  addChild(barBack_);

  bar_ = engine::ProgressTimer::create(SpriteOrEmpty("Common_Progress_Green-Progress-bar.png"));
  if (!bar_) return false;
  bar_->setType(engine::ProgressTimer::Type::Bar);
  bar_->setMidpoint({0, 0});
  bar_->setBarChangeRate({1, 0});
  bar_->setPercentage(isFillPhase(WhichPhase) ? 0 : kFull);
  const engine::Size back = barBack_->getContentSize();
  bar_->setPosition(back.width / 2, back.height / 2);
  barBack_->addChild(bar_, kBarZ);

  SetUpSceneInput(1.0f);
  return true;
}

float HUDProgressLayer::GetProgress() const { return bar_->getPercentage(); }

// ---- the bar ------------------------------------------------------------------------------------

void HUDProgressLayer::StartProgress() {
  // Fill mode has no timer: a bar that never drains would fail the level at its first tick.
  if (drainRate_ <= 0) return;
  schedule(&HUDProgressLayer::DecreasePer, kTickSeconds);
}

void HUDProgressLayer::DecreasePer(float /*dt*/) {
  bar_->setPercentage(bar_->getPercentage() - drainRate_);
  const float p = bar_->getPercentage();
  if (p <= kFailAt) {
    stars_ = 0;
    unschedule(&HUDProgressLayer::DecreasePer);
    LevelFailed();
    return;
  }
  // The counter follows the bar down, whatever the bar did since the last tick (wrong taps take
  // it down in jumps): it never stays above what the bar allows.
  const int allowed = p > kThreeStarsAbove ? 3 : p > kTwoStarsAbove ? 2 : 1;
  if (stars_ <= allowed) return;
  if (stars_ == 3) engine::AudioPlayer::instance().playEffect(kWindowClose, false, 1.0f, 0.0f, 1.0f);
  stars_ = allowed;
}

void HUDProgressLayer::ProgressDecrease(float points) { bar_->setPercentage(bar_->getPercentage() - points); }

void HUDProgressLayer::ProgressIncrease(float points) { bar_->setPercentage(bar_->getPercentage() + points); }

// ---- the end of the level -----------------------------------------------------------------------

void HUDProgressLayer::TasksDone() {
  if (tasksDone_ || resultShown_ || isLeaving()) return;
  tasksDone_ = true;
  ResultDecided();
}

void HUDProgressLayer::Levelcompleted(float /*dt*/) {
  if (resultShown_ || isLeaving()) return;
  ResultDecided();
  levelButton_->setVisible(false);
  isLevlCompleted = true;
  NoOfStar = stars_;
  OpenResult();
}

void HUDProgressLayer::LevelFailed(float /*dt*/) {
  // A level whose tasks are done waits only for its completion delay.
  if (resultShown_ || tasksDone_ || isLeaving()) return;
  ResultDecided();
  if (RestaurantScene* scene = FindRestaurantScene(getParent())) scene->LowerPopupLayers();
  levelButton_->setVisible(false);
  isLevlCompleted = false;  // `NoOfStar` keeps the last completed level's count
  OpenResult();
}

void HUDProgressLayer::ResultDecided() {
  unschedule(&HUDProgressLayer::DecreasePer);
  if (RestaurantScene* scene = FindRestaurantScene(getParent())) scene->RefuseTouches();
}

void HUDProgressLayer::OpenResult() {
  resultShown_ = true;
  result_ = LevelCompleteFail::create();
  if (result_) addChild(result_, kResultZ);
}

// ---- buttons ------------------------------------------------------------------------------------

void HUDProgressLayer::ShowButtons(bool shown) {
  levelButton_->setVisible(shown);
  nextButton_->setVisible(shown && nextLevel());
  previousButton_->setVisible(shown && previousLevel());
}

void HUDProgressLayer::Tap_Sound() { TapSound(); }

bool HUDProgressLayer::IsOnHud(engine::Vec2 location) const {
  const engine::Vec2 point = convertToNodeSpace(location);
  if (contains(barBack_, point)) return true;
  for (const engine::Sprite* button : {levelButton_, nextButton_, previousButton_})
    if (button->isVisible() && contains(button, point)) return true;
  return false;
}

bool HUDProgressLayer::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (popupopen) return true;
  // Each test stands on its own; a way out taken by one makes the others find the level left.
  LevelButtonHit();
  NextButtonHit();
  PreviousButtonHit();
  return true;
}

bool HUDProgressLayer::LevelButtonHit() {
  engine::Sprite* button = levelButton_;
  if (!contains(button, touchPoint()) || button->getNumberOfRunningActions() > 0 || !button->isVisible() ||
      button->getOpacity() != 255)
    return false;
  if (!BeginLeaving()) return false;
  Tap_Sound();
  Touch_Disable();
  ScaleInOutEffect(button);
  // `Introductionlevel` still holds this level: the selection opens on the restaurant page.
  runAction(engine::Sequence::create(engine::DelayTime::create(kLevelDelay), engine::CallFunc::create([this] {
                                       Touch_Enable();
                                       demoClass::ShowFullScreenAd();
                                       Leave([] { return createSceneNamed("LevelScreen"); }, SceneFade::Fade,
                                             kLevelFadeSeconds);
                                     })));
  return true;
}

bool HUDProgressLayer::NextButtonHit() {
  engine::Sprite* button = nextButton_;
  if (!contains(button, touchPoint()) || button->getNumberOfRunningActions() > 0 || !button->isVisible()) return false;
  const int level = nextLevel();
  if (!level) return false;
  if (!BeginLeaving()) return false;
  ScaleInOutEffect(button);
  Tap_Sound();
  Touch_Disable();
  // The level need not be finished: nothing is stored.
  Introductionlevel = level;
  Leave([] { return createSceneNamed("IntroductionScreen"); }, SceneFade::RoundFade, kRoundFadeSeconds);
  return true;
}

bool HUDProgressLayer::PreviousButtonHit() {
  engine::Sprite* button = previousButton_;
  if (!contains(button, touchPoint()) || button->getNumberOfRunningActions() > 0 || !button->isVisible()) return false;
  // While the previous level's scene is not part of the build the button does nothing at all, so
  // the level is never left with input off and no scene to go to.
  const char* scene = previousScene();
  if (!scene) return false;
  if (!BeginLeaving()) return false;
  ScaleInOutEffect(button);
  Tap_Sound();
  Touch_Disable();
  // Straight to the previous level's scene, past its introduction.
  Introductionlevel = previousLevel();
  Leave([scene] { return createSceneNamed(scene); }, SceneFade::RoundFade, kRoundFadeSeconds);
  return true;
}

// ---- leaving ------------------------------------------------------------------------------------

void HUDProgressLayer::StopForLeaving() { StartLeaving(); }

bool HUDProgressLayer::BeginLeaving() {
  if (RestaurantScene* scene = FindRestaurantScene(getParent())) return scene->StartLeavingLevel();
  return StartLeaving();
}

bool HUDProgressLayer::Leave(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds) {
  if (RestaurantScene* scene = FindRestaurantScene(getParent())) return scene->LeaveLevelTo(next, fade, seconds);
  return LeaveTo(next, fade, seconds);
}

std::vector<const char*> HUDProgressLayer::SceneTargets() {
  std::vector<const char*> names = {"LevelScreen", "IntroductionScreen"};
  // What Previous opens: the scene of every restaurant level but the last.
  for (int view = 1; RestaurantLevelOfView(view + 1); ++view)
    if (const LevelRoute* route = findLevelRoute(RestaurantLevelOfView(view))) names.push_back(route->scene);
  return names;
}
