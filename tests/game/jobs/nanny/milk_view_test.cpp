// The milk bottle, played the way a child plays it: two scoops dragged from the box into the
// bottle, the device tilted to pour the water, a tap to shake. In level 3 it is a scene that ends
// in a new feeding hub; in level 4 a child layer of the bedtime hub (a stand-in here).
#include "jobs/nanny/MilkView.h"

#include <gtest/gtest.h>

#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "helpers/GameFixture.h"
#include "helpers/MilkBottleSteps.h"
#include "screens/PanelOwner.h"
#include "screens/SettingPanel.h"

using engine::Vec2;

namespace {

// The bedtime hub as the milk bottle sees it: a layer squashed for the tall phone like every hub,
// answering to its name and counting the calls it gets.
class StandInSleepView : public engine::Layer, public MilkViewHost, public PanelOwner {
 public:
  static StandInSleepView* create() { return engine::createObject<StandInSleepView>(); }
  bool init() override {
    if (!Layer::init()) return false;
    setScaleY(0.8f);
    return true;
  }
  std::string className() const override { return "SleepView"; }
  void milk_ready() override { ++milkReady; }
  void Check_LevelComplete() override { ++completionChecks; }
  int milkReady = 0;
  int completionChecks = 0;
};

using milk_steps::kBottle;
using milk_steps::kBottleMouth;
using milk_steps::kBox;
using milk_steps::kScoopRest;
constexpr Vec2 kAwayFromEverything = {600, 300};

bool deviceTiltOn() { return engine::Director::instance().getEventDispatcher().isAccelerometerEnabled(); }

class MilkViewTest : public GameTest {
 protected:
  // Level 3: the scene the feeding hub opens.
  MilkView* openScene() {
    Which_level = 2;
    milk = open<MilkView>(MilkView::createScene());
    return milk;
  }
  // Level 4: a child layer of the bedtime hub.
  MilkView* openOverHub() {
    Which_level = 3;
    hub = StandInSleepView::create();
    open<StandInSleepView>(sceneWith(hub));
    milk = MilkView::create();
    hub->addChild(milk, 100);
    h().step();
    return milk;
  }

  // A finger on the milk layer's own points (it is squashed on the screen in level 3).
  LayerFinger finger() { return {h(), milk}; }
  void scoopIntoBottle() { milk_steps::scoopIntoBottle(finger()); }
  // Both scoops poured: the water stage, the jug in place.
  void toWaterStage() {
    milk_steps::pourBothScoops(h(), finger());
    ASSERT_EQ(milk->stage(), MilkView::kWater);
  }
  void pourWater() {
    milk_steps::tiltToPour(h());  // the jug has left, input is back
    ASSERT_EQ(milk->stage(), MilkView::kShakeAwaited);
  }

  MilkView* milk = nullptr;
  StandInSleepView* hub = nullptr;
};

// ---- the tilt -----------------------------------------------------------------------------------

struct TiltCase {
  double x;
  int poursOnReading;  // 0: never (within 120 readings)
  float degreesPerReading;  // the jug's turn for each reading before it pours
};

class MilkTiltTest : public MilkViewTest, public ::testing::WithParamInterface<TiltCase> {};

// Each reading below -0.1 g turns the jug by 10 x degrees, below -0.2 g once more; it pours at
// x <= -0.5 g at once, or once the turns have reached -67 degrees. A turn steps in the frame after
// its reading, so the test reads the rotation two readings behind.
TEST_P(MilkTiltTest, PoursOnTheReadingItsTiltReaches) {
  const TiltCase c = GetParam();
  openScene();
  toWaterStage();
  ASSERT_TRUE(deviceTiltOn());

  if (c.degreesPerReading != 0) {
    h().tilt(c.x, 0, 0);
    h().step(3);
    h().tilt(0, 0, 0);
    h().step(2);
    EXPECT_NEAR(milk->jug()->getRotation(), -3 * c.degreesPerReading, 1e-3);
    EXPECT_EQ(milk->stage(), MilkView::kWater);
    // Start again from an upright jug.
    milk->jug()->setRotation(0);
  }

  h().tilt(c.x, 0, 0);
  int reading = 0;
  while (milk->stage() == MilkView::kWater && reading < 120) {
    h().step();
    ++reading;
  }
  if (c.poursOnReading == 0) {
    EXPECT_EQ(milk->stage(), MilkView::kWater) << "x = " << c.x;
    EXPECT_TRUE(deviceTiltOn());
    EXPECT_EQ(timesPlayed("Water pour in bottle.mp3"), 0);
    return;
  }
  EXPECT_EQ(reading, c.poursOnReading) << "x = " << c.x;
  EXPECT_EQ(milk->stage(), MilkView::kShakeAwaited);
  EXPECT_FALSE(deviceTiltOn());
  EXPECT_FALSE(inputOn());
  h().step();
  EXPECT_EQ(timesPlayed("Water pour in bottle.mp3"), 1);
  // The jug leaves and gives input back 2.05 s after the pour; the voice asks for the shake.
  h().advance(2.0);
  EXPECT_FALSE(inputOn());
  h().advance(0.1);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(timesPlayed("shake it well.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(Readings, MilkTiltTest,
                         ::testing::Values(TiltCase{-0.6, 1, 0}, TiltCase{-0.5, 1, 0}, TiltCase{-0.3, 14, 6},
                                           TiltCase{-0.45, 10, 9}, TiltCase{-0.15, 47, 1.5f}, TiltCase{-0.1, 0, 0},
                                           TiltCase{0.8, 0, 0}));

TEST_F(MilkViewTest, TiltingBeforeTheWaterStageDoesNothing) {
  openScene();
  h().tilt(-1.0, 0, 0);
  h().step(10);
  EXPECT_FALSE(deviceTiltOn());
  EXPECT_EQ(milk->jug()->getRotation(), 0);
  scoopIntoBottle();
  h().advance(2.6);
  EXPECT_EQ(milk->stage(), MilkView::kSecondScoop);
  EXPECT_EQ(timesPlayed("Water pour in bottle.mp3"), 0);
}

// ---- the scoops ---------------------------------------------------------------------------------

TEST_F(MilkViewTest, TwoScoopsBringTheJug) {
  openScene();
  EXPECT_EQ(timesPlayed("take some powder.mp3"), 1);
  scoopIntoBottle();
  EXPECT_EQ(milk->scoopState(), MilkView::kScoopPoured);
  h().step();
  EXPECT_EQ(timesPlayed("scoop.mp3"), 1);
  EXPECT_EQ(timesPlayed("Baby powder pour.mp3"), 1);
  EXPECT_FALSE(inputOn());
  h().advance(2.6);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(milk->stage(), MilkView::kSecondScoop);
  EXPECT_EQ(milk->scoopState(), MilkView::kScoopAtRest);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);

  scoopIntoBottle();
  h().advance(3.6);
  EXPECT_EQ(milk->stage(), MilkView::kWater);
  EXPECT_TRUE(deviceTiltOn());
  EXPECT_EQ(timesPlayed("add some water.mp3"), 1);
  EXPECT_EQ(milk->jug()->getPosition(), Vec2(590, 750));
}

TEST_F(MilkViewTest, AnEmptyScoopAtTheArrowPoursNothing) {
  openScene();
  // The box's arrow, beside the box's opening: no powder yet, so nothing pours.
  finger().down(kScoopRest);
  finger().move({335, 800});
  finger().up({335, 800});
  EXPECT_EQ(milk->scoopState(), MilkView::kScoopAtRest);
  EXPECT_EQ(timesPlayed("Baby powder pour.mp3"), 0);
  EXPECT_EQ(timesPlayed("scoop.mp3"), 0);
  EXPECT_TRUE(inputOn());
}

TEST_F(MilkViewTest, AFullScoopLetGoAwayStaysFullAndFollowsAnyDrag) {
  openScene();
  finger().down(kScoopRest);
  finger().move(kBox);
  finger().move({kBox.x, kBox.y + 5});  // the box again: filled once
  EXPECT_EQ(timesPlayed("scoop.mp3"), 1);
  finger().up(kAwayFromEverything);
  EXPECT_EQ(milk->scoopState(), MilkView::kScoopDragged);
  auto* scoop = dynamic_cast<engine::Sprite*>(engine::testing::findImage("FV_milkpowderS1.png", false));
  ASSERT_NE(scoop, nullptr);
  EXPECT_EQ(scoop->getPosition(), kScoopRest);
  h().advance(0.3);  // the powder has filled the scoop

  // A drag that starts far from the scoop carries it, and it pours at the bottle.
  finger().down(kAwayFromEverything);
  finger().move({500, 400});
  EXPECT_EQ(scoop->getPosition(), Vec2(500, 400));
  finger().move(kBottleMouth);
  EXPECT_EQ(milk->scoopState(), MilkView::kScoopPoured);
  h().step();
  EXPECT_EQ(timesPlayed("Baby powder pour.mp3"), 1);
  EXPECT_EQ(timesPlayed("scoop.mp3"), 1);
}

TEST_F(MilkViewTest, ThePanelHidesWhileTheScoopIsDragged) {
  openScene();
  finger().down(kScoopRest);
  finger().move({500, 650});
  EXPECT_FALSE(milk->panel()->isVisible());
  finger().up({500, 650});
  EXPECT_TRUE(milk->panel()->isVisible());
}

TEST_F(MilkViewTest, TouchesDuringAPourAreLost) {
  openScene();
  scoopIntoBottle();
  h().advance(0.5);
  finger().down(kScoopRest);
  finger().move(kBox);
  finger().up(kBox);
  h().advance(2.1);
  EXPECT_EQ(milk->stage(), MilkView::kSecondScoop);
  EXPECT_EQ(timesPlayed("scoop.mp3"), 1);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1);
}

// ---- the shake and the end ----------------------------------------------------------------------

TEST_F(MilkViewTest, TheBottleShakesOnlyOnceTheWaterIsIn) {
  openScene();
  finger().tap(kBottle);
  toWaterStage();
  finger().tap(kBottle);
  EXPECT_EQ(milk->stage(), MilkView::kWater);
  EXPECT_EQ(timesPlayed("bottle shake.mp3"), 0);

  pourWater();
  finger().tap(kBottle);
  EXPECT_EQ(milk->stage(), MilkView::kShaking);
  const int taps = timesPlayed("Tap button.mp3");
  finger().tap(kBottle);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), taps);
  h().advance(4.0);
  EXPECT_EQ(timesPlayed("bottle shake.mp3"), 4);
  EXPECT_EQ(timesPlayed("Lid close.mp3"), 1);
}

TEST_F(MilkViewTest, TheFinishedBottleGoesBackToANewHubWaitingToBeFed) {
  openScene();
  toWaterStage();
  pourWater();
  finger().tap(kBottle);
  const double shaken = h().now();
  EXPECT_NEAR(runUntilLeft("MilkView", 10), shaken + 4.42 + 3.8, 1.0 / 60) << "4.42 s to the thanks, 3.8 s more";
  EXPECT_EQ(timesPlayed("thank you for help.mp3"), 1);
  EXPECT_EQ(h().runningLayerName(), "FeedView_Selection");
  EXPECT_EQ(isviewcomplete[1], 1);
  EXPECT_FALSE(isSubView);
  auto* bottle = engine::testing::findImage("FV_iconmilk-bottel 1.png");
  ASSERT_NE(bottle, nullptr) << "the full bottle waits in the hub";
}

// The back item leaves without the bottle marked, and never leaves the device's accelerometer on
// (in the water stage only the pour switched it off): level 3 (false) and level 4 (true).
class MilkBackItemTest : public MilkViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MilkBackItemTest, LeavesWithoutTheBottleAndWithTheTiltOff) {
  const bool overHub = GetParam();
  overHub ? openOverHub() : openScene();
  engine::RefPtr<MilkView> keep(milk);
  toWaterStage();
  ASSERT_TRUE(deviceTiltOn());
  ASSERT_TRUE(h().tapImage("SettingBack.png"));
  h().advance(1.5);
  EXPECT_FALSE(deviceTiltOn());
  EXPECT_FALSE(isSubView);
  EXPECT_EQ(isviewcomplete[1], 0);
  if (overHub) {
    EXPECT_EQ(h().runningLayerName(), "SleepView");
    EXPECT_EQ(hub->completionChecks, 1);
    EXPECT_EQ(hub->milkReady, 0);
    EXPECT_EQ(milk->getParent(), nullptr);
  } else {
    EXPECT_EQ(h().runningLayerName(), "FeedView_Selection");
    EXPECT_EQ(engine::testing::findImage("FV_iconmilk-bottel 1.png"), nullptr) << "no bottle waits";
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, MilkBackItemTest, ::testing::Bool());

TEST_F(MilkViewTest, OverTheBedtimeHubTheFinishedBottleTellsTheHubAndGoes) {
  openOverHub();
  engine::RefPtr<MilkView> keep(milk);
  EXPECT_EQ(milk->getScaleY(), 1) << "it shares the hub's squash";
  EXPECT_TRUE(isSubView);
  toWaterStage();
  pourWater();
  finger().tap(kBottle);
  h().advance(4.42 + 3.8 + 0.1);
  EXPECT_EQ(hub->milkReady, 1);
  EXPECT_EQ(milk->getParent(), nullptr);
  EXPECT_EQ(h().runningLayerName(), "SleepView") << "the hub's scene stays";
  EXPECT_FALSE(isSubView);
  EXPECT_EQ(isviewcomplete[1], 0);
  EXPECT_FALSE(deviceTiltOn());
}

TEST_F(MilkViewTest, InLevelThreeTheLayerIsSquashedForTheTallPhone) {
  openScene();
  EXPECT_FLOAT_EQ(milk->getScaleY(), 0.8f);
  EXPECT_TRUE(isSubView);
  EXPECT_EQ(h().screens().back(), "tundermoss : MilkView");
}

}  // namespace
