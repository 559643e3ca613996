#pragma once
// The frame screens under test: the game launched in the harness, with stand-ins registered for
// the job scenes that are not part of the build yet (the game itself never registers any).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApplication.h"
#include "app/Globals.h"
#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Transition.h"
#include "engine/testing/Harness.h"
#include "screens/LevelRoutes.h"

// A plain layer that answers to a job scene's class name, so the scene log and the harness
// name it like the real one.
class StandInLayer : public engine::Layer {
 public:
  bool init(std::string name) {
    if (!Layer::init()) return false;
    name_ = std::move(name);
    return true;
  }
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

// Every scene class the router and the settings panel open.
inline constexpr std::array kJobSceneNames = {
    "BathView",
    "Dressup_View",
    "FeedView_Selection",
    "SleepView",
    "Paintselection",
    "Phase1_GetReady",
    "Phase2_FindObject",
    "Phase8_DressSelection",
    "Phase5_Eating",
    "Phase3_PlateCollect",
    "Ph6_RockOnRoad",
    "Ph5_WoodOnRoad",
    "ph9_buildingView",
    "Ph12_Cat_Saving",
    "Ph12_Kite_Saving",
    "ph8_truckView",
    "LevelScreen_New",
    "ph3_wash_view",
    "Ph10_TruckRepairing",
    "Wakeup",
    "Phase13_bedroomCleaning",
    "Phase19_GymView",
    "Phase2_BreakFast",
    "Swimming_PhotoShoot",
    "Phase20_JushView",
    "Phase3",
    "Phase12_FindDairy",
    "Phase16_ShootingItems",
    "Phase11_PhotoShoot",
    "Phase17_AwardView",
};

template <std::size_t I>
engine::Scene* standInScene() {
  engine::Scene* scene = engine::Scene::create();
  auto* layer = engine::createObject<StandInLayer>(std::string(kJobSceneNames[I]));
  if (!scene || !layer) return nullptr;
  scene->addChild(layer);
  return scene;
}

template <std::size_t... I>
void registerStandIns(std::index_sequence<I...>) {
  ((isSceneBuilt(kJobSceneNames[I]) ? void() : registerSceneFactory(kJobSceneNames[I], &standInScene<I>)), ...);
}

inline void registerStandInsForUnbuiltScenes() { registerStandIns(std::make_index_sequence<kJobSceneNames.size()>{}); }

inline engine::testing::HarnessOptions frameOptions() {
  engine::testing::HarnessOptions o;
  o.assetsDir = TEST_ASSETS_DIR;
  return o;
}

// The launched game with one of the frame screens running in place of the splash.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameGlobals();
    harness = std::make_unique<engine::testing::Harness>(options());
    harness->launch(app);
    registerStandInsForUnbuiltScenes();
  }
  void TearDown() override {
    harness.reset();
    clearRegisteredSceneFactories();
  }
  virtual engine::testing::HarnessOptions options() { return frameOptions(); }

  // Replaces the running scene with `scene` at once and returns its layer, of class L.
  template <class L>
  L* open(engine::Scene* scene) {
    if (!scene) return nullptr;
    builtAt = harness->now();
    engine::Director::instance().replaceScene(scene);
    harness->step();
    for (engine::Node* child : scene->getChildren())
      if (auto* layer = dynamic_cast<L*>(child)) return layer;
    return nullptr;
  }

  engine::testing::Harness& h() { return *harness; }
  engine::TransitionScene* transition() const { return engine::Director::instance().getTransition(); }
  std::string transitionName() const { return transition() ? transition()->className() : std::string(); }
  bool inputOn() const { return engine::Director::instance().getEventDispatcher().isEnabled(); }

  // Steps frame by frame until the running layer is no longer `name` or `limit` seconds pass;
  // returns the time of the change (or -1).
  double runUntilLeft(const std::string& name, double limit) {
    double end = h().now() + limit;
    while (h().now() < end) {
      h().step();
      if (h().runningLayerName() != name) return h().now();
    }
    return -1;
  }

  // The effect records of one file, in start order.
  static std::vector<engine::EffectRecord> effectsOf(const std::string& file) {
    std::vector<engine::EffectRecord> out;
    for (const auto& r : engine::AudioPlayer::instance().effectRecords())
      if (r.file == file) out.push_back(r);
    return out;
  }

  GameApplication app;
  std::unique_ptr<engine::testing::Harness> harness;
  double builtAt = 0;
};
