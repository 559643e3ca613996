// The fashion panel's share: one iteration is one tap's capture of a full scene into
// "Image_Save.png" (the scene drawn in software into a 768 x 1024 canvas, encoded as an RGB PNG
// and written atomically into the writable directory). The scene is a fashion layer as the levels
// build them: a full-window background, forty pictures over it, the guide skeleton and the panel
// with its popup open. Goal: well under the 2.2 s the button stays busy, ideally under 100 ms.
#include "SceneBench.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

namespace {

constexpr const char* kPictures[] = {"Level_Complete_Popup.png", "P2_popup.png", "SettingNext.png",
                                     "Common_Indication_Hand.png", "Level_Complete_Welldone.png"};
constexpr int kPieces = 40;

void BM_ShareCaptureOfAFullScene(benchmark::State& state) {
  engine::testing::Harness harness(bench::packOptions(false));
  ResetGameGlobals();
  isIphone5 = true;
  I5_Height = I5_Width = 44;

  engine::Scene* scene = engine::Scene::create();
  auto* layer = engine::Layer::create();
  layer->setScaleY(0.8f);
  scene->addChild(layer);
  engine::Sprite* background = createSprite(layer, "Splash.jpg", engine::Vec2(384, 512));
  if (!background) {
    state.SkipWithError("no background picture (is the asset pack generated?)");
    return;
  }
  background->setScaleY(1.26f);
  for (int i = 0; i < kPieces; ++i) {
    const float x = static_cast<float>(60 + (i * 97) % 660), y = static_cast<float>(80 + (i * 131) % 900);
    createSpriteOrEmpty(layer, kPictures[i % 5], {x, y}, 1);
  }
  if (auto* guide = engine::SkeletonNode::createWithFile("Moxarine.json", "Moxarine.atlas", 1)) {
    guide->setPosition(550, -584);
    guide->setScale(0.8f);
    layer->addChild(guide, 100);
  }
  WhichLevel = 3;
  SettingPanelNew* panel = SettingPanelNew::create();
  layer->addChild(panel, 1000);
  engine::Director::instance().replaceScene(scene);
  harness.step();
  panel->call_WellDone_Popup();
  harness.advance(0.4);

  for (auto _ : state) {
    panel->ShareClicked();
    // Ready for the next tap at once, without the 2.2 s wait.
    panel->GetPopupShareButton()->stopAllActions();
    engine::Director::instance().getEventDispatcher().setEnabled(true);
  }
}
BENCHMARK(BM_ShareCaptureOfAFullScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
