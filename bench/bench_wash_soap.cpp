// Level 15's truck wash at the end of its soap: 71 of the 78 soap cells soaped, so every cell runs
// 71 endless pulses at once (each newly soaped cell adds one to all 78), over the truck, the bay
// and the tool panel. The wash is played there with a finger first. One iteration is a whole
// frame: the logic stepped and the picture drawn in software. Goal: under 10 ms a frame.
#include <cstddef>

#include "SceneBench.h"
#include "jobs/fire_workshop/ph3_wash_view.h"
#include "state/Globals.h"

namespace {

using engine::Vec2;

// A finger on the wash's layer (squashed for the tall phone): each phase, then one frame.
class Finger {
 public:
  Finger(engine::testing::Harness& h, ph3_wash_view* wash) : h_(h), wash_(wash) {}
  void down(Vec2 p) {
    h_.touchDown(wash_->convertToWorldSpace(p));
    h_.step();
  }
  // A move to where the finger is already is no move: every other one lands half a point aside.
  void move(Vec2 p) {
    aside_ = !aside_;
    h_.touchMove(wash_->convertToWorldSpace(p + Vec2{aside_ ? 0.5f : 0.f, 0}));
    h_.step();
  }
  void up(Vec2 p) {
    h_.touchUp(wash_->convertToWorldSpace(p));
    h_.step();
  }

 private:
  engine::testing::Harness& h_;
  ph3_wash_view* wash_;
  bool aside_ = false;
};

// The shutter, the jet over the eight spots, both wheels, the dip and 71 soaped cells.
bool PlayToTheSoapsEnd(engine::testing::Harness& h, ph3_wash_view* wash) {
  Finger f(h, wash);
  const auto& spots = wash->spots();
  const auto& state = wash->state();
  f.down({715, 733});
  f.up({715, 733});
  h.advance(10.3);
  f.down({663, 808});
  for (std::size_t i = 1; i < spots.colorDirt.size(); ++i)
    while (spots.colorDirt[i].counter > 3 && state.jetState == ph3_wash_view::kJetHeld)
      f.move(spots.colorDirt[i].sprite->getPosition() + Vec2{140, 220});
  f.up({400, 700});
  h.advance(3.5);
  f.down({124, 990});
  for (const RubSpot& wheel : spots.wheelDirt)
    while (wheel.counter > 0 && state.toolHeld == ph3_wash_view::kToolInHand)
      f.move(wheel.sprite->getPosition() - Vec2{0, 100});
  f.up({400, 300});
  h.advance(0.6);
  f.down({226, 992});
  f.move({114, 80});
  f.up({114, 80});
  h.advance(2.3);
  f.down({120, 220});
  for (std::size_t i = 1; i < spots.soapCells.size() && state.soapedCells < 71; ++i) {
    const engine::Rect box = spots.soapCells[i].sprite->getBoundingBox();
    if (box.getMidX() > 790) continue;  // beyond a finger's reach
    f.move(Vec2{box.getMidX(), box.getMidY()} - Vec2{15, 55});
  }
  f.up({400, 300});
  return state.stage == ph3_wash_view::Stage::kShower;
}

void BM_WashSoapedFrame(benchmark::State& state) {
  engine::testing::Harness harness(bench::packOptions());
  ResetGameGlobals();
  isIphone5 = true;  // laid out as after the launch
  I5_Height = 44;

  ph3_wash_view* wash = bench::startScene<ph3_wash_view>(state, harness, "the wash");
  if (!wash) return;
  if (!PlayToTheSoapsEnd(harness, wash)) {
    state.SkipWithError("the soap's end was not reached");
    return;
  }
  state.counters["pulses"] = static_cast<double>(wash->spots().soapCells[1].sprite->getNumberOfRunningActions());
  bench::drawFrames(state, harness);
}
// 300 frames: 5 s of pulsing foam.
BENCHMARK(BM_WashSoapedFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
