#pragma once
// A restaurant level as small as it gets, for the tests of the frame, the HUD and the popups: it
// is built as any of the levels 6 to 10 (set RestaurantTestScene::nextLevel() before creating
// it), has a background and two popup layers of its own (as levels 6 and 9 do), starts the HUD's
// countdown in ToolEntry on the countdown levels and counts its ToolEntry calls and touches. With
// startsItself() false its init leaves ToolEntry to a phase start popup.
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"
#include "helpers/GameFixture.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "jobs/restaurant/RestaurantScene.h"

// Outside any namespace: the scene log names it "RestaurantTestScene".
class RestaurantTestScene : public RestaurantSceneOf<RestaurantTestScene> {
 public:
  static constexpr int kPopupZ = 101;

  static int& nextLevel() {
    static int level = 7;
    return level;
  }
  static bool& startsItself() {
    static bool starts = true;
    return starts;
  }

  bool init() override {
    if (!InitFrame(nextLevel())) return false;
    background = engine::Sprite::create();
    addChild(background);
    popupA = engine::Layer::create();
    popupB = engine::Layer::create();
    addChild(popupA, kPopupZ);
    addChild(popupB, kPopupZ);
    FinishFrame({background});
    if (startsItself()) ToolEntry();
    return true;
  }

  void ToolEntry() override {
    ++toolEntries;
    if (hud()->GetDrainRate() > 0) hud()->StartProgress();
  }
  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override {
    ++touchesBegan;
    return RestaurantScene::onTouchesBegan(touch, event);
  }
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override {
    ++touchesEnded;
    RestaurantScene::onTouchesEnded(touch, event);
  }
  void LowerPopupLayers() override {
    popupA->setLocalZOrder(kBeneathResultZ);
    popupB->setLocalZOrder(kBeneathResultZ);
  }

  engine::Sprite* background = nullptr;
  engine::Layer* popupA = nullptr;
  engine::Layer* popupB = nullptr;
  int toolEntries = 0;
  int touchesBegan = 0;
  int touchesEnded = 0;
};

// The fixture of the restaurant tests: the launched game, and a test scene built as a level.
class RestaurantTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    RestaurantTestScene::nextLevel() = 7;
    RestaurantTestScene::startsItself() = true;
  }
  // The test scene built as `level` and running; its HUD in hud.
  RestaurantTestScene* openLevel(int level) {
    RestaurantTestScene::nextLevel() = level;
    scene = open<RestaurantTestScene>(RestaurantTestScene::createScene());
    hud = scene ? scene->hud() : nullptr;
    return scene;
  }
  // Whole countdown ticks since the scene was built (its init started the countdown).
  int ticksSinceBuilt() const { return static_cast<int>((harness->now() - builtAt) / 0.1 + 1e-6); }

  RestaurantTestScene* scene = nullptr;
  HUDProgressLayer* hud = nullptr;
};
