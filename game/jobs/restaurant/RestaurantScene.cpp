/*
 * Holds the table that ties each restaurant level to its globals and layout, and builds the frame
 * that surrounds a level's own nodes. InitFrame looks up the level's line first and keeps it, and
 * FinishFrame takes its scaling from the same line, so InitFrame has to succeed before a scene
 * adds its nodes. The popup, fade and leaving helpers work on the HUD made there and pass over it
 * when there is none.
 */
#include "jobs/restaurant/RestaurantScene.h"

#include "bridge/GoogleAnalytics.h"
#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "state/Globals.h"

namespace {

// Levels 6 and 9 keep their particle layer above the HUD (102, 101); level 6 alone reports a
// screen view, and is laid out a little taller on the tall phone with its HUD 20 lower.
constexpr RestaurantLevel kRestaurantLevels[] = {
    {6, 1, 1, 102, 100, "Pobbleweir : Phase1_GetReady", 0.85f, 1.23f, 20},
    {7, 2, 2, 100, 100, nullptr, 0.8f, 1.26f, 0},
    {8, 3, 8, 100, 100, nullptr, 0.8f, 1.26f, 0},
    {9, 4, 5, 101, 100, nullptr, 0.8f, 1.26f, 0},
    {10, 5, 3, 100, 100, nullptr, 0.8f, 1.26f, 0},
};

}  // namespace

const RestaurantLevel* FindRestaurantLevel(int level) {
  for (const RestaurantLevel& line : kRestaurantLevels)
    if (line.level == level) return &line;
  return nullptr;
}

// The draw is divided by 2^32 in double, since a float cannot hold every 32-bit value: a draw of 0
// gives 6 s and 2147483648 gives 7 s.
float RestaurantIdleInterval() {
  constexpr double kLeast = 6, kSpread = 2;
  return static_cast<float>(kLeast + kSpread * static_cast<double>(engine::random32()) / 4294967296.0);
}

// View and phase are different numbers: view 3 gives level 8, whose phase is 8, while view 4 gives
// level 9, whose phase is 5.
int RestaurantLevelOfView(int view) {
  for (const RestaurantLevel& line : kRestaurantLevels)
    if (line.waitressview == view) return line.level;
  return 0;
}

bool RestaurantScene::InitFrame(int level) {
  if (!SceneLayer::init()) return false;
  level_ = FindRestaurantLevel(level);
  if (!level_) {
    engine::logPrint(engine::LogPriority::Error, "RestaurantScene", "no restaurant level %d", level);
    return false;
  }
  waitressview = level_->waitressview;
  if (level_->screenView) GoogleAnalytics::sendScreen(level_->screenView);
  HidePromotions();
  WhichPhase = level_->phase;

  // A restaurant level does not play without its bursts: the level's scene is not made.
  particles_ = AddParticleLayer(level_->particleZ);
  if (!particles_) return false;
  // The HUD reads `waitressview` and `WhichPhase` while it is built.
  hud_ = HUDProgressLayer::create();
  if (!hud_) return false;
  addChild(hud_, level_->hudZ);
  return true;
}

void RestaurantScene::FinishFrame(std::initializer_list<engine::Node*> backgrounds) {
  // The stretch offsets the layer's squash for a background directly under the layer: 0.8 * 1.26
  // is about 1.01, so it keeps its height while the other nodes are flattened.
  if (isIphone5 && level_) {
    setScaleY(level_->layerScaleY);
    for (engine::Node* background : backgrounds)
      if (background) background->setScaleY(level_->backgroundScaleY);
    // The drop is taken from the current height, so running this twice would lower level 6's HUD
    // by 40.
    if (hud_) hud_->setPositionY(hud_->getPositionY() - level_->hudDropY);
  }
  SetUpSceneInput(kKeyBackDelay);
}

void RestaurantScene::MarkPopupOpen() {
  constexpr uint8_t kLatched = 254;
  popupopen = true;
  if (hud_) hud_->GetLevelButton()->setOpacity(kLatched);
}

void RestaurantScene::FadeLevelButtonIn() {
  constexpr float kFadeSeconds = 0.5f;
  if (hud_) hud_->GetLevelButton()->runAction(engine::FadeIn::create(kFadeSeconds));
}

void RestaurantScene::DisableTouchFor(float seconds) {
  Touch_Disable();
  scheduleOnce(&RestaurantScene::Touch_Enable, seconds);
}

bool RestaurantScene::StartLeavingLevel() {
  if (!StartLeaving()) return false;
  if (hud_) hud_->StopForLeaving();
  return true;
}

bool RestaurantScene::LeaveLevelTo(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds) {
  // The result is ignored because the caller may have started leaving already, and the change of
  // scene must still go ahead.
  StartLeavingLevel();
  return LeaveTo(next, fade, seconds);
}

RestaurantScene* FindRestaurantScene(engine::Node* node) {
  for (; node; node = node->getParent())
    if (auto* scene = dynamic_cast<RestaurantScene*>(node)) return scene;
  return nullptr;
}
