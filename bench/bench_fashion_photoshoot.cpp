// Level 26's photo shoot in full swing: the twenty twinkles and twenty pose sparkles fading, the
// lights swinging and their beams pulsing, the seventeen press flashes popping on their own
// rhythms, the five pose skeletons (the shown one cycling its chain) and the sets switched as a
// child would. One iteration of the first is the scene's logic for one frame; of the second, a
// whole frame with the picture drawn in software. Goal: logic well under 1 ms, the whole frame
// under 10 ms.
#include <benchmark/benchmark.h>

#include "engine/graphics/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "jobs/fashion_model/Phase11_PhotoShoot.h"
#include "state/Globals.h"

namespace {

// The shoot, running for a few seconds on set `set` (its flashes and lights shown).
Phase11_PhotoShoot* RunShoot(engine::testing::Harness& harness, engine::Scene*& scene, int set) {
  ResetGameGlobals();
  isIphone5 = true;  // laid out as after the launch
  I5_Height = I5_Width = 44;
  scene = Phase11_PhotoShoot::createScene();
  if (!scene) return nullptr;
  engine::Director::instance().runWithScene(scene);
  harness.step();
  Phase11_PhotoShoot* shoot = nullptr;
  for (engine::Node* child : scene->getChildren())
    if ((shoot = dynamic_cast<Phase11_PhotoShoot*>(child))) break;
  if (!shoot) return nullptr;
  shoot->currentBackground = set;
  shoot->bgChange();
  harness.advance(4);
  return shoot;
}

engine::testing::HarnessOptions Options() {
  engine::testing::HarnessOptions options;
  options.assetsDir = TEST_ASSETS_DIR;
  options.keepRecords = false;
  return options;
}

void BM_PhotoShootLogicOfAFrame(benchmark::State& state) {
  engine::testing::Harness harness(Options());
  engine::Scene* scene = nullptr;
  if (!RunShoot(harness, scene, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the shoot could not be built (is the asset pack generated?)");
    return;
  }
  for (auto _ : state) harness.step();
}
BENCHMARK(BM_PhotoShootLogicOfAFrame)->Arg(4)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_PhotoShootWholeFrame(benchmark::State& state) {
  engine::testing::Harness harness(Options());
  engine::Scene* scene = nullptr;
  if (!RunShoot(harness, scene, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the shoot could not be built (is the asset pack generated?)");
    return;
  }
  engine::Canvas canvas(768, 1024);
  for (auto _ : state) {
    harness.step();
    renderScene(scene, canvas);
    benchmark::DoNotOptimize(canvas.data());
  }
}
BENCHMARK(BM_PhotoShootWholeFrame)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
