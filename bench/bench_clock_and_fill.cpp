// The restaurant levels played against the clock, logic only (no drawing).
//
// Dress selection: one iteration is a whole level, built and played to its popup: 90 s of game
// time at 60 frames a second (about 5400 frames), the rack recycling hundreds of dresses and
// belts, a player catching every wanted dress as it passes (the bar full, the star ladder tried
// every frame), the end and the result popup. Goal: a whole run well under a second, that is a
// frame's logic far under its 16.7 ms.
#include <benchmark/benchmark.h>

#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "jobs/restaurant/Phase8_DressSelection.h"
#include "state/Globals.h"

namespace {

template <class L>
L* layerOf(engine::Scene* scene) {
  for (engine::Node* child : scene->getChildren())
    if (auto* layer = dynamic_cast<L*>(child)) return layer;
  return nullptr;
}

void layOutAsLaunched() {
  ResetGameGlobals();
  isIphone5 = true;
  I5_Height = 44;
  I5_Width = 44;
}

void BM_DressSelectionWholeRun(benchmark::State& state) {
  engine::testing::HarnessOptions options;
  options.assetsDir = TEST_ASSETS_DIR;
  options.keepRecords = false;
  engine::testing::Harness harness(options);
  layOutAsLaunched();
  int frames = 0, catches = 0;
  for (auto _ : state) {
    engine::Scene* scene = Phase8_DressSelection::createScene();
    if (!scene) {
      state.SkipWithError("the level could not be built (is the asset pack generated?)");
      return;
    }
    engine::Director::instance().replaceScene(scene);
    harness.step();
    auto* level = layerOf<Phase8_DressSelection>(scene);
    if (!level) {
      state.SkipWithError("no dress selection layer in the scene");
      return;
    }
    while (!level->hud()->hasResult()) {
      engine::Sprite* pick = nullptr;
      for (engine::Sprite* dress : level->GetDresses())
        if (dress->isVisible() && Phase8_DressSelection::IsWanted(dress) && dress->getPositionY() > 300 &&
            dress->getPositionY() < 700)
          pick = dress;
      if (pick && level->ClockRunning()) {
        harness.tap(level->convertToWorldSpace(pick->getPosition()));
        frames += 2;
      } else {
        harness.step();
        ++frames;
      }
    }
    catches += level->GetCaught();
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["catches"] = benchmark::Counter(catches, benchmark::Counter::kAvgIterations);
  state.counters["frame_us"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DressSelectionWholeRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
