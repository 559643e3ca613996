// The burning building's fire phase at its busiest: the whole street zoomed out with its twelve
// drifting fogs and two cars, all eight fires burning with their smokes, and the hose spraying.
// One iteration is a whole frame: the logic stepped and the picture drawn in software.
// Goal: under 16 ms a frame (one frame at 60 Hz).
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

}  // namespace

BENCHMARK_MAIN();
