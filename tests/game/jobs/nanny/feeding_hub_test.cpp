// The feeding hub of level 3, played the way a child plays it: what each icon does with each item
// waiting, the three feedings dragged to the baby's mouth, and the level's completion.
#include "jobs/nanny/FeedView_Selection.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "helpers/GameFixture.h"
#include "screens/SettingPanel.h"

using engine::Vec2;

namespace {

constexpr int kBottle = 1, kJuice = 2, kMeal = 3;

// Points of the hub's own space (its layer is squashed on the screen).
constexpr Vec2 kBottleIcon = {120, 385};
constexpr Vec2 kCup = {665, 360};
constexpr Vec2 kBowl = {385, 320};
constexpr Vec2 kSpoon = {480, 500};
constexpr Vec2 kBottleAtMouth = {415, 440};  // the full bottle's centre in (390, 415, 50, 50)
constexpr Vec2 kCupAtMouth = {430, 300};  // the finger in (410, 280, 50, 50)
constexpr Vec2 kSpoonGrabbed = {460, 500};  // the spoon's centre 80 left of the finger
constexpr Vec2 kFingerSpoonInBowl = {460, 400};  // the spoon's box meets (350, 350, 70, 70)
constexpr Vec2 kFingerSpoonAtMouth = {480, 560};  // the spoon's box meets (385, 540, 50, 50)
constexpr Vec2 kSpoonScooped = {480, 400};

class FeedingHubTest : public GameTest {
 protected:
  // A hub built as it is after a sub-scene: the entry voice has played already.
  FeedView_Selection* openHub(int prepared = 0) {
    ISFeedvocal = true;
    if (prepared) isviewcomplete[prepared] = 1;
    hub = open<FeedView_Selection>(FeedView_Selection::createScene());
    return hub;
  }
  // A finger on the hub layer's own points (it is squashed on the screen in level 3).
  LayerFinger finger() { return {h(), hub}; }

  void giveBottle() {
    finger().down(kBottleIcon);
    finger().move({300, 420});
    finger().move(kBottleAtMouth);
    finger().up(kBottleAtMouth);
  }
  void giveJuice() {
    finger().down(kCup);
    finger().move({550, 320});
    finger().move(kCupAtMouth);
    finger().up(kCupAtMouth);
  }
  // One spoonful: into the bowl, then to the mouth; the finger lifts after each.
  void feedSpoonful() {
    finger().down(hub->spoon()->getPosition() + Vec2(60, 0));  // the spoon's right end
    finger().move(kFingerSpoonInBowl);
    finger().up(kFingerSpoonInBowl);
    h().advance(0.7);
    finger().down(kSpoonScooped);
    finger().move({480, 480});
    finger().move(kFingerSpoonAtMouth);
    finger().up(kFingerSpoonAtMouth);
  }

  FeedView_Selection* hub = nullptr;
};

// ---- what each icon does ------------------------------------------------------------------------

enum class Outcome { Opens, Drags, Nothing };

struct IconCase {
  int prepared;  // 0: nothing waits
  const char* touched;
  Vec2 point;
  Outcome outcome;
  const char* opens = nullptr;  // the sub-scene, for Opens
};

std::ostream& operator<<(std::ostream& out, const IconCase& c) {
  return out << "prepared " << c.prepared << ", touched " << c.touched;
}

class FeedingHubIconTest : public FeedingHubTest, public ::testing::WithParamInterface<IconCase> {};

// An icon opens its sub-scene (at once) only while nothing waits; while an item waits only that item
// drags, and the other icons do nothing at all.
TEST_P(FeedingHubIconTest, DoesWhatTheWaitingItemAllows) {
  const IconCase c = GetParam();
  engine::RefPtr<FeedView_Selection> keep(openHub(c.prepared));  // the bottle icon replaces it
  finger().down(c.point);
  const Vec2 bottleBefore = hub->fullBottle()->getPosition();
  const Vec2 cupBefore = hub->cupLayer()->getPosition();
  const Vec2 spoonBefore = hub->spoon()->getPosition();
  finger().move(c.point + Vec2(-40, 30));
  const bool moved = hub->fullBottle()->getPosition() != bottleBefore || hub->cupLayer()->getPosition() != cupBefore ||
                     hub->spoon()->getPosition() != spoonBefore;
  finger().up(c.point + Vec2(-40, 30));
  h().step();
  switch (c.outcome) {
    case Outcome::Opens:
      EXPECT_EQ(h().runningLayerName(), c.opens);
      EXPECT_EQ(timesPlayed("Tap button.mp3"), 1);
      break;
    case Outcome::Drags:
      EXPECT_EQ(h().runningLayerName(), "FeedView_Selection");
      EXPECT_TRUE(moved);
      EXPECT_EQ(timesPlayed("Tap button.mp3"), 1);
      break;
    case Outcome::Nothing:
      EXPECT_EQ(h().runningLayerName(), "FeedView_Selection");
      EXPECT_FALSE(moved);
      EXPECT_EQ(timesPlayed("Tap button.mp3"), 0);
      break;
  }
  if (c.outcome != Outcome::Opens) {
    EXPECT_EQ(isviewcomplete[c.prepared], c.prepared ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(PreparedByTouched, FeedingHubIconTest,
                         ::testing::Values(IconCase{0, "bottle", kBottleIcon, Outcome::Opens, "MilkView"},
                                           IconCase{0, "bowl", kBowl, Outcome::Opens, "FeedView"},
                                           IconCase{0, "spoon's place", kSpoon, Outcome::Nothing},
                                           IconCase{kBottle, "bottle", kBottleIcon, Outcome::Drags},
                                           IconCase{kBottle, "cup", kCup, Outcome::Nothing},
                                           IconCase{kBottle, "bowl", kBowl, Outcome::Nothing},
                                           IconCase{kJuice, "cup", kCup, Outcome::Drags},
                                           IconCase{kJuice, "bottle", kBottleIcon, Outcome::Nothing},
                                           IconCase{kJuice, "bowl", kBowl, Outcome::Nothing},
                                           IconCase{kMeal, "spoon", kSpoonGrabbed, Outcome::Drags},
                                           IconCase{kMeal, "bottle", kBottleIcon, Outcome::Nothing},
                                           IconCase{kMeal, "cup", kCup, Outcome::Nothing}));

// ---- items let go short of the mouth ------------------------------------------------------------

TEST_F(FeedingHubTest, AnItemLetGoShortOfTheMouthGoesBackAndItsHintReturns) {
  struct Case {
    int prepared;
    Vec2 grab;
    std::string image;
    Vec2 home;
  };
  for (const Case& c :
       {Case{kBottle, kBottleIcon, "FV_iconmilk-bottel 1.png", {120, 385}},
        Case{kJuice, kCup, "FV_cup0.png", {665, 360}}, Case{kMeal, kSpoonGrabbed, "FV_Spoon_cold 2.png", {480, 500}}}) {
    SCOPED_TRACE(c.image);
    resetGameState();
    openHub(c.prepared);
    finger().down(c.grab);
    finger().move({600, 650});
    EXPECT_FALSE(hub->panel()->isVisible()) << "the panel hides while an item is carried";
    finger().up({600, 650});
    EXPECT_TRUE(hub->panel()->isVisible());
    engine::Node* item = engine::testing::findImage(c.image);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getParent()->convertToWorldSpace(item->getPosition()), finger().at(c.home));
    EXPECT_EQ(isviewcomplete[c.prepared], 1) << "still waiting";
    h().advance(0.6);
    auto* hand = engine::testing::findImage("Common_Indication_Hand.png");
    ASSERT_NE(hand, nullptr) << "the hint is back";
    EXPECT_GT(hand->getNumberOfRunningActions(), 0u);
  }
}

// ---- the feedings ------------------------------------------------------------------------------

TEST_F(FeedingHubTest, TheBottleDrinksAsSoonAsItReachesTheMouth) {
  openHub(kBottle);
  finger().down(kBottleIcon);
  finger().move(kBottleAtMouth);  // the finger has not lifted
  EXPECT_FALSE(inputOn());
  EXPECT_TRUE(IsMilkDrunk);
  EXPECT_EQ(isviewcomplete[kBottle], 0);
  EXPECT_FALSE(hub->fullBottle()->isVisible()) << "the drinking bottle takes its place";
  EXPECT_EQ(hub->fullBottle()->getPosition(), Vec2(120, 385));
  h().advance(2.2);
  EXPECT_EQ(timesPlayed("Baby_Drink.mp3"), 1);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  h().advance(1.1);
  EXPECT_FALSE(inputOn()) << "until the smile is over";
  h().advance(0.2);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(timesPlayed("Baby_Smile.mp3"), 1);
  ASSERT_NE(hub->baby(), nullptr);
  ASSERT_NE(hub->baby()->getCurrent(0), nullptr);
  EXPECT_EQ(hub->baby()->getCurrent(0)->getAnimationName(), "Idle_EB") << "content, for good";
  EXPECT_TRUE(engine::testing::runsRepeatingAction(engine::testing::findImage("FV_cup0.png")));
  EXPECT_TRUE(engine::testing::runsRepeatingAction(engine::testing::findImage("FV_bowl_front.png")));
  EXPECT_FALSE(engine::testing::runsRepeatingAction(engine::testing::findImage("FV_iconmilk-bottel.png")));
}

TEST_F(FeedingHubTest, TheCupNeedsTheFingerItselfAtTheMouth) {
  openHub(kJuice);
  finger().down(kCup);
  finger().move({470, 350});  // the cup's centre would be near the mouth, the finger is not
  EXPECT_FALSE(IsJuiceDrunk);
  finger().move(kCupAtMouth);
  EXPECT_TRUE(IsJuiceDrunk);
  EXPECT_EQ(isviewcomplete[kJuice], 0);
  h().advance(4.1);
  EXPECT_EQ(hub->cupLayer()->getPosition(), Vec2(0, 0)) << "the cup is back in its place";
  h().advance(1.0);
  EXPECT_TRUE(inputOn());
}

TEST_F(FeedingHubTest, TheMealTakesExactlyTwoSpoonfuls) {
  openHub(kMeal);
  auto* bowlFood = engine::testing::findImage("FV_bowlitemicon.png", false);
  ASSERT_NE(bowlFood, nullptr);
  EXPECT_EQ(bowlFood->getOpacity(), 255);

  // An empty spoon at the mouth does nothing.
  finger().down(kSpoonGrabbed);
  finger().move(kFingerSpoonAtMouth);
  EXPECT_EQ(timesPlayed("Baby_Eat.mp3"), 0);
  finger().up(kFingerSpoonAtMouth);
  EXPECT_EQ(hub->spoon()->getPosition(), Vec2(480, 500));

  // The first spoonful; the loaded spoon going through the bowl again on its way takes no more.
  finger().down(kSpoonGrabbed);
  finger().move(kFingerSpoonInBowl);
  finger().up(kFingerSpoonInBowl);
  h().advance(0.7);
  EXPECT_EQ(bowlFood->getOpacity(), 130);
  finger().down(kSpoonScooped);
  finger().move(kFingerSpoonInBowl + Vec2(0, 10));
  h().advance(0.6);
  EXPECT_EQ(bowlFood->getOpacity(), 130);
  finger().move(kFingerSpoonAtMouth);
  finger().up(kFingerSpoonAtMouth);
  h().advance(3.6);
  EXPECT_TRUE(inputOn());
  EXPECT_FALSE(IsMealEaten);
  EXPECT_EQ(timesPlayed("Baby_Eat.mp3"), 1);
  EXPECT_TRUE(engine::testing::isShown(engine::testing::findImage("Common_Indication_Hand.png", false)))
      << "the tap hint is back";

  // The second: the bowl is empty and the spoon leaves.
  feedSpoonful();
  EXPECT_EQ(bowlFood->getOpacity(), 0);
  h().advance(3.6);
  EXPECT_TRUE(IsMealEaten);
  EXPECT_EQ(isviewcomplete[kMeal], 0);
  EXPECT_EQ(timesPlayed("Baby_Eat.mp3"), 2);
  EXPECT_GT(hub->spoon()->getPositionX(), 1000) << "the spoon has left";
  EXPECT_FALSE(engine::testing::runsRepeatingAction(engine::testing::findImage("FV_bowl_front.png")));
}

TEST_F(FeedingHubTest, TouchesWhileTheBabyDrinksAreLost) {
  openHub(kBottle);
  giveBottle();
  h().advance(1.0);
  finger().tap(kBottleIcon);  // nothing waits now, but input is off
  h().advance(0.5);
  EXPECT_EQ(h().runningLayerName(), "FeedView_Selection");
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1);
}

// ---- completion ---------------------------------------------------------------------------------

// The level completes only after the third item, a set time after its feeding, and only once.
TEST_F(FeedingHubTest, CompletesAfterTheThirdItemOnce) {
  struct Case {
    int last;
    double checkDelay;
  };
  for (const Case& c : {Case{kBottle, 2.5}, Case{kJuice, 3.0}, Case{kMeal, 3.5}}) {
    SCOPED_TRACE(c.last);
    resetGameState();
    IsMilkDrunk = c.last != kBottle;
    IsJuiceDrunk = c.last != kJuice;
    IsMealEaten = c.last != kMeal;
    openHub(c.last);
    const int phaseBefore = timesPlayed("PhaseComplete.mp3");
    double fedAt = 0;
    if (c.last == kBottle) {
      giveBottle();
      fedAt = h().now() - 2.0 / 60;
    } else if (c.last == kJuice) {
      giveJuice();
      fedAt = h().now() - 2.0 / 60;
    } else {
      feedSpoonful();
      h().advance(3.6);
      feedSpoonful();
      fedAt = h().now() - 2.0 / 60;
    }
    h().advance(fedAt + c.checkDelay - 0.05 - h().now());
    EXPECT_FALSE(IsFeedingComplete);
    h().advance(0.1);
    EXPECT_TRUE(IsFeedingComplete);
    h().advance(0.2);
    EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), phaseBefore + 1);
    EXPECT_TRUE(engine::testing::runsRepeatingAction(hub->panel()->nextItem));
  }
}

TEST_F(FeedingHubTest, TwoItemsDoNotComplete) {
  IsMilkDrunk = true;
  openHub(kJuice);
  giveJuice();
  h().advance(6);
  EXPECT_TRUE(IsJuiceDrunk);
  EXPECT_FALSE(IsFeedingComplete);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 0);
  EXPECT_FALSE(engine::testing::runsRepeatingAction(hub->panel()->nextItem));
}

TEST_F(FeedingHubTest, FeedingAgainAfterCompletionCelebratesNoMore) {
  IsMilkDrunk = IsJuiceDrunk = IsMealEaten = IsFeedingComplete = true;
  openHub(kBottle);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(hub->panel()->nextItem)) << "built complete";
  giveBottle();
  h().advance(6);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 0);
}

// ---- the first hub of a run ----------------------------------------------------------------------

TEST_F(FeedingHubTest, OnlyTheFirstHubOfARunSpeaksAndLocksInput) {
  hub = open<FeedView_Selection>(FeedView_Selection::createScene());
  EXPECT_TRUE(ISFeedvocal);
  EXPECT_FALSE(inputOn());
  h().advance(1.0);
  EXPECT_EQ(timesPlayed("FV_Sound2.mp3"), 1);
  h().advance(3.7);
  EXPECT_FALSE(inputOn());
  h().advance(0.1);
  EXPECT_TRUE(inputOn()) << "1.0 s + 3.78 s after the start";

  hub = open<FeedView_Selection>(FeedView_Selection::createScene());
  EXPECT_TRUE(inputOn());
  h().advance(5);
  EXPECT_EQ(timesPlayed("FV_Sound2.mp3"), 1);
  EXPECT_EQ(Which_level, 2);
}

TEST_F(FeedingHubTest, WithNothingWaitingTheBabyCries) {
  IsMilkDrunk = IsJuiceDrunk = IsMealEaten = true;
  openHub();
  h().advance(0.1);
  ASSERT_NE(hub->baby(), nullptr);
  ASSERT_NE(hub->baby()->getCurrent(0), nullptr);
  EXPECT_EQ(hub->baby()->getCurrent(0)->getAnimationName(), "Cry");
  EXPECT_EQ(timesPlayed("Baby_cry (2 Time Repeat).mp3"), 1);
  h().advance(4.1);
  EXPECT_EQ(timesPlayed("Baby_cry (2 Time Repeat).mp3"), 2) << "the crying loops";
}

}  // namespace
