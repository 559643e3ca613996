// The painting's stroke frame: a finger moving 50 units in one frame (50 dabs into each canvas
// the pen paints) and the frame drawn on the software renderer, with the asset pack's brushes.
// Goal: the pencil at its start size well under 8 ms.
#include <benchmark/benchmark.h>

#include "engine/graphics/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "jobs/nanny/Design_Portrait.h"
#include "state/Globals.h"

using engine::Vec2;

namespace {

// The painting running as after the launch, a finger down on it.
class PaintingAtWork {
 public:
  PaintingAtWork() : h_(options()) {
    ResetGameGlobals();
    isIphone5 = true;
    I5_Height = I5_Width = 44;
    BtnScaleY = 0.8f;
    engine::Director::instance().runWithScene(Design_Portrait::createScene());
    h_.step(2);
    h_.touchDown(kFrom);
    h_.step();
  }

  // One frame of a 50-unit move, back and forth along a row, then the frame drawn.
  void strokeFrame() {
    there_ = !there_;
    h_.touchMove(there_ ? kTo : kFrom);
    h_.step();
    engine::renderScene(engine::Director::instance().getRunningScene(), canvas_);
    benchmark::DoNotOptimize(canvas_.data());
  }

 private:
  static engine::testing::HarnessOptions options() {
    engine::testing::HarnessOptions o;
    o.assetsDir = TEST_ASSETS_DIR;
    return o;
  }
  static constexpr Vec2 kFrom{300, 500}, kTo{350, 500};

  engine::testing::Harness h_;
  engine::Canvas canvas_{768, 1024};
  bool there_ = false;
};

void BM_PencilStrokeFrame(benchmark::State& state) {
  PaintingAtWork painting;
  for (auto _ : state) painting.strokeFrame();
}
BENCHMARK(BM_PencilStrokeFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
