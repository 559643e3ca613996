// The restaurant levels played against the clock, logic only (no drawing).
//
// Dress selection: one iteration is a whole level, built and played to its popup: 90 s of game
// time at 60 frames a second (about 5400 frames), the rack recycling hundreds of dresses and
// belts, a player catching every wanted dress as it passes (the bar full, the star ladder tried
// every frame), the end and the result popup. Goal: a whole run well under a second, that is a
// frame's logic far under its 16.7 ms.
//
// Plate collecting: one iteration is one frame of the conveyor at full speed (54 a step, items
// 260 apart, after 25 plates): the step rescheduling itself with its 21 move-bys, the pools
// recycled, the tyres turning, the clock and the ladder; alone, and with the frame drawn in
// software. Goal: the logic far under a millisecond, the drawn frame under 10 ms.
#include "SceneBench.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "jobs/restaurant/Phase3_PlateCollect.h"
#include "jobs/restaurant/Phase8_DressSelection.h"
#include "state/Globals.h"

namespace {

void layOutAsLaunched() {
  ResetGameGlobals();
  isIphone5 = true;
  I5_Height = 44;
  I5_Width = 44;
}

void BM_DressSelectionWholeRun(benchmark::State& state) {
  engine::testing::Harness harness(bench::packOptions(false));
  layOutAsLaunched();
  int frames = 0, catches = 0;
  for (auto _ : state) {
    engine::Scene* scene = Phase8_DressSelection::createScene();
    if (!scene) {
      state.SkipWithError("the level could not be built (is the asset pack generated?)");
      return;
    }
    engine::Director::instance().replaceScene(scene);
    harness.step();
    auto* level = bench::layerOf<Phase8_DressSelection>(scene);
    if (!level) {
      state.SkipWithError("no dress selection layer in the scene");
      return;
    }
    while (!level->hud()->hasResult()) {
      engine::Sprite* pick = nullptr;
      for (engine::Sprite* dress : level->GetDresses())
        if (dress->isVisible() && Phase8_DressSelection::IsWanted(dress) && dress->getPositionY() > 300 &&
            dress->getPositionY() < 700)
          pick = dress;
      if (pick && level->ClockRunning()) {
        harness.tap(level->convertToWorldSpace(pick->getPosition()));
        frames += 2;
      } else {
        harness.step();
        ++frames;
      }
    }
    catches += level->GetCaught();
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["catches"] = benchmark::Counter(catches, benchmark::Counter::kAvgIterations);
  state.counters["frame_us"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DressSelectionWholeRun)->Unit(benchmark::kMillisecond);

// Level 10 brought to full speed by a player who presses whenever a plate is in a glow.
Phase3_PlateCollect* plateCollectAtFullSpeed(engine::testing::Harness& harness) {
  engine::Scene* scene = Phase3_PlateCollect::createScene();
  if (!scene) return nullptr;
  engine::Director::instance().replaceScene(scene);
  harness.step();
  auto* level = bench::layerOf<Phase3_PlateCollect>(scene);
  if (!level) return nullptr;
  while (level->GetSpeed() < 54 && level->ClockRunning()) {
    engine::Sprite* button = nullptr;
    for (engine::Sprite* item : level->GetItems()) {
      if (item->getOpacity() != 255 || !Phase3_PlateCollect::IsPlate(item)) continue;
      if (level->GetLeftGlow()->getBoundingBox().containsPoint(item->getPosition())) button = level->GetLeftButton();
      if (level->GetRightGlow()->getBoundingBox().containsPoint(item->getPosition())) button = level->GetRightButton();
    }
    if (button) harness.tap(level->convertToWorldSpace(button->getPosition()));
    else harness.step();
  }
  return level->GetSpeed() >= 54 ? level : nullptr;
}

void runConveyor(benchmark::State& state, bool draw) {
  engine::testing::Harness harness(bench::packOptions(false));
  layOutAsLaunched();
  Phase3_PlateCollect* level = plateCollectAtFullSpeed(harness);
  if (!level) {
    state.SkipWithError("the conveyor did not reach full speed (is the asset pack generated?)");
    return;
  }
  engine::Canvas canvas(768, 1024);
  engine::Scene* scene = engine::Director::instance().getRunningScene();
  for (auto _ : state) {
    // The clock is kept from running out: the conveyor goes on for as long as it is measured.
    if (level->GetClockHand()->getPercentage() < 10) level->GetClockHand()->setPercentage(100);
    harness.step();
    if (draw) {
      renderScene(scene, canvas);
      benchmark::DoNotOptimize(canvas.data());
    }
  }
}

void BM_PlateConveyorFullSpeedFrame(benchmark::State& state) { runConveyor(state, false); }
BENCHMARK(BM_PlateConveyorFullSpeedFrame)->Unit(benchmark::kMicrosecond);

void BM_PlateConveyorFullSpeedFrameDrawn(benchmark::State& state) { runConveyor(state, true); }
BENCHMARK(BM_PlateConveyorFullSpeedFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
