// The bath at its busiest: every soap and shampoo bubble and every drop showing on the girl (120
// pictures following her bones, each breathing or running down), the water waves and the bubble
// particles. One iteration is a whole frame: the logic stepped and the picture drawn in software.
// Goal: under 10 ms a frame.
#include <benchmark/benchmark.h>

#include "engine/graphics/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "jobs/nanny/BathView.h"
#include "state/Globals.h"

namespace {

void BM_BathFrameEveryFoamAndDropShown(benchmark::State& state) {
  engine::testing::HarnessOptions options;
  options.assetsDir = TEST_ASSETS_DIR;
  engine::testing::Harness harness(options);
  ResetGameGlobals();
  isIphone5 = true;  // laid out as after the launch
  I5_Height = 44;

  engine::Scene* scene = BathView::createScene();
  if (!scene) {
    state.SkipWithError("the bath could not be built (is the asset pack generated?)");
    return;
  }
  engine::Director::instance().runWithScene(scene);
  harness.step();
  int shown = 0;
  for (const char* image : {"phase1_water_drop.png", "BathView_Shampoo_Bubble.png", "BathView_sop_bubbless.png"}) {
    for (engine::Node* sprite : engine::testing::findAllImages(image)) {
      sprite->setVisible(true);
      ++shown;
    }
  }
  if (shown != BathView::kDrops + BathView::kShampooFoams + BathView::kSoapFoams) {
    state.SkipWithError("the bath's foam and drops are not all there");
    return;
  }
  harness.advance(3);  // the bubbles fill the water, the drops are under way

  engine::Canvas canvas(768, 1024);
  for (auto _ : state) {
    harness.step();
    renderScene(scene, canvas);
    benchmark::DoNotOptimize(canvas.data());
  }
}
BENCHMARK(BM_BathFrameEveryFoamAndDropShown)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
