#include "jobs/fashion_model/SettingPanelNew.h"

#include "bridge/GoogleAnalytics.h"
#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "jobs/fashion_model/FashionScene.h"
#include "jobs/fashion_model/PhotoShoot.h"
#include "screens/LevelRoutes.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/ScenePreload.h"
#include "toolkit/SceneRegistry.h"

using engine::Vec2;

namespace {

constexpr const char* kAnalyticsView = "brevastol: SettingPanel";

// The HUD along the top: 60 in from the edges and 3 x `I5_Height` above the stage's top row.
// Previous stands 2.5 home-button widths from -60; done is parked off stage and the second done
// sprite is never shown.
constexpr const char* kHomeImage = "SettingLevel.png";
constexpr const char* kNextImage = "SettingNext.png";
constexpr const char* kDoneImage = "SettingDone.png";
constexpr float kHudInset = 60;
constexpr float kHudInsetsDown = 3;
constexpr float kPreviousHomeWidths = 2.5f;
constexpr float kDoneParkingX = 1500, kDoneOffsetX = 170;
constexpr float kHiddenDoneDrop = 260;

// The popup's pieces: position = `scaled` times the screen factor, plus `fixed`.
struct PopupPiece {
  const char* image;
  Vec2 scaled;
  Vec2 fixed;
  int z;
};
constexpr PopupPiece kPopupBackground = {"PopUp_Bg.png", {384, 600}, {0, 0}, 0};
constexpr PopupPiece kPopupBoard = {"Level_Complete_Popup.png", {384, 512}, {0, 0}, 0};
constexpr PopupPiece kPopupBoardTop = {"Level_Complete_Popup2.png", {384, 512}, {0, 0}, 5};
constexpr PopupPiece kWellDone = {"Level_Complete_Welldone.png", {378, 765}, {0, -80}, 0};
constexpr PopupPiece kPopupHome = {"SettingLevel.png", {545, 0}, {0, 475}, 10};
constexpr PopupPiece kPopupReplay = {"Setting_replay.png", {221, 245}, {0, 230}, 10};
constexpr PopupPiece kPopupShare = {"SettingShare.png", {383, 0}, {0, 475}, 10};
constexpr PopupPiece kPopupParticles = {"Prtcl_Level_Complete.plist", {384, 512}, {0, 0}, 50};
constexpr std::uint8_t kPopupBackgroundOpacity = 220;
constexpr float kPopupOpenSeconds = 0.3f;
constexpr const char* kWellDoneVoice = "welldone.mp3";
constexpr const char* kTryAgainVoice = "try again.mp3";

constexpr float kBouncePeak = 1.1f, kBounceSeconds = 0.1f;
constexpr float kPulsePeak = 1.1f, kPulseSeconds = 0.2f;
constexpr float kKeyBackDelay = 2.0f;
constexpr float kHomeDelay = 0.3f;  // after the tap
constexpr float kPopupButtonDelay = 0.2f;  // after the tap
constexpr float kShareBusySeconds = 2.0f;  // after the bounce
constexpr int kShareFreeTag = 1;

constexpr float kLevelSelectionFade = 0.1f;
constexpr float kRoundFadeSeconds = 0.5f;
constexpr const char* kLevelMusic = "level music.mp3";
constexpr float kMusicVolume = 0.5f;

// The levels beside each `WhichLevel` (0: none). Level 21, the swimming-pool shoot, is skipped
// both ways. A level's first scene is the level router's (screens/LevelRoutes.h).
struct FashionRoute {
  int whichLevel;
  int level;
  int next;  // `Introductionlevel` set before its introduction
  int previous;  // `Introductionlevel` set before its first scene
};
constexpr FashionRoute kRoutes[] = {
    {1, 17, 18, 0},  {2, 18, 19, 17}, {3, 19, 20, 18}, {4, 20, 22, 19},  {5, 21, 22, 20}, {6, 22, 23, 20},
    {7, 23, 24, 22}, {8, 24, 25, 23}, {9, 25, 26, 24}, {10, 26, 27, 25}, {11, 27, 0, 26},
};
// `WhichLevel` 0 (no fashion scene leaves it so once it has made its panel): next opens the
// first fashion level's scene itself.
constexpr int kLevelWithoutLine = 17;

const FashionRoute* findRoute(int whichLevel) {
  for (const FashionRoute& route : kRoutes)
    if (route.whichLevel == whichLevel) return &route;
  return nullptr;
}

// The first scene of `level`, as the router opens it; null outside the router's levels.
const char* firstSceneOf(int level) {
  const LevelRoute* route = findLevelRoute(level);
  return route ? route->scene : nullptr;
}

// The scenes next and previous open from `WhichLevel` (null: none).
const char* nextSceneOf(int whichLevel) {
  if (whichLevel == 0) return firstSceneOf(kLevelWithoutLine);
  const FashionRoute* route = findRoute(whichLevel);
  return route && route->next != 0 ? "IntroductionScreen" : nullptr;
}

const char* previousSceneOf(int whichLevel) {
  const FashionRoute* route = findRoute(whichLevel);
  return route && route->previous != 0 ? firstSceneOf(route->previous) : nullptr;
}

// The pictures of the scene a tapped button leads to are decoded while the button bounces.
void preloadTarget(const char* className) {
  if (className) PreloadNextScene(className);
}

// A scene opened by class name, made only when the panel leaves for it.
std::function<engine::Scene*()> sceneNamed(const char* className) {
  return [className] { return className ? createSceneNamed(className) : nullptr; };
}

Vec2 placed(const PopupPiece& piece) {
  return {piece.scaled.x * ScreenFactorX() + piece.fixed.x, piece.scaled.y * ScreenFactorY() + piece.fixed.y};
}

bool hits(const engine::Sprite* button, Vec2 point) {
  return button && button->isVisible() && button->getTag() != SettingPanelNew::kBusyTag &&
         button->getBoundingBox().containsPoint(point);
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool SettingPanelNew::init() {
  if (!SceneLayer::init()) return false;
  GoogleAnalytics::sendScreen(kAnalyticsView);
  BuildHud();
  BuildPopup();
  ListenToBackKey(kKeyBackDelay);
  ListenToTouches();
  return true;
}

void SettingPanelNew::BuildHud() {
  const engine::Size win = engine::Director::instance().getWinSize();
  const float fx = ScreenFactorX(), mean = ScreenFactorMean();
  const float rowY = win.height - kHudInset + kHudInsetsDown * static_cast<float>(I5_Height);
  auto add = [&](const char* image, Vec2 position) {
    engine::Sprite* button = createSpriteOrEmpty(this, image, position);
    button->setScale(mean);
    return button;
  };
  homeButton = add(kHomeImage, {kHudInset * fx, rowY});
  nextButton = add(kNextImage, {win.width - kHudInset, rowY});
  if (WhichLevel != 1) {
    const float x = -kHudInset * fx + kPreviousHomeWidths * homeButton->getContentSize().width;
    previousButton = add(kNextImage, {x, rowY});
    previousButton->setScaleX(-mean);
  }
  doneButton = add(kDoneImage, {kDoneParkingX + kDoneOffsetX * fx, rowY});
  const float hiddenDoneY = win.height - kHiddenDoneDrop + kHudInsetsDown * static_cast<float>(I5_Height);
  hiddenDoneButton_ = add(kDoneImage, {win.width - kHudInset, hiddenDoneY});
  hiddenDoneButton_->setVisible(false);
}

void SettingPanelNew::BuildPopup() {
  popupLayer = engine::Layer::create();
  popupLayer->setScale(0);
  addChild(popupLayer, kPopupZ);
  const float mean = ScreenFactorMean();
  auto add = [&](const PopupPiece& piece) {
    return createSpriteOrEmpty(popupLayer, piece.image, placed(piece), piece.z);
  };
  auto addButton = [&](const PopupPiece& piece) {
    engine::Sprite* button = add(piece);
    button->setScale(mean);
    return button;
  };
  popupBackground_ = add(kPopupBackground);
  popupBackground_->setOpacity(kPopupBackgroundOpacity);
  popupBoard_ = add(kPopupBoard);
  popupBoardTop_ = add(kPopupBoardTop);
  wellDoneSprite = add(kWellDone);
  popupHomeButton_ = addButton(kPopupHome);
  popupReplayButton_ = addButton(kPopupReplay);
  popupShareButton_ = addButton(kPopupShare);
  popupParticles_ = AddParticles(popupLayer, kPopupParticles.image, placed(kPopupParticles), kPopupParticles.z);
  if (popupParticles_) {
    popupParticles_->setScale(mean);
    popupParticles_->stopSystem();
  }
}

// ---- what the scenes call ----------------------------------------------------------------------

void SettingPanelNew::preloadNextTarget() { preloadTarget(nextSceneOf(WhichLevel)); }

void SettingPanelNew::levelScaleInOut() {
  preloadNextTarget();  // the likely next step: decoded while next pulses
  const float mean = ScreenFactorMean();
  nextButton->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::ScaleTo::create(kPulseSeconds, kPulsePeak * mean), engine::ScaleTo::create(kPulseSeconds, mean))));
}

void SettingPanelNew::hideUI() {
  for (engine::Sprite* button : {homeButton, doneButton, nextButton, previousButton})
    if (button) button->setVisible(false);
}

void SettingPanelNew::showUI() {
  for (engine::Sprite* button : {homeButton, doneButton, nextButton, previousButton})
    if (button) button->setVisible(true);
}

void SettingPanelNew::MarkTryAgain(const std::string& caption) {
  wellDoneSprite->setTexture(caption);
  wellDoneSprite->setTag(kBusyTag);
}

bool SettingPanelNew::isPopupOpen() const { return popupLayer && popupLayer->getScaleX() >= 1; }

void SettingPanelNew::call_WellDone_Popup() {
  engine::AudioPlayer::instance().stopAllEffects();
  if (engine::Node* scene = getParent()) scene->unscheduleAllCallbacks();
  // From now on the panel keeps the touches it claims from the scene: every one while the popup
  // grows, none once it is open (the scenes' gate takes over).
  getTouchListener()->setSwallowTouches(true);
  hideUI();
  if (popupParticles_) popupParticles_->resetSystem();
  popupLayer->runAction(
      engine::Sequence::create(engine::ScaleTo::create(kPopupOpenSeconds, 1), engine::CallFunc::create([this] {
                                 PlayEffect(wellDoneSprite->getTag() == kBusyTag ? kTryAgainVoice : kWellDoneVoice);
                               })));
}

// ---- taps --------------------------------------------------------------------------------------

bool SettingPanelNew::onTouchesBegan(engine::Touch* touch, engine::Event* /*event*/) {
  if (isPopupOpen()) {
    if (engine::Sprite* button = PopupButtonAt(popupLayer->convertToNodeSpace(touch->getLocation())))
      PopupTapped(button);
    return false;
  }
  if (engine::Sprite* button = HudButtonAt(touchPoint())) HudTapped(button);
  return true;
}

engine::Sprite* SettingPanelNew::HudButtonAt(Vec2 point) const {
  // One tap acts on one button: where two boxes meet (a scene has moved one) the first wins.
  for (engine::Sprite* button : {homeButton, doneButton, hiddenDoneButton_, previousButton, nextButton})
    if (hits(button, point)) return button;
  return nullptr;
}

engine::Sprite* SettingPanelNew::PopupButtonAt(Vec2 point) const {
  for (engine::Sprite* button : {popupHomeButton_, popupReplayButton_, popupShareButton_})
    if (hits(button, point)) return button;
  return nullptr;
}

void SettingPanelNew::HudTapped(engine::Sprite* button) {
  if (button == homeButton) {
    SwitchListenersOff();
    StopSceneForLeaving();
    TapButtonSound();
    button->setTag(kBusyTag);
    Bounce(button);
    preloadTarget("LevelScreen");
    scheduleOnce([this](float) { navigateToLevel(); }, kHomeDelay, "navigateToLevel");
  } else if (button == doneButton) {
    TapButtonSound();
    button->setTag(kBusyTag);
    Bounce(button, [this] { call_WellDone_Popup(); });
  } else if (button == hiddenDoneButton_) {
    TapButtonSound();
    button->setTag(kBusyTag);
    Bounce(button);
  } else if (button == previousButton) {
    SwitchListenersOff();
    TapButtonSound();
    // The bounce keeps the mirror.
    const float fx = ScreenFactorX();
    button->runAction(engine::Sequence::create(engine::ScaleTo::create(kBounceSeconds, -kBouncePeak * fx, kBouncePeak),
                                               engine::ScaleTo::create(kBounceSeconds, -fx, 1),
                                               engine::CallFunc::create([this] { replase_View_prev(); })));
    preloadTarget(previousSceneOf(WhichLevel));
  } else if (button == nextButton) {
    SwitchListenersOff();
    TapButtonSound();
    button->setTag(kBusyTag);
    Bounce(button, [this] { replase_View(); });
    preloadTarget(nextSceneOf(WhichLevel));
  }
}

void SettingPanelNew::PopupTapped(engine::Sprite* button) {
  if (button == popupShareButton_) {
    ShareClicked();
    return;
  }
  // Home or replay: the first tapped wins, since the scene stops for leaving at once (the panel
  // with it, listeners and all).
  StopSceneForLeaving();
  TapButtonSound();
  button->setTag(kBusyTag);
  Bounce(button);
  if (button == popupHomeButton_) {
    preloadTarget("LevelScreen");
    scheduleOnce([this](float) { navigateToLevel(); }, kPopupButtonDelay, "navigate");
  } else {
    const FashionRoute* route = findRoute(WhichLevel);
    preloadTarget(route ? firstSceneOf(route->level) : nullptr);
    scheduleOnce([this](float) { replayClicked(); }, kPopupButtonDelay, "navigate");
  }
}

void SettingPanelNew::Bounce(engine::Sprite* button, const std::function<void()>& then) {
  const float mean = ScreenFactorMean();
  engine::FiniteTimeAction* after = then ? engine::CallFunc::create(then) : nullptr;
  button->runAction(engine::Sequence::create(engine::ScaleTo::create(kBounceSeconds, kBouncePeak * mean),
                                             engine::ScaleTo::create(kBounceSeconds, mean), after));
}

void SettingPanelNew::SwitchListenersOff() {
  if (engine::TouchListener* touches = getTouchListener()) touches->setEnabled(false);
  if (engine::KeyListener* keys = getKeyListener()) keys->setEnabled(false);
}

// ---- stopping and leaving ----------------------------------------------------------------------

void SettingPanelNew::StopSceneForLeaving() {
  if (FashionScene* scene = FindFashionScene(getParent())) {
    scene->StopForLeaving();
    return;
  }
  StopSceneInPlace();
  StartLeaving();
}

void SettingPanelNew::StopSceneInPlace() {
  if (engine::Node* scene = getParent()) {
    scene->unscheduleAllCallbacks();
    scene->stopAllActions();
  }
  engine::AudioPlayer::instance().stopAllEffects();
}

bool SettingPanelNew::Leave(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds, bool stopping) {
  if (FashionScene* scene = FindFashionScene(getParent()))
    return stopping ? scene->LeaveSceneTo(next, fade, seconds) : scene->ChangeSceneTo(next, fade, seconds);
  return stopping ? LeaveTo(next, fade, seconds) : ChangeSceneOnce(next, fade, seconds);
}

void SettingPanelNew::ResetForNavigation(bool stopOwnTimers) {
  auto& audio = engine::AudioPlayer::instance();
  audio.stopAllEffects();
  if (stopOwnTimers) unscheduleAllCallbacks();
  // The scene's actions run on until the round-fade has replaced it.
  if (engine::Node* scene = getParent()) scene->unscheduleAllCallbacks();
  audio.playBackgroundMusic(kLevelMusic, true);
  audio.setBackgroundMusicVolume(kMusicVolume);
  if (music == 0) audio.setBackgroundMusicVolume(0);
  engine::TextureCache::instance().removeAllTextures();
}

void SettingPanelNew::navigateToLevel() {
  demoClass::ShowFullScreenAd();
  // `Introductionlevel` still holds the level: the selection opens on its page.
  Leave(sceneNamed("LevelScreen"), SceneFade::Fade, kLevelSelectionFade, true);
}

void SettingPanelNew::replayClicked() {
  const FashionRoute* route = findRoute(WhichLevel);
  if (!route) return;
  Leave(sceneNamed(firstSceneOf(route->level)), SceneFade::RoundFade, kRoundFadeSeconds, true);
}

void SettingPanelNew::replase_View() {
  ResetForNavigation(true);
  if (WhichLevel == 0) {
    Leave(sceneNamed(firstSceneOf(kLevelWithoutLine)), SceneFade::RoundFade, kRoundFadeSeconds, false);
    return;
  }
  const FashionRoute* route = findRoute(WhichLevel);
  if (!route || route->next == 0) return;
  // The introduction reads the level it introduces while it is built.
  Introductionlevel = route->next;
  Leave(sceneNamed("IntroductionScreen"), SceneFade::RoundFade, kRoundFadeSeconds, false);
}

void SettingPanelNew::replase_View_prev() {
  ResetForNavigation(false);
  const FashionRoute* route = findRoute(WhichLevel);
  const char* scene = previousSceneOf(WhichLevel);
  // A scene not built yet: no scene change, `Introductionlevel` left as it is, and the HUD answers
  // again (else nothing would lead out of the level).
  if (!scene || !findSceneFactory(scene)) {
    if (engine::TouchListener* touches = getTouchListener()) touches->setEnabled(true);
    return;
  }
  Introductionlevel = route->previous;
  Leave(sceneNamed(scene), SceneFade::RoundFade, kRoundFadeSeconds, false);
}

std::vector<const char*> SettingPanelNew::SceneTargets() {
  std::vector<const char*> names = {"LevelScreen", "IntroductionScreen", firstSceneOf(kLevelWithoutLine)};
  for (const FashionRoute& route : kRoutes) {
    names.push_back(firstSceneOf(route.level));
    if (route.previous != 0) names.push_back(firstSceneOf(route.previous));
  }
  return names;
}

// ---- share -------------------------------------------------------------------------------------

void SettingPanelNew::ShareClicked() {
  StopSceneInPlace();
  TapButtonSound();
  engine::Director::instance().getEventDispatcher().setEnabled(false);
  popupShareButton_->setTag(kBusyTag);
  const float mean = ScreenFactorMean();
  popupShareButton_->runAction(engine::Sequence::create(
      engine::ScaleTo::create(kBounceSeconds, kBouncePeak * mean), engine::ScaleTo::create(kBounceSeconds, mean),
      engine::DelayTime::create(kShareBusySeconds), TagChange::create(kShareFreeTag),
      engine::CallFunc::create([] { engine::Director::instance().getEventDispatcher().setEnabled(true); })));
  // A picture that was not written (logged by the engine) is not offered for sharing.
  if (SaveSceneCapture()) demoClass::Open_Share_Sheet();
}

bool SettingPanelNew::SaveSceneCapture() {
  engine::Node* scene = getParent();
  if (!scene) return false;
  // The scene as the player sees it, without the panel and its popup.
  setVisible(false);
  const bool saved = SaveCapture(scene, kShareFile);
  setVisible(true);
  hideUI();
  return saved;
}
