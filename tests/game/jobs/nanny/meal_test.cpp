// The meal of level 3, cooked the way a child cooks it: the stove switched on, the water and the
// cheese poured by tilting with the stove timer between, then mashing, butter, salt and stirring.
#include "jobs/nanny/FeedView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "helpers/GameFixture.h"
#include "jobs/nanny/FeedView_Selection.h"
#include "toolkit/HintAnimation.h"

using engine::Vec2;

namespace {

// Points of the meal's own space (its layer is squashed on the screen).
constexpr Vec2 kSwitch = {490, 260};
constexpr Vec2 kMasherHome = {490, 675};
constexpr Vec2 kButterHome = {385, 700};
constexpr Vec2 kSpoonHome = {550, 650};
constexpr Vec2 kOnTheFood = {395, 430};
// The finger that puts the masher's tip (150 below it) over the points: one, or two at once.
constexpr Vec2 kMashFirst = {265, 610}, kMashLast = {515, 610}, kMashMiddleTwo = {385, 607};
// The finger that puts the spoon's tip (30 left of it, 110 below) over stir points.
Vec2 stirFinger(Vec2 tip) { return tip + Vec2(30, 110); }

bool deviceTiltOn() { return engine::Director::instance().getEventDispatcher().isAccelerometerEnabled(); }

class MealTest : public GameTest {
 protected:
  FeedView* openMeal() {
    Which_level = 2;
    meal = open<FeedView>(FeedView::createScene());
    return meal;
  }
  LayerFinger finger() { return {h(), meal}; }
  void tilt(double x) {
    h().tilt(x, 0, 0);
    h().step();
    h().tilt(0, 0, 0);
  }

  // Each step as a child plays it, from the one before.
  void toWaterStage() {
    openMeal();
    h().advance(2.1);
    finger().tap(kSwitch);
    h().advance(2.1);
    ASSERT_EQ(meal->waterStage(), FeedView::kStageOpen);
  }
  void toCheeseStage() {
    toWaterStage();
    tilt(-0.6);
    h().advance(10.3 + 3.6);
    ASSERT_EQ(meal->cheeseStage(), FeedView::kStageOpen);
  }
  void toMashing() {
    toCheeseStage();
    tilt(-0.6);
    h().advance(10.3 + 2.6);
    ASSERT_EQ(meal->cookingLayer()->getScale(), 1);
  }
  void mash(const std::vector<Vec2>& fingers) {
    finger().down(kMasherHome);
    for (Vec2 p : fingers) finger().move(p);
    finger().up(fingers.back());
  }
  void toButter() {
    toMashing();
    mash({kMashFirst, kMashMiddleTwo, kMashLast});
    h().advance(1.6);
  }
  void toSaltStage() {
    toButter();
    h().drag(finger().at(kButterHome), finger().at(kOnTheFood), 0.3);
    h().advance(4.1);
    ASSERT_EQ(meal->saltStage(), FeedView::kStageOpen);
  }
  void toStirring() {
    toSaltStage();
    tilt(-0.2);
    h().advance(4.1);
  }
  std::string foodImage() const { return meal->food()->imageName(); }

  FeedView* meal = nullptr;
};

// ---- the tilts ----------------------------------------------------------------------------------

enum class Stage { Water, Cheese, Salt };

struct TiltCase {
  Stage stage;
  double x;
  bool pours;  // within 60 readings
};

std::ostream& operator<<(std::ostream& out, const TiltCase& c) {
  const char* names[] = {"water", "cheese", "salt"};
  return out << names[static_cast<int>(c.stage)] << " at x = " << c.x;
}

class MealTiltTest : public MealTest, public ::testing::WithParamInterface<TiltCase> {};

// Each pour acts only in its own stage: the water by the milk jug's rule (turns that add up to
// -67 degrees, or x <= -0.5 at once), the cheese on one reading of x <= -0.5, the salt on one of
// x <= -0.1. Tilting to the right never pours. Each pour switches the device's sensor off.
TEST_P(MealTiltTest, PoursOnlyOnItsOwnRule) {
  const TiltCase c = GetParam();
  if (c.stage == Stage::Water) toWaterStage();
  if (c.stage == Stage::Cheese) toCheeseStage();
  if (c.stage == Stage::Salt) toSaltStage();
  auto stage = [&] {
    return c.stage == Stage::Water    ? meal->waterStage()
           : c.stage == Stage::Cheese ? meal->cheeseStage()
                                      : meal->saltStage();
  };
  h().tilt(c.x, 0, 0);
  for (int i = 0; i < 60 && stage() == FeedView::kStageOpen; ++i) h().step();
  h().tilt(0, 0, 0);
  EXPECT_EQ(stage(), c.pours ? FeedView::kStageDone : FeedView::kStageOpen);
  EXPECT_EQ(deviceTiltOn(), !c.pours);
  EXPECT_EQ(inputOn(), !c.pours) << "a pour locks input";
}

INSTANTIATE_TEST_SUITE_P(StagesAndReadings, MealTiltTest,
                         ::testing::Values(TiltCase{Stage::Water, -0.6, true}, TiltCase{Stage::Water, -0.3, true},
                                           TiltCase{Stage::Water, -0.1, false}, TiltCase{Stage::Water, 0.8, false},
                                           TiltCase{Stage::Cheese, -0.5, true}, TiltCase{Stage::Cheese, -0.45, false},
                                           TiltCase{Stage::Cheese, 0.8, false}, TiltCase{Stage::Salt, -0.1, true},
                                           TiltCase{Stage::Salt, -0.09, false}, TiltCase{Stage::Salt, 0.8, false}));

TEST_F(MealTest, TheWaterTakesTheMilkJugsTurnsTheCheeseBowlTipsInOneGo) {
  toWaterStage();
  h().tilt(-0.3, 0, 0);
  int readings = 0;
  while (meal->waterStage() == FeedView::kStageOpen && readings < 60) {
    h().step();
    ++readings;
  }
  h().tilt(0, 0, 0);
  EXPECT_EQ(readings, 14);

  h().advance(10.3 + 3.6);
  ASSERT_EQ(meal->cheeseStage(), FeedView::kStageOpen);
  tilt(-0.45);
  h().step(2);
  EXPECT_EQ(meal->cheeseBowl()->getRotation(), 0) << "no gradual turn";
  tilt(-1.0);
  h().step(2);
  EXPECT_NEAR(meal->cheeseBowl()->getRotation(), -100, 1e-3);
}

// ---- the stove timer ----------------------------------------------------------------------------

TEST_F(MealTest, TheTimerCountsDownFromEachPour) {
  toWaterStage();
  EXPECT_EQ(meal->timerLabel()->getString(), "00:00");
  EXPECT_EQ(meal->timerLabel()->getScale(), 1) << "shown once the stove is on";
  tilt(-0.6);
  const double poured = h().now();
  auto at = [&](double seconds) {
    h().advance(poured + seconds - h().now());
    return meal->timerLabel()->getString();
  };
  EXPECT_EQ(at(0.05), "00:25");
  EXPECT_EQ(at(2.95), "00:25");
  EXPECT_EQ(at(3.05), "00:24");
  EXPECT_EQ(at(7.25), "00:10");
  EXPECT_EQ(at(7.55), "00:09");
  EXPECT_EQ(at(10.15), "00:01");
  EXPECT_EQ(at(10.25), "00:00");
  EXPECT_EQ(at(12), "00:00") << "it stops at the end";

  // The second run starts from 25 again.
  h().advance(2);
  ASSERT_EQ(meal->cheeseStage(), FeedView::kStageOpen);
  tilt(-0.6);
  const double cheese = h().now();
  h().advance(0.05);
  EXPECT_EQ(meal->timerLabel()->getString(), "00:25");
  h().advance(cheese + 3.05 - h().now());
  EXPECT_EQ(meal->timerLabel()->getString(), "00:24");
  EXPECT_FALSE(inputOn()) << "off from the cheese pour until the cooking layer";
  h().advance(cheese + 10.25 - h().now());
  EXPECT_EQ(meal->timerLabel()->getString(), "00:00");
  EXPECT_EQ(meal->cookingLayer()->getScale(), 1);
  EXPECT_EQ(meal->stoveLayer()->getScale(), 0);
  h().advance(2.4);
  EXPECT_FALSE(inputOn());
  h().advance(0.2);
  EXPECT_TRUE(inputOn());
}

// ---- steps out of turn ---------------------------------------------------------------------------

TEST_F(MealTest, NothingWorksBeforeItsStep) {
  openMeal();
  finger().tap(kSwitch);  // input is off for the first 2 s
  EXPECT_EQ(timesPlayed("switch on off.mp3"), 0);
  h().advance(2.1);
  h().tilt(-1, 0, 0);
  h().step(3);
  h().tilt(0, 0, 0);
  EXPECT_EQ(meal->waterStage(), 0) << "no tilt before the stove is on";
  // The tools' places before the cooking layer is shown.
  for (Vec2 p : {kMasherHome, kButterHome, kSpoonHome}) finger().tap(p);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 0);

  finger().tap(kSwitch);
  finger().tap(kSwitch);
  EXPECT_EQ(timesPlayed("switch on off.mp3"), 1) << "the switch turns once";
}

// ---- mashing, butter, stirring ------------------------------------------------------------------

// A point counts on its own even when one move takes two: the food changes at two points and
// the mashing ends at four, whichever move brings them.
TEST_F(MealTest, MashingCountsEachPointOnItsOwn) {
  struct Order {
    const char* name;
    std::vector<Vec2> fingers;
  };
  for (const Order& o : {Order{"two at once passing 2", {kMashFirst, kMashMiddleTwo}},
                         Order{"two at once reaching 4", {kMashFirst, kMashLast, kMashMiddleTwo}}}) {
    SCOPED_TRACE(o.name);
    resetGameState();
    standInForUnbuiltScenes();
    toMashing();
    mash(std::vector<Vec2>(o.fingers.begin(), o.fingers.end() - 1));
    const int before = meal->mashCount();
    mash({o.fingers.back()});
    EXPECT_EQ(meal->mashCount() - before, before == 1 ? 2 : 3) << "4 is counted as done (5)";
    if (before == 1) {
      EXPECT_EQ(foodImage(), "SV_fs_dw_1.png");
      mash({kMashLast});
    }
    EXPECT_EQ(meal->mashCount(), 5);
    EXPECT_EQ(foodImage(), "SV_fs_dw_2.png");
    EXPECT_FALSE(inputOn());
    h().advance(1.6);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(meal->butter()->getPosition(), kButterHome);
  }
}

TEST_F(MealTest, AMasherLetGoEarlyGoesBackAndKeepsItsPoints) {
  toMashing();
  mash({kMashFirst});
  EXPECT_EQ(meal->mashCount(), 1);
  auto* masher = engine::testing::findImage("SV_smash_tool.png");
  ASSERT_NE(masher, nullptr);
  EXPECT_EQ(masher->getPosition(), kMasherHome);
  mash({kMashFirst});  // the used point does not count again
  EXPECT_EQ(meal->mashCount(), 1);
}

TEST_F(MealTest, ButterLetGoAwayFromTheFoodGoesBackWithItsHint) {
  toButter();
  h().drag(finger().at(kButterHome), finger().at({600, 500}), 0.3);
  EXPECT_FALSE(meal->butterAdded());
  EXPECT_EQ(meal->butter()->getPosition(), kButterHome);
  h().advance(0.5);
  engine::Sprite* hand = meal->hints()->getHand();
  EXPECT_EQ(hand->getPosition(), Vec2(450, 710));
  EXPECT_TRUE(engine::testing::runsRepeatingAction(hand));

  h().drag(finger().at(kButterHome), finger().at(kOnTheFood), 0.3);
  EXPECT_TRUE(meal->butterAdded());
  h().advance(4.1);
  EXPECT_EQ(meal->saltStage(), FeedView::kStageOpen);
  EXPECT_TRUE(deviceTiltOn());
}

TEST_F(MealTest, StirringCountsEachPointOnItsOwnAndEndsInANewHub) {
  toStirring();
  ASSERT_TRUE(inputOn());
  finger().down(kSpoonHome);
  for (Vec2 tip : {Vec2(220, 500), Vec2(330, 530), Vec2(400, 530)}) finger().move(stirFinger(tip));
  EXPECT_EQ(meal->stirCount(), 3);
  finger().move(stirFinger({465, 420}));  // two at once: 3 to 5
  EXPECT_EQ(meal->stirCount(), 5);
  h().advance(0.6);
  EXPECT_EQ(meal->butter()->getOpacity(), 150);
  EXPECT_EQ(meal->saltOnFood()->getOpacity(), 150);
  finger().up(stirFinger({465, 420}));
  EXPECT_EQ(meal->stirCount(), 5) << "a spoon let go keeps its points";

  finger().down(kSpoonHome);
  finger().move(stirFinger({330, 420}));  // two more: 7
  finger().move(stirFinger({220, 420}));  // the last
  EXPECT_EQ(meal->stirCount(), 8);
  EXPECT_FALSE(inputOn());
  h().advance(0.6);
  EXPECT_EQ(meal->butter()->getOpacity(), 0);
  EXPECT_GT(runUntilLeft("FeedView", 5), 0) << "2.5 s after the last point, the round fade";
  h().advance(1.1);
  EXPECT_EQ(h().runningLayerName(), "FeedView_Selection");
  EXPECT_EQ(isviewcomplete[3], 1);
  EXPECT_FALSE(isSubView);
  EXPECT_NE(engine::testing::findImage("FV_Spoon_cold 2.png"), nullptr) << "the spoon waits in the hub";
}

// ---- leaving ------------------------------------------------------------------------------------

// The back item, in any tilt stage: the hub without the meal marked, and the device's sensor off
// (only a pour switched it off).
TEST_F(MealTest, TheBackItemLeavesWithTheMealNotMarkedAndTheTiltOff) {
  toCheeseStage();
  ASSERT_TRUE(deviceTiltOn());
  ASSERT_TRUE(h().tapImage("SettingBack.png"));
  h().advance(1.5);
  EXPECT_EQ(h().runningLayerName(), "FeedView_Selection");
  EXPECT_FALSE(deviceTiltOn());
  EXPECT_EQ(isviewcomplete[3], 0);
  EXPECT_FALSE(isSubView);
}

TEST_F(MealTest, TheHubsBowlOpensTheMeal) {
  ISFeedvocal = true;
  auto* hub = open<FeedView_Selection>(FeedView_Selection::createScene());
  LayerFinger({h(), hub}).tap({385, 320});
  EXPECT_EQ(h().runningLayerName(), "FeedView");
  EXPECT_TRUE(isSubView);
  EXPECT_EQ(h().screens().back(), "tundermoss : FeedView");
}

}  // namespace
