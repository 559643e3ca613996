// Level 13 in the middle of its ride: the stage of four tiles scrolling under both trucks (their
// tyres turning, the exhaust smoking), the three fireman skeletons, the hand bobbing. The level is
// played up to the clamp with a finger first. One iteration is a whole frame: the logic stepped
// and the picture drawn in software. Goal: under 10 ms a frame.
#include <initializer_list>
#include <vector>

#include "SceneBench.h"
#include "jobs/fire_workshop/ph8_truckView.h"
#include "state/Globals.h"

namespace {

// One touch of the way to the clamp, in the layer's space: a finger phase, then `wait` seconds.
struct Step {
  enum Phase { kDown, kMove, kUp } phase;
  engine::Vec2 at;
  double wait;
};

// Both tyres, the five pipes, the tie, the crane and the hook, as a child plays them.
std::vector<Step> WayToTheClamp() {
  std::vector<Step> steps;
  auto drag = [&steps](engine::Vec2 from, std::initializer_list<engine::Vec2> via, double wait) {
    steps.push_back({Step::kDown, from, 0});
    engine::Vec2 last = from;
    for (engine::Vec2 p : via) steps.push_back({Step::kMove, last = p, 0});
    steps.push_back({Step::kUp, last, wait});
  };
  auto tap = [&drag](engine::Vec2 at, double wait) { drag(at, {}, wait); };
  drag({343, 642}, {{380, 560}, {402, 450}}, 0.2);
  for (int i = 0; i < 3; ++i) tap({490, 455}, 1.1);
  drag({343, 642}, {{200, 560}, {120, 450}}, 0.2);
  for (int i = 0; i < 3; ++i) tap({177, 451}, 1.1);
  steps.back().wait = 6;
  for (engine::Vec2 pipe : {engine::Vec2{596, 161}, {387, 226}, {333, 202}, {388, 159}, {131, 174}})
    drag(pipe, {{pipe.x, pipe.y + 20}, {500, 450}}, 0.3);
  steps.back().wait = 1.6;
  tap({640, 330}, 6.7);
  tap({736, 565}, 1.8);
  tap({667, 631}, 1.2);
  drag({529, 560}, {{515, 572}, {572, 440}}, 0);
  return steps;
}

void BM_TruckRideFrame(benchmark::State& state) {
  engine::testing::Harness harness(bench::packOptions());
  ResetGameGlobals();
  isIphone5 = true;  // laid out as after the launch
  I5_Height = 44;

  ph8_truckView* truck = bench::startScene<ph8_truckView>(state, harness, "the truck scene");
  if (!truck) return;
  harness.advance(20.6);
  for (const Step& step : WayToTheClamp()) {
    const engine::Vec2 at = truck->convertToWorldSpace(step.at);
    if (step.phase == Step::kDown) harness.touchDown(at);
    if (step.phase == Step::kMove) harness.touchMove(at);
    if (step.phase == Step::kUp) harness.touchUp(at);
    harness.step();
    if (step.wait > 0) harness.advance(step.wait);
  }
  if (truck->state().hookState != 2) {
    state.SkipWithError("the hook was not clamped");
    return;
  }
  harness.advance(16);  // half-way to the garage: two tiles in view
  bench::drawFrames(state, harness);
}
// 300 frames: 5 s of the ride, which lasts 20 s.
BENCHMARK(BM_TruckRideFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
