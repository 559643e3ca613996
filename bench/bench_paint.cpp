// The painting's stroke frame: a finger moving 50 units in one frame (50 dabs into each canvas
// the pen paints) and the frame drawn on the software renderer, with the asset pack's brushes.
// Goals: the pencil at its start size (canvas 2 only) under 8 ms; the heaviest stroke, the
// highlighter at the slider's right end (its band at 1.96 into canvas 1, its core at 1.56 into
// canvas 2), under 16 ms, one frame at 60 a second. The same stroke once the child has painted
// from corner to corner (no part of either canvas left out when it is shown) is the painting's
// slowest stroke frame.
#include <benchmark/benchmark.h>

#include <cstdio>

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
  enum class Pen { PencilAtStart, HighlighterAtLargest };

  explicit PaintingAtWork(Pen pen, bool paintedCornerToCorner = false) : h_(options()) {
    ResetGameGlobals();
    isIphone5 = true;
    I5_Height = I5_Width = 44;
    BtnScaleY = 0.8f;
    engine::Director::instance().runWithScene(Design_Portrait::createScene());
    h_.step(2);
    if (pen == Pen::HighlighterAtLargest) chooseLargestHighlighter();
    if (paintedCornerToCorner) {
      h_.touchDown({4, 4});
      h_.step();
      h_.touchMove({764, 1020});
      h_.step();
      h_.touchUp({764, 1020});
      h_.step();
    }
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
  // As a child does it: the pen popup, the highlighter tab, the thumb to the bar's right end, a
  // colour; then the popup closes and its menus free.
  void chooseLargestHighlighter() {
    auto* painting = dynamic_cast<Design_Portrait*>(h_.runningScene()->getChildren().front());
    auto tap = [this](engine::Node* node) { h_.tap(node->getParent()->convertToWorldSpace(node->getPosition())); };
    tap(painting->getPenButton());
    h_.advance(0.6);
    tap(painting->getTab(Design_Portrait::Pen::Highlighter));
    engine::Node* thumb = painting->getSliderThumb();
    const Vec2 at = thumb->getParent()->convertToWorldSpace(thumb->getPosition());
    h_.touchDown(at);
    h_.step();
    h_.touchMove({600, at.y});
    h_.step();
    h_.touchUp({600, at.y});
    h_.step();
    tap(painting->getSwatch(Design_Portrait::Pen::Highlighter, 9));
    h_.advance(1.6);
    if (painting->getPen() != Design_Portrait::Pen::Highlighter || painting->getBrushSize() < 1.55f)
      std::fprintf(stderr, "bench_paint: the highlighter at its largest size was not chosen\n");
  }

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
  PaintingAtWork painting(PaintingAtWork::Pen::PencilAtStart);
  for (auto _ : state) painting.strokeFrame();
}
BENCHMARK(BM_PencilStrokeFrame)->Unit(benchmark::kMillisecond);

void BM_LargestHighlighterStrokeFrame(benchmark::State& state) {
  PaintingAtWork painting(PaintingAtWork::Pen::HighlighterAtLargest);
  for (auto _ : state) painting.strokeFrame();
}
BENCHMARK(BM_LargestHighlighterStrokeFrame)->Unit(benchmark::kMillisecond);

void BM_LargestHighlighterStrokeFrameOnAPaintedCanvas(benchmark::State& state) {
  PaintingAtWork painting(PaintingAtWork::Pen::HighlighterAtLargest, true);
  for (auto _ : state) painting.strokeFrame();
}
BENCHMARK(BM_LargestHighlighterStrokeFrameOnAPaintedCanvas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
