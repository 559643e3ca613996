#pragma once
// The shared fixture of the game's tests (frame and jobs alike): the harness with the asset pack,
// the game state put back as at load, the values the launch leaves, stand-in scenes for the
// classes that are not built, journal queries and taps on nodes.
//
//   class BathViewTest : public GameTest {};            // the launched game, splash running
//   TEST_F(BathViewTest, ...) {
//     auto* bath = open<BathView>(BathView::createScene());
//     ASSERT_TRUE(h().tapImage("Soap.png"));
//     EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
//   }
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApplication.h"
#include "app/SceneTable.h"
#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "engine/testing/Harness.h"
#include "state/Globals.h"
#include "toolkit/SceneRegistry.h"

// ---- the harness and the game state ---------------------------------------------------------

// The harness with the generated asset pack on the search path.
inline engine::testing::HarnessOptions packOptions(engine::Size frame = {768, 1024}) {
  engine::testing::HarnessOptions o;
  o.assetsDir = TEST_ASSETS_DIR;
  o.frameSize = frame;
  return o;
}

// Every global back to its load-time value, no stand-in, the game's own scene table.
inline void resetGameState() {
  ResetGameGlobals();
  clearRegisteredSceneFactories();
  InstallGameScenes();
}

// What the launch leaves in the screen globals (every device is laid out as the tall phone), for
// tests that run a scene without launching the game.
inline void setLaunchValues() {
  isIphone5 = true;
  I5_Height = 44;
  I5_Width = 44;
  BtnScaleY = 0.8f;
}

// ---- stand-in scenes ------------------------------------------------------------------------

// A plain layer that answers to a scene class's name, so the scene log, the harness and the
// panels see it as the real one. Every one made is remembered with the `Introductionlevel` it saw
// when it was built.
class StandInLayer : public engine::Layer {
 public:
  static StandInLayer* create(const std::string& name) { return engine::createObject<StandInLayer>(name); }
  bool init(const std::string& name) {
    if (!Layer::init()) return false;
    name_ = name;
    created().push_back({name, Introductionlevel});
    return true;
  }
  std::string className() const override { return name_; }
  static std::vector<std::pair<std::string, int>>& created() {
    static std::vector<std::pair<std::string, int>> log;
    return log;
  }

 private:
  std::string name_;
};

// A new scene holding `layer`.
inline engine::Scene* sceneWith(engine::Layer* layer) {
  engine::Scene* scene = engine::Scene::create();
  if (!scene || !layer) return nullptr;
  scene->addChild(layer);
  return scene;
}

// Every job scene class the frame opens by name: the router's levels and the settings panel's
// targets. The scene-table test holds these against the routes and the built scenes.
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

namespace game_test_detail {
// Factories are plain function pointers: each slot of names has its own.
inline std::array<std::string, 48>& standInSlots() {
  static std::array<std::string, 48> slots;
  return slots;
}
template <std::size_t I>
engine::Scene* standInSlotScene() {
  return sceneWith(StandInLayer::create(standInSlots()[I]));
}
template <std::size_t... I>
constexpr std::array<SceneFactory, sizeof...(I)> slotFactories(std::index_sequence<I...>) {
  return {&standInSlotScene<I>...};
}
}  // namespace game_test_detail

// Puts a stand-in (a StandInLayer of that name) in front of the class `name`, built or not.
inline void standInFor(const std::string& name) {
  auto& slots = game_test_detail::standInSlots();
  static constexpr auto kFactories = game_test_detail::slotFactories(std::make_index_sequence<48>{});
  auto it = std::find(slots.begin(), slots.end(), name);
  if (it == slots.end()) it = std::find(slots.begin(), slots.end(), std::string());
  if (it == slots.end()) {
    ADD_FAILURE() << "no stand-in slot left for " << name;
    return;
  }
  *it = name;
  registerSceneFactory(name, kFactories[static_cast<std::size_t>(it - slots.begin())]);
}

// Stands in for every job scene of kJobSceneNames that the build does not have yet, so the frame
// can be driven into any level; a built scene is left to play itself.
inline void standInForUnbuiltScenes() {
  for (const char* name : kJobSceneNames)
    if (!isSceneBuilt(name)) standInFor(name);
}

// Installs `table` in place of the game's for as long as it lives (a build without some scene,
// whatever the real build has).
class SceneTableScope {
 public:
  explicit SceneTableScope(SceneList table) { InstallSceneTable(std::move(table)); }
  ~SceneTableScope() { InstallGameScenes(); }
  SceneTableScope(const SceneTableScope&) = delete;
  SceneTableScope& operator=(const SceneTableScope&) = delete;
};

// ---- journal queries ------------------------------------------------------------------------

// Times (game seconds) of the Java calls of `method`, in order.
inline std::vector<double> javaCalls(const std::string& method) {
  std::vector<double> at;
  for (const auto& e : engine::Journal::entries())
    if (e.kind == "java" && e.fields.value("method", "") == method) at.push_back(e.t);
  return at;
}

// The class names of the scenes that became the running scene, in order.
inline std::vector<std::string> scenesEntered() {
  std::vector<std::string> names;
  for (const auto& e : engine::Journal::entries())
    if (e.kind == "scene") names.push_back(e.fields.value("name", ""));
  return names;
}

// The background music files started, in order.
inline std::vector<std::string> musicPlayed() {
  std::vector<std::string> files;
  for (const auto& e : engine::Journal::entries())
    if (e.kind == "music" && e.fields.value("op", "") == "play") files.push_back(e.fields.value("file", ""));
  return files;
}

// The effect records of one file, in start order.
inline std::vector<engine::EffectRecord> effectsOf(const std::string& file) {
  std::vector<engine::EffectRecord> out;
  for (const auto& r : engine::AudioPlayer::instance().effectRecords())
    if (r.file == file) out.push_back(r);
  return out;
}

// How many times the effect `file` was started.
inline int timesPlayed(const std::string& file) { return static_cast<int>(effectsOf(file).size()); }
// How many effects whose file name starts with `prefix` were started ("Appr" for "Appr1.mp3" to
// "Appr7.mp3").
inline int timesPlayedStartingWith(const std::string& prefix) {
  int n = 0;
  for (const auto& r : engine::AudioPlayer::instance().effectRecords())
    if (r.file.rfind(prefix, 0) == 0) ++n;
  return n;
}

// Whether the log has a line of exactly this tag and text.
inline bool logged(const std::string& tag, const std::string& text) {
  for (const auto& line : engine::LogRecorder::lines())
    if (line.tag == tag && line.text == text) return true;
  return false;
}

// The first child of `parent` that is an L (a child layer a hub has added), or null.
template <class L>
L* childOfClass(const engine::Node* parent) {
  for (engine::Node* child : parent->getChildren())
    if (auto* found = dynamic_cast<L*>(child)) return found;
  return nullptr;
}

// ---- taps -----------------------------------------------------------------------------------

// Taps the point where `node`'s position lies on the window (by image: Harness::tapImage).
inline void tapNode(engine::testing::Harness& h, const engine::Node* node) {
  const engine::Node* parent = node->getParent();
  h.tap(parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition());
}

// A finger on the points of a layer's own space (its squash for the tall phone and its place
// applied, as the scene's positions are given): every phase is followed by one frame.
class LayerFinger {
 public:
  LayerFinger(engine::testing::Harness& h, const engine::Node* layer) : h_(h), layer_(layer) {}
  engine::Vec2 at(engine::Vec2 p) const { return layer_->convertToWorldSpace(p); }
  void down(engine::Vec2 p) {
    h_.touchDown(at(p));
    h_.step();
  }
  void move(engine::Vec2 p) {
    h_.touchMove(at(p));
    h_.step();
  }
  void up(engine::Vec2 p) {
    h_.touchUp(at(p));
    h_.step();
  }
  void tap(engine::Vec2 p) { h_.tap(at(p)); }

 private:
  engine::testing::Harness& h_;
  const engine::Node* layer_;
};

// ---- the fixture ----------------------------------------------------------------------------

// The game launched in the harness (the splash running), every global fresh and a stand-in for
// every job scene not built yet. Override launchesGame() to run scenes without the launch (then
// setLaunchValues() gives the screen globals the launch would have set).
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    StandInLayer::created().clear();
    harness = std::make_unique<engine::testing::Harness>(options());
    if (launchesGame()) harness->launch(app);
    standInForUnbuiltScenes();
  }
  void TearDown() override {
    harness.reset();
    clearRegisteredSceneFactories();
  }
  virtual engine::testing::HarnessOptions options() { return packOptions(); }
  virtual bool launchesGame() { return true; }

  // Replaces the running scene with `scene` at once and returns its layer, of class L.
  template <class L>
  L* open(engine::Scene* scene) {
    if (!scene) return nullptr;
    builtAt = harness->now();
    engine::Director::instance().replaceScene(scene);
    harness->step();
    return runningLayer<L>();
  }
  // The running scene's layer, if it is an L.
  template <class L>
  L* runningLayer() const {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return nullptr;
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

  GameApplication app;
  std::unique_ptr<engine::testing::Harness> harness;
  double builtAt = 0;
};
