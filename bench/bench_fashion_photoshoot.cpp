// Level 26's photo shoot in full swing: the twenty twinkles and twenty pose sparkles fading, the
// lights swinging and their beams pulsing, the seventeen press flashes popping on their own
// rhythms, the five pose skeletons (the shown one cycling its chain) and the sets switched as a
// child would. One iteration of the first is the scene's logic for one frame; of the second, a
// whole frame with the picture drawn in software. Goal: logic well under 1 ms, the whole frame
// under 10 ms.
#include "SceneBench.h"
#include "jobs/fashion_model/Phase11_PhotoShoot.h"
#include "state/Globals.h"

namespace {

// The shoot, running for a few seconds on set `set` (its flashes and lights shown).
Phase11_PhotoShoot* RunShoot(engine::testing::Harness& harness, int set) {
  ResetGameGlobals();
  isIphone5 = true;  // laid out as after the launch
  I5_Height = I5_Width = 44;
  engine::Scene* scene = Phase11_PhotoShoot::createScene();
  if (!scene) return nullptr;
  engine::Director::instance().runWithScene(scene);
  harness.step();
  Phase11_PhotoShoot* shoot = bench::layerOf<Phase11_PhotoShoot>(scene);
  if (!shoot) return nullptr;
  shoot->currentBackground = set;
  shoot->bgChange();
  harness.advance(4);
  return shoot;
}

void BM_PhotoShootLogicOfAFrame(benchmark::State& state) {
  engine::testing::Harness harness(bench::packOptions(false));
  if (!RunShoot(harness, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the shoot could not be built (is the asset pack generated?)");
    return;
  }
  for (auto _ : state) harness.step();
}
BENCHMARK(BM_PhotoShootLogicOfAFrame)->Arg(4)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_PhotoShootWholeFrame(benchmark::State& state) {
  engine::testing::Harness harness(bench::packOptions(false));
  if (!RunShoot(harness, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the shoot could not be built (is the asset pack generated?)");
    return;
  }
  bench::drawFrames(state, harness);
}
BENCHMARK(BM_PhotoShootWholeFrame)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
