#include "jobs/fire_workshop/LevelScreen_New.h"

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Menu.h"
#include "screens/LevelScreen.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/ScenePreload.h"
#include "toolkit/SceneRegistry.h"

namespace {

using engine::Vec2;

constexpr const char* kScreenView = "Wyndalore : LevelScreen_New";
constexpr const char* kMusic = "LEVEL SCREEN .mp3";
constexpr Vec2 kStageCentre{384, 512};
// On the tall phone the layer is squashed to 0.8 and the road stretched back by this much.
constexpr float kBackgroundScaleY = 1.26f;
constexpr int kParticlesZ = 10000;
constexpr int kPopupZ = 1000;
constexpr float kPopupGrowth = 1.0f;

// How a button's scale is given: as it stands, or times the screen factor (per axis, or the mean).
enum class Scaled { kAsIs, kByFactor, kByMean };

// The popup's buttons, each alone in a menu at its point, added in this order so that the later
// menus take a touch first and the blocker swallows every touch no button above it takes. The
// home buttons stand `insets` times `I5_Height` above their y.
struct PopupButton {
  const char* image;
  Vec2 at;
  int insets;
  float scale;
  Scaled scaled;
  int tag;
};
constexpr PopupButton kPopupButtons[LevelScreen_New::kItems] = {
    {"SettingLevel.png", {60, 964}, 2, 1, Scaled::kAsIs, LevelScreen_New::kCoveredHomeTag},
    {"Transaprant_Image.png", {384, 512}, 0, 5, Scaled::kByFactor, engine::Node::kInvalidTag},
    {"level_screen_Back_pop_Up.png", {516, 490}, 0, 1, Scaled::kByFactor, engine::Node::kInvalidTag},
    {"level_screen_Repairing.png", {574, 561}, 0, 1.2f, Scaled::kByFactor, LevelScreen_New::kRepairTag},
    {"level_screen_Washing.png", {255, 566}, 0, 1.2f, Scaled::kByFactor, LevelScreen_New::kWashTag},
    {"SettingLevel.png", {60, 964}, 2, 1, Scaled::kByMean, LevelScreen_New::kHomeTag},
};
constexpr std::size_t kCoveredHome = 0;

// A chosen job's button dips to 0.85 of the mean factor and comes back to the factor; its scene
// opens a second after the tap, through a short round-fade.
constexpr float kChoiceDip = 0.85f, kChoiceHalf = 0.5f;
constexpr float kBurstDelay = 0.1f;
constexpr float kOpenDelay = 1.0f;
constexpr float kOpenFade = 0.2f;
constexpr const char* kWashScene = "ph3_wash_view";
constexpr const char* kRepairScene = "Ph10_TruckRepairing";
// Home dips the same way, quicker, and leaves at once.
constexpr float kHomeHalf = 0.1f;
constexpr float kHomeFade = 1.0f;
constexpr float kBackKeyFade = 0.1f;
constexpr float kCoveredHomeFade = 0.1f;

// The dip and the way back of a tapped button.
engine::FiniteTimeAction* Dip(float half) {
  const float m = ScreenFactorMean();
  return engine::Sequence::create(engine::ScaleTo::create(half, kChoiceDip * m),
                                  engine::ScaleTo::create(half, ScreenFactorX(), ScreenFactorY()));
}

}  // namespace

bool LevelScreen_New::init() {
  if (!SceneLayer::init()) return false;
  ReportLevelScreen(kScreenView);
  engine::AudioPlayer::instance().stopAllEffects();
  engine::TextureCache::instance().removeAllTextures();
  unscheduleAllCallbacks();

  SetPanelCode(PanelCode::kTruckWash);

  particles_ = AddParticleLayer(kParticlesZ);
  stopAllActions();

  chooserBackground_ = createSpriteOrEmpty(this, "Ph5_Side_View_BG.jpg", ScreenPoint(kStageCentre));
  scheduleOnce(&LevelScreen_New::Start_Vocal, 0);
  SquashForTallPhone(chooserBackground_, kBackgroundScaleY);
  open_rep_wash_layer();

  SetUpSceneInput(1.0f);
  return true;
}

void LevelScreen_New::Start_Vocal(float /*dt*/) {
  demoClass::YubPromotion_ShowMoreButton();
  auto& audio = engine::AudioPlayer::instance();
  audio.stopBackgroundMusic();
  audio.playBackgroundMusic(kMusic, true);
}

void LevelScreen_New::open_rep_wash_layer() {
  chooserPopup_ = engine::Layer::create();
  addChild(chooserPopup_, kPopupZ);
  chooserPopup_->setScale(0);

  const float fx = ScreenFactorX(), fy = ScreenFactorY(), m = ScreenFactorMean();
  for (std::size_t k = 0; k < kItems; ++k) {
    const PopupButton& b = kPopupButtons[k];
    // The blocker and the panel call nothing back: a tap on them changes nothing, not even the
    // choice still waiting to open.
    engine::MenuItem::Callback touched = nullptr;
    if (b.tag != engine::Node::kInvalidTag) touched = [this](engine::Ref* sender) { button_touched(sender); };
    auto* button = engine::MenuItemImage::create(b.image, b.image, touched);
    if (!button) continue;
    button->setTag(b.tag);
    switch (b.scaled) {
      case Scaled::kAsIs:
        button->setScale(b.scale);
        break;
      case Scaled::kByFactor:
        button->setScale(b.scale * fx, b.scale * fy);
        break;
      case Scaled::kByMean:
        button->setScale(b.scale * m);
        break;
    }
    engine::Menu* menu = engine::Menu::create(button);
    menu->setPosition(ScreenPoint(b.at + Vec2(0, static_cast<float>(b.insets * I5_Height))));
    chooserPopup_->addChild(menu, 0);
    items_[k] = button;
  }
  chooserPopup_->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(kPopupGrowth, 1.0f)));
}

void LevelScreen_New::button_touched(engine::Ref* sender) {
  auto* button = dynamic_cast<engine::MenuItemImage*>(sender);
  if (!button) return;
  lastTag_ = button->getTag();
  switch (lastTag_) {
    case kRepairTag:
    case kWashTag:
      Touch_Enable();
      if (button->getNumberOfRunningActions() > 0) return;  // still bouncing from the last tap
      if (particles_) particles_->ResetParticle(false, button->getParent()->getPosition(), kBurstDelay);
      button->runAction(Dip(kChoiceHalf));
      // Scheduling it again restarts the wait: the last choice tapped opens, a second after it.
      scheduleOnce(&LevelScreen_New::open_level_training, kOpenDelay);
      PreloadNextScene(lastTag_ == kWashTag ? kWashScene : kRepairScene);  // decoded meanwhile
      return;
    case kHomeTag:
    case kCoveredHomeTag:
      LeaveHome(button);
      return;
    default:
      return;
  }
}

void LevelScreen_New::LeaveHome(engine::MenuItemImage* button) {
  if (!StartLeaving()) return;  // a choice still pending is cancelled with the other timers
  TapSound();
  button->runAction(Dip(kHomeHalf));
  LeaveTo(&LevelScreen::createScene, SceneFade::RoundFade, kHomeFade);
}

void LevelScreen_New::open_level_training(float /*dt*/) {
  engine::TextureCache::instance().removeAllTextures();
  demoClass::YubPromotion_HideMoreButton();
  const char* name = lastTag_ == kWashTag ? kWashScene : lastTag_ == kRepairTag ? kRepairScene : nullptr;
  if (!name) return;
  // A job scene that is not part of the build opens nothing, and the chooser plays on. The scene
  // is made once the chooser has stopped (its sounds with it), so it starts as it would anywhere.
  if (SceneFactory next = findSceneFactory(name)) LeaveTo(next, SceneFade::RoundFade, kOpenFade);
}

void LevelScreen_New::LevelScreenReplace() {
  if (!StartLeaving()) return;
  LeaveTo(&LevelScreen::createScene, SceneFade::Fade, kCoveredHomeFade);
}

bool LevelScreen_New::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // The home button and the blocker over the covered item take every touch on it first.
  engine::MenuItemImage* covered = items_[kCoveredHome];
  if (covered && covered->getParent()) {
    const Vec2 inMenu = covered->getParent()->convertToNodeSpace(convertToWorldSpace(touchPoint()));
    if (covered->getBoundingBox().containsPoint(inMenu)) LevelScreenReplace();
  }
  return true;
}

void LevelScreen_New::onKeyReleased(engine::KeyCode key, engine::Event* /*event*/) {
  if (key != engine::KeyCode::Back || !StartLeaving()) return;
  demoClass::ShowFullScreenAd();
  LeaveTo(&LevelScreen::createScene, SceneFade::RoundFade, kBackKeyFade);
}
