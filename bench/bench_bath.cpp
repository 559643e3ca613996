// The bath at its busiest: every soap and shampoo bubble and every drop showing on the girl (120
// pictures following her bones, each breathing or running down), the water waves and the bubble
// particles. One iteration is a whole frame: the logic stepped and the picture drawn in software.
// Goal: under 10 ms a frame.
#include "SceneBench.h"
#include "jobs/nanny/BathView.h"
#include "state/Globals.h"

namespace {

void BM_BathFrameEveryFoamAndDropShown(benchmark::State& state) {
  engine::testing::Harness harness(bench::packOptions());
  ResetGameGlobals();
  isIphone5 = true;  // laid out as after the launch
  I5_Height = 44;

  if (!bench::startScene<BathView>(state, harness, "the bath")) return;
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
  bench::drawFrames(state, harness);
}
BENCHMARK(BM_BathFrameEveryFoamAndDropShown)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
