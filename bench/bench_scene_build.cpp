// Building a scene, outside its drawing: what the frame that opens a scene spends before it draws.
// One iteration builds a scene of the class named, runs its first frame (it enters, its first
// actions and timers start) and tears the previous one down, as a scene change does, with no
// canvas attached. Its pictures are in the texture cache already (decoded ahead, as the game
// arranges), so what is measured is the rest: nodes, skeletons read and posed, particle files,
// labels laid out, sounds, the cache's look-ups. Goal: a few milliseconds at most, well inside
// a 16.7 ms frame together with its drawing.
#include <benchmark/benchmark.h>

#include "app/AppEntry.h"
#include "engine/core/Log.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "state/Globals.h"
#include "toolkit/SceneRegistry.h"

namespace {

// Heavy scenes of every job: the introduction (its text laid out), the level selection, and the
// job scenes whose opening frames are the longest.
constexpr const char* kScenes[] = {
    "IntroductionScreen",
    "LevelScreen",
    "Wakeup",
    "Phase19_GymView",
    "Swimming_PhotoShoot",
    "Phase11_PhotoShoot",
    "Phase16_ShootingItems",
    "Phase17_AwardView",
    "Phase13_bedroomCleaning",
    "BathView",
    "Ph12_Cat_Saving",
    "ph9_buildingView",
};

engine::testing::HarnessOptions Options() {
  engine::testing::HarnessOptions options;
  options.assetsDir = TEST_ASSETS_DIR;
  options.keepRecords = false;
  return options;
}

// The game launched (its scene table installed, the launch's globals set), then left on a plain
// scene so that the scene measured is built from a quiet start.
struct Game {
  engine::testing::Harness harness{Options()};
  Game() {
    engine::LogRecorder::setStderrPriority(engine::LogPriority::Error);  // the pack has no sounds
    harness.launch(careerApplication());
    harness.step();
    Introductionlevel = 17;
  }
};

// Builds the scene, enters it (its first frame) and replaces the one before.
bool BuildAndEnter(const char* name) {
  engine::Scene* scene = createSceneNamed(name);
  if (!scene) return false;
  engine::Director::instance().replaceScene(scene);
  engine::Director::instance().mainLoop();
  return true;
}

void BM_BuildScene(benchmark::State& state) {
  Game game;
  const char* name = kScenes[state.range(0)];
  state.SetLabel(name);
  if (!BuildAndEnter(name)) {  // its pictures decoded once, here
    state.SkipWithError("the scene could not be built (is the asset pack generated?)");
    return;
  }
  for (auto _ : state) BuildAndEnter(name);
}
BENCHMARK(BM_BuildScene)->DenseRange(0, std::size(kScenes) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
