// Level 24's laptop close-up: one iteration is one opening, whose capture dominates it (the
// whole stage drawn in software into a 768 x 1024 picture with the close-up's backdrop over the
// room, then the laptop a second time by straight copy to leave its screen clear). The scene is
// the real one, as the level router builds it. Goal: well inside one frame's budget after the
// tap's 0.4 s bounce, ideally under 30 ms, so the close-up opens without a visible hitch.
#include "SceneBench.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "jobs/fashion_model/Phase12_FindDairy.h"
#include "state/Globals.h"

namespace {

void BM_LaptopCloseUpCapture(benchmark::State& state) {
  engine::testing::Harness harness(bench::packOptions(false));
  ResetGameGlobals();
  isIphone5 = true;
  I5_Height = I5_Width = 44;

  engine::Director::instance().replaceScene(Phase12_FindDairy::createScene());
  harness.step();
  auto* scene = dynamic_cast<Phase12_FindDairy*>(engine::Director::instance().getRunningScene()->getChildren()[0]);
  if (!scene || !scene->backgroundSprite->getTexture()) {
    state.SkipWithError("no scene or no room picture (is the asset pack generated?)");
    return;
  }
  scene->currentObject = 1;
  for (auto _ : state) {
    scene->changeZoom_Object();
    benchmark::DoNotOptimize(scene->captureTexture);
  }
}
BENCHMARK(BM_LaptopCloseUpCapture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
