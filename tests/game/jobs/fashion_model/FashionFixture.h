#pragma once
// What the fashion-model tests share: the game as the launch leaves its globals (not launched),
// a stand-in for every scene not built and for the introduction and the level selection (the
// panel's targets, whose stand-ins remember the `Introductionlevel` they were built with), and a
// host for a panel: a plain layer scaled 0.8 vertically, as the scenes are, that only sets
// `WhichLevel` and adds the panel.
//
//   class MyTest : public FashionTest {};
//   TEST_F(MyTest, ...) {
//     SettingPanelNew* panel = hostPanel(3);
//     tapNode(h(), panel->nextButton);
//     h().advance(0.25);
//     EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
//   }
#include <optional>
#include <string>

#include "engine/scene/Director.h"
#include "helpers/GameFixture.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"

class FashionTest : public GameTest {
 protected:
  static constexpr float kLayerScaleY = 0.8f;

  bool launchesGame() override { return false; }
  void SetUp() override {
    GameTest::SetUp();
    setLaunchValues();
    standInFor("IntroductionScreen");
    standInFor("LevelScreen");
  }

  // Runs a new host scene (a layer named `hostName`, scaled 0.8 vertically) holding a new panel
  // made at `whichLevel`, at z `z`.
  SettingPanelNew* hostPanel(int whichLevel, const std::string& hostName = "HostScene", int z = 1000) {
    host = StandInLayer::create(hostName);
    host->setScaleY(kLayerScaleY);
    WhichLevel = whichLevel;
    SettingPanelNew* panel = SettingPanelNew::create();
    host->addChild(panel, z);
    hostScene = sceneWith(host);
    engine::Director::instance().replaceScene(hostScene);
    h().step();
    return panel;
  }

  // The panel's popup opened and grown to full size.
  static void openPopup(engine::testing::Harness& harness, SettingPanelNew* panel) {
    panel->call_WellDone_Popup();
    harness.advance(0.35);
  }

  // Runs a new scene of class L at once and returns its layer; finger() then taps the layer's own
  // points.
  template <class L>
  L* openScene() {
    L* layer = open<L>(L::createScene());
    if (layer) finger_.emplace(h(), layer);
    return layer;
  }
  LayerFinger& finger() { return *finger_; }

  StandInLayer* host = nullptr;
  engine::Scene* hostScene = nullptr;

 private:
  std::optional<LayerFinger> finger_;
};
