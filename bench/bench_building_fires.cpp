// The burning building's fire phase at its busiest: the whole street zoomed out with its twelve
// drifting fogs and two cars, all eight fires burning with their smokes, and the hose spraying.
// One iteration is a whole frame: the logic stepped and the picture drawn in software.
// Goal: under 16 ms a frame (one frame at 60 Hz).
#include <benchmark/benchmark.h>

#include "engine/graphics/Canvas.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "jobs/fire_missions/ph9_buildingView.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

namespace {

void BM_BuildingFirePhaseFrame(benchmark::State& state) {
  engine::testing::HarnessOptions options;
  options.assetsDir = TEST_ASSETS_DIR;
  engine::testing::Harness harness(options);
  ResetGameGlobals();
  isIphone5 = true;  // laid out as after the launch
  I5_Height = 44;
  BtnScaleY = 0.8f;

  engine::Scene* scene = ph9_buildingView::createScene();
  if (!scene) {
    state.SkipWithError("the building could not be built (is the asset pack generated?)");
    return;
  }
  engine::Director::instance().runWithScene(scene);
  harness.step();
  ph9_buildingView* building = nullptr;
  for (engine::Node* child : scene->getChildren())
    if ((building = dynamic_cast<ph9_buildingView*>(child))) break;
  if (!building) {
    state.SkipWithError("no building layer in the scene");
    return;
  }
  building->zoomOut();  // straight to the fire phase
  harness.advance(4);
  const ph9_buildingView::Parts& parts = building->parts();
  for (engine::ParticleSystem* smoke : parts.smokes) RestartParticles(smoke);
  if (parts.water) parts.water->setPosition({40, 1620});  // spraying from the hose's mouth
  harness.advance(2);  // the smokes and the water under way

  engine::Canvas canvas(768, 1024);
  for (auto _ : state) {
    harness.step();
    renderScene(scene, canvas);
    benchmark::DoNotOptimize(canvas.data());
  }
}
BENCHMARK(BM_BuildingFirePhaseFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
