// The burning building's fire phase at its busiest: the whole street zoomed out with its twelve
// drifting fogs and two cars, all eight fires burning with their smokes, and the hose spraying.
// One iteration is a whole frame: the logic stepped and the picture drawn in software.
// Goal: under 16 ms a frame (one frame at 60 Hz). And the frame a drag of the street stops.
#include "SceneBench.h"
#include "engine/nodes/ParticleSystem.h"
#include "jobs/fire_missions/ph9_buildingView.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

namespace {

void BM_BuildingFirePhaseFrame(benchmark::State& state) {
  engine::testing::Harness harness(bench::packOptions());
  ResetGameGlobals();
  isIphone5 = true;  // laid out as after the launch
  I5_Height = 44;
  BtnScaleY = 0.8f;

  ph9_buildingView* building = bench::startScene<ph9_buildingView>(state, harness, "the building");
  if (!building) return;
  building->zoomOut();  // straight to the fire phase
  harness.advance(4);
  const ph9_buildingView::Parts& parts = building->parts();
  for (engine::ParticleSystem* smoke : parts.smokes) RestartParticles(smoke);
  if (parts.water) parts.water->setPosition({40, 1620});  // spraying from the hose's mouth
  harness.advance(2);  // the smokes and the water under way
  bench::drawFrames(state, harness);
}
BENCHMARK(BM_BuildingFirePhaseFrame)->Unit(benchmark::kMillisecond);

// The frame a drag of the zoomed-in street stops: the street, wider and taller than the screen,
// is drawn at a new fraction of a pixel for the second frame running, so its copy is made there
// (the first of the two frames, drawing it directly, is not timed).
void BM_BuildingStreetDragStops(benchmark::State& state) {
  engine::testing::Harness harness(bench::packOptions());
  ResetGameGlobals();
  isIphone5 = true;
  I5_Height = 44;
  BtnScaleY = 0.8f;

  ph9_buildingView* building = bench::startScene<ph9_buildingView>(state, harness, "the building");
  if (!building) return;
  building->zoomIn();
  harness.advance(3);  // zoomed in
  engine::Node* world = building->parts().world;
  const engine::Vec2 at = world->getPosition();
  engine::Scene* scene = engine::Director::instance().getRunningScene();
  engine::Canvas canvas(768, 1024);
  int drag = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++drag;
    world->setPosition(at + engine::Vec2{-float(drag % 40) * 7.37f, float(drag % 13) * 3.11f});
    harness.step();
    engine::renderScene(scene, canvas);
    state.ResumeTiming();
    harness.step();
    engine::renderScene(scene, canvas);
    benchmark::DoNotOptimize(canvas.data());
  }
}
BENCHMARK(BM_BuildingStreetDragStops)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
