// The bedtime hub, played the way a child plays it: the blanket kicked off and dragged back, the
// milk bottle made in its child layer and dragged to the baby's lips, the sleep once every task
// is done with the blanket on.
#include "jobs/nanny/SleepView.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/nodes/Menu.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "helpers/GameFixture.h"
#include "helpers/MilkBottleSteps.h"
#include "jobs/nanny/MilkView.h"
#include "screens/SettingPanel.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/SkeletonSprite.h"

using engine::Vec2;

namespace {

constexpr Vec2 kMilkIcon = {120, 315};
constexpr Vec2 kBlanketOn = {385, 85};
constexpr Vec2 kBlanketKicked = {314, -15};  // (384, 85) moved by (-70, -100)
constexpr Vec2 kGrabKicked = {314, 270};  // inside the band from y 235 to the kicked top edge, 305
constexpr Vec2 kIntoTheMouth = {385, 365};  // inside (360, 340, 50, 50)

class SleepViewTest : public GameTest {
 protected:
  SleepView* openHub() {
    hub = open<SleepView>(SleepView::createScene());
    return hub;
  }
  LayerFinger finger() { return {h(), hub}; }
  double sinceBuilt() const { return harness->now() - builtAt; }
  // Advances to `seconds` after the hub was built.
  void advanceTo(double seconds) { h().advance(seconds - sinceBuilt()); }

  std::string animationOn(int track) const {
    const auto* entry = hub->baby()->getCurrent(track);
    return entry ? entry->getAnimationName() : std::string();
  }
  MilkView* milkChild() const { return childOfClass<MilkView>(hub); }

  // The kicked blanket (its kick over) dragged from the grab band into the drop rectangle.
  void returnBlanket() {
    ASSERT_TRUE(hub->isBlanketOff());
    const Vec2 offset = kGrabKicked - hub->blanket()->getPosition();
    finger().down(kGrabKicked);
    finger().move({350, 200});
    finger().move(kBlanketOn + offset);
    finger().up(kBlanketOn + offset);
    ASSERT_FALSE(hub->isBlanketOff());
  }
  // The milk icon tapped and the bottle made in the child layer, to its end.
  void makeBottle() {
    finger().tap(kMilkIcon);
    h().advance(0.25);
    MilkView* milk = milkChild();
    ASSERT_NE(milk, nullptr);
    milk_steps::makeBottle(h(), {h(), milk});
    ASSERT_EQ(milkChild(), nullptr);
    ASSERT_TRUE(hub->isBottleReady());
  }
  // The waiting bottle dragged to her mouth.
  void giveBottle() {
    finger().down(kMilkIcon);
    finger().move({250, 340});
    finger().move(kIntoTheMouth);
    finger().up(kIntoTheMouth);
  }
  // The milk layer's back item (the front-most SettingBack.png), then its 0.3 s bounce.
  void closeChildByBackItem() {
    ASSERT_TRUE(h().tapImage("SettingBack.png"));
    h().advance(0.4);
  }

  SleepView* hub = nullptr;
};

// ---- the blanket --------------------------------------------------------------------------------

TEST_F(SleepViewTest, TheBabyKicksEightSecondsAfterTheStartAndAfterEachReturn) {
  openHub();
  EXPECT_EQ(hub->blanket()->getPosition(), Vec2(384, 85));
  EXPECT_TRUE(engine::testing::runsRepeatingAction(hub->milkIcon()));
  advanceTo(7.95);
  EXPECT_FALSE(hub->isBlanketOff());
  advanceTo(8.05);
  ASSERT_TRUE(hub->isBlanketOff());
  EXPECT_EQ(animationOn(1), "Sad_EB");
  for (engine::Sprite* icon : {hub->milkIcon(), hub->brushIcon(), hub->bookIcon()}) {
    EXPECT_EQ(icon->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(icon->getScale(), 1);
  }
  EXPECT_FALSE(hub->blanketOutline()->isVisible());
  h().advance(0.5);
  EXPECT_TRUE(hub->blanketOutline()->isVisible()) << "shown 0.4 s into the kick";
  EXPECT_EQ(hub->blanket()->getPosition(), kBlanketKicked);

  returnBlanket();
  const double returned = h().now();
  EXPECT_FALSE(hub->blanketOutline()->isVisible());
  h().advance(0.4);
  EXPECT_EQ(hub->blanket()->getPosition(), kBlanketOn);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(hub->brushIcon())) << "the pulses are back";
  h().advance(returned + 7.9 - h().now());
  EXPECT_FALSE(hub->isBlanketOff());
  h().advance(0.2);
  EXPECT_TRUE(hub->isBlanketOff());
}

// The grab band after the kick, with the pack's blanket (760 x 640 at (314, -15)): 373 to each
// side of its centre, from y 235 to its top edge at 305.
struct GrabCase {
  Vec2 at;
  bool grabs;
};
class SleepViewBlanketGrabTest : public SleepViewTest, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(SleepViewBlanketGrabTest, GrabsInsideTheBandOnly) {
  const GrabCase c = GetParam();
  openHub();
  ASSERT_EQ(hub->blanket()->getContentSize(), engine::Size(760, 640));
  advanceTo(8.7);
  ASSERT_EQ(hub->blanket()->getPosition(), kBlanketKicked);
  finger().down(c.at);
  EXPECT_EQ(hub->isDraggingBlanket(), c.grabs) << c.at.x << ", " << c.at.y;
  EXPECT_EQ(hub->panel()->isVisible(), !c.grabs);
  finger().move(c.at + Vec2(20, 20));
  EXPECT_EQ(hub->blanket()->getPosition(), c.grabs ? kBlanketKicked + Vec2(20, 20) : kBlanketKicked);
}

INSTANTIATE_TEST_SUITE_P(Points, SleepViewBlanketGrabTest,
                         ::testing::Values(GrabCase{{314, 236}, true}, GrabCase{{314, 304}, true},
                                           GrabCase{{-58, 250}, true}, GrabCase{{686, 250}, true},
                                           GrabCase{{314, 230}, false}, GrabCase{{314, 310}, false},
                                           GrabCase{{690, 250}, false}, GrabCase{{384, 100}, false}));

TEST_F(SleepViewTest, AGrabDuringTheKickIsIgnored) {
  openHub();
  advanceTo(8.2);
  ASSERT_TRUE(hub->isBlanketOff());
  const Vec2 p = hub->blanket()->getPosition() + Vec2(0, 285);  // in the moving blanket's band
  finger().down(p);
  EXPECT_FALSE(hub->isDraggingBlanket());
  finger().up(p);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 0);
}

TEST_F(SleepViewTest, ABlanketDroppedOutsideStaysOffWhereItLies) {
  openHub();
  advanceTo(8.7);
  // Dragged far off: held inside x 300 to 470, y -20 to 150.
  finger().down(kGrabKicked);
  finger().move({900, 900});
  EXPECT_EQ(hub->blanket()->getPosition(), Vec2(470, 150));
  finger().move({-900, -900});
  EXPECT_EQ(hub->blanket()->getPosition(), Vec2(300, -20));
  finger().move(kGrabKicked + Vec2(20, 40));
  finger().up(kGrabKicked + Vec2(20, 40));
  EXPECT_EQ(hub->blanket()->getPosition(), Vec2(334, 25)) << "x 334 is left of the drop rectangle";
  EXPECT_TRUE(hub->isBlanketOff());
  EXPECT_TRUE(hub->panel()->isVisible());
  EXPECT_TRUE(hub->blanketOutline()->isVisible());

  // No kick is pending while it is off, and it can be taken up again from where it lies.
  h().advance(10);
  EXPECT_EQ(hub->blanket()->getPosition(), Vec2(334, 25));
  returnBlanket();
}

TEST_F(SleepViewTest, IconsAreIgnoredWhileTheBlanketIsOff) {
  openHub();
  advanceTo(8.7);
  finger().tap(kMilkIcon);
  h().advance(0.5);
  EXPECT_FALSE(isSubView);
  EXPECT_EQ(milkChild(), nullptr);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 0);
  returnBlanket();
  h().advance(0.4);
  finger().tap(kMilkIcon);
  EXPECT_TRUE(isSubView);
  h().advance(0.25);
  EXPECT_NE(milkChild(), nullptr);
}

// ---- opening a child layer -----------------------------------------------------------------------

TEST_F(SleepViewTest, TheMilkIconOpensTheBottleOverTheHub) {
  openHub();
  finger().tap(kMilkIcon);
  EXPECT_TRUE(isSubView);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1);
  EXPECT_EQ(milkChild(), nullptr) << "after the icon's bounce";
  h().advance(0.2);
  MilkView* milk = milkChild();
  ASSERT_NE(milk, nullptr);
  EXPECT_EQ(milk->getLocalZOrder(), 100);
  EXPECT_EQ(Which_level, 3);
  EXPECT_FALSE(hub->panel()->menu->isEnabled());
  EXPECT_EQ(h().runningLayerName(), "SleepView");
}

// The kick stops the icons' actions; the opening is the hub's own and survives it.
TEST_F(SleepViewTest, AKickInsideTheOpeningWindowStillOpensTheChild) {
  openHub();
  advanceTo(7.9);
  finger().tap(kMilkIcon);
  ASSERT_TRUE(isSubView);
  h().advance(0.3);
  EXPECT_TRUE(hub->isBlanketOff()) << "the kick came during the icon's bounce";
  EXPECT_NE(milkChild(), nullptr);
  EXPECT_EQ(hub->milkIcon()->getScale(), 1);
}

// The kick timer runs on under the child, and the finished bottle puts the blanket back and
// cancels the kick: nothing kicks until the bottle has been drunk.
TEST_F(SleepViewTest, TheReadyBottlePutsTheBlanketBackAndCancelsTheKick) {
  openHub();
  makeBottle();
  EXPECT_FALSE(hub->isBlanketOff());
  EXPECT_EQ(hub->blanket()->getPosition(), kBlanketOn);
  EXPECT_FALSE(hub->blanketOutline()->isVisible());
  EXPECT_EQ(hub->milkIcon()->imageName(), "FV_iconmilk-bottel 1.png");
  EXPECT_EQ(animationOn(1), "Idle_EB");
  EXPECT_FALSE(hub->panel()->menu->isEnabled()) << "until the drink";
  h().advance(20);
  EXPECT_FALSE(hub->isBlanketOff());
  EXPECT_GT(hub->hints()->getHand()->getNumberOfRunningActions(), 0u);
}

// While the icon bounces, `isSubView` is set and the hub's panel ignores its items.
class SleepViewPanelDuringOpeningTest : public SleepViewTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SleepViewPanelDuringOpeningTest, ItemsAreIgnoredUntilTheChildOpens) {
  openHub();
  finger().tap(kMilkIcon);
  ASSERT_TRUE(h().tapImage(GetParam()));
  h().advance(1.5);
  EXPECT_EQ(h().runningLayerName(), "SleepView");
  EXPECT_NE(milkChild(), nullptr);
  EXPECT_TRUE(isSubView);
  EXPECT_EQ(timesPlayed("other button.mp3"), 0);
}

INSTANTIATE_TEST_SUITE_P(Items, SleepViewPanelDuringOpeningTest,
                         ::testing::Values("SettingLevel.png", "SettingPrevious.png", "SettingNext.png"));

// An icon tapped during the bounce of the hub panel's Level, Previous or Next: the hub, on its
// way out, opens nothing, and the next scene starts with no sub-view open.
struct LeaveCase {
  const char* item;
  const char* next;
};
class SleepViewIconDuringNavigationTest : public SleepViewTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(SleepViewIconDuringNavigationTest, TheNextSceneStartsWithoutASubView) {
  const LeaveCase c = GetParam();
  openHub();
  ASSERT_TRUE(h().tapImage(c.item));
  h().step(5);  // within the item's 0.3 s bounce
  finger().tap(kMilkIcon);
  EXPECT_FALSE(isSubView);
  EXPECT_EQ(milkChild(), nullptr);
  h().advance(1.5);
  EXPECT_EQ(h().runningLayerName(), c.next);
  EXPECT_FALSE(isSubView);
}

INSTANTIATE_TEST_SUITE_P(Items, SleepViewIconDuringNavigationTest,
                         ::testing::Values(LeaveCase{"SettingLevel.png", "LevelScreen"},
                                           LeaveCase{"SettingPrevious.png", "FeedView_Selection"},
                                           LeaveCase{"SettingNext.png", "IntroductionScreen"}));

// ---- the bottle ---------------------------------------------------------------------------------

TEST_F(SleepViewTest, ABottleLetGoShortOfTheMouthGoesBackWithItsHint) {
  openHub();
  makeBottle();
  finger().down(kMilkIcon);
  EXPECT_TRUE(hub->isDraggingBottle());
  EXPECT_FALSE(hub->panel()->isVisible());
  EXPECT_EQ(hub->milkIcon()->getLocalZOrder(), 10);
  finger().move({300, 500});
  EXPECT_EQ(hub->milkIcon()->getPosition(), Vec2(300, 500));
  finger().up({300, 500});
  EXPECT_FALSE(hub->isDraggingBottle());
  EXPECT_TRUE(hub->panel()->isVisible());
  EXPECT_EQ(hub->milkIcon()->getPosition(), kMilkIcon);
  EXPECT_EQ(hub->milkIcon()->getLocalZOrder(), 3);
  EXPECT_GT(hub->hints()->getHand()->getNumberOfRunningActions(), 0u);
  EXPECT_TRUE(hub->isBottleReady());
  EXPECT_FALSE(IsMilkDrunk);
}

TEST_F(SleepViewTest, TheBottleAtTheMouthIsDrunkThenTheBabyIdles) {
  openHub();
  makeBottle();
  finger().down(kMilkIcon);
  finger().move({250, 340});
  finger().move(kIntoTheMouth);  // without lifting the finger
  EXPECT_FALSE(hub->isDraggingBottle());
  EXPECT_TRUE(IsMilkDrunk);
  EXPECT_TRUE(hub->isInputLocked());
  EXPECT_FALSE(hub->isBottleReady());
  EXPECT_TRUE(hub->panel()->menu->isEnabled());
  finger().up(kIntoTheMouth);
  const int bursts = timesPlayed("ToolComplete.mp3");

  // She drinks, then idles for good behind it.
  ASSERT_EQ(animationOn(1), "Drink");
  EXPECT_FALSE(hub->baby()->getCurrent(1)->getLoop());
  h().step();
  EXPECT_TRUE(hub->bottleAtLips()->isVisible());
  EXPECT_EQ(timesPlayed("Baby_Drink.mp3"), 1);
  h().advance(hub->baby()->getCurrent(1)->getDuration() + 0.1);
  EXPECT_EQ(animationOn(1), "Idle_EB");
  EXPECT_TRUE(hub->baby()->getCurrent(1)->getLoop());

  // Touches in the 3.5 s lock do nothing; the bottle comes home empty after 3 s.
  h().advance(1.0);
  finger().tap(kMilkIcon);
  EXPECT_FALSE(isSubView);
  h().advance(2.0);
  EXPECT_FALSE(hub->bottleAtLips()->isVisible());
  EXPECT_EQ(hub->milkIcon()->getPosition(), kMilkIcon);
  EXPECT_EQ(hub->milkIcon()->imageName(), "FV_iconmilk-bottel.png");
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), bursts + 1);
  EXPECT_FALSE(hub->isInputLocked());
  finger().tap(kMilkIcon);
  EXPECT_TRUE(isSubView) << "the bottle can be made again";
}

TEST_F(SleepViewTest, TheDrinkStartsTheKickTimerAgain) {
  openHub();
  makeBottle();
  giveBottle();
  const double drunk = h().now();
  h().advance(drunk + 7.9 - h().now());
  EXPECT_FALSE(hub->isBlanketOff());
  h().advance(0.2);
  EXPECT_TRUE(hub->isBlanketOff());
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 0) << "the teeth and the rhyme are still to do";
}

// ---- the sleep ----------------------------------------------------------------------------------

TEST_F(SleepViewTest, TheLastTaskDoneWithTheBlanketOnPutsHerToSleep) {
  IsTeethCleaned = IsPoemRead = true;
  openHub();
  makeBottle();
  giveBottle();
  h().advance(3.05);
  EXPECT_TRUE(IsBabySlept);
  EXPECT_TRUE(hub->isInputLocked());
  EXPECT_EQ(animationOn(1), "Happy_EB");
  EXPECT_TRUE(hub->baby()->hasQueued(1));
  h().advance(0.5);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(hub->panel()->nextItem));
  h().advance(2.1);
  ASSERT_EQ(effectsOf("Baby_Sleep_step_2.mp3").size(), 1u);
  EXPECT_TRUE(effectsOf("Baby_Sleep_step_2.mp3")[0].loop);
  h().advance(0.6);
  EXPECT_TRUE(hub->sleepParticles()->isActive());
  // Asleep: the kick the drink asked for is cancelled.
  h().advance(20);
  EXPECT_FALSE(hub->isBlanketOff());
  EXPECT_EQ(animationOn(1), "Sleep_step_2");
  EXPECT_EQ(hub->milkIcon()->getPosition(), kMilkIcon);
  EXPECT_TRUE(hub->milkIcon()->isVisible());
}

// With every task done but the blanket off, the child's back item tests and finds nothing; the
// return of the blanket puts her to sleep. A later success replays the sleep, without the burst.
TEST_F(SleepViewTest, TheSleepWaitsForTheBlanketAndOnlyTheFirstBursts) {
  IsMilkDrunk = IsTeethCleaned = IsPoemRead = true;
  openHub();
  finger().tap(kMilkIcon);
  advanceTo(9.0);  // the kick under the open child
  ASSERT_NE(milkChild(), nullptr);
  ASSERT_TRUE(hub->isBlanketOff());
  closeChildByBackItem();
  EXPECT_EQ(milkChild(), nullptr);
  EXPECT_FALSE(isSubView);
  EXPECT_TRUE(hub->panel()->menu->isEnabled()) << "the back route enables the hub's menu";
  EXPECT_FALSE(IsBabySlept);

  returnBlanket();
  EXPECT_TRUE(IsBabySlept);
  h().advance(3.2);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  EXPECT_EQ(timesPlayed("Baby_Sleep_step_2.mp3"), 1);

  // Later: the milk again, closed by its back item.
  finger().tap(kMilkIcon);
  h().advance(0.5);
  ASSERT_NE(milkChild(), nullptr);
  closeChildByBackItem();
  EXPECT_EQ(animationOn(1), "Happy_EB");
  h().advance(3.2);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  EXPECT_EQ(timesPlayed("Baby_Sleep_step_2.mp3"), 2);
}

TEST_F(SleepViewTest, NothingCompletesWithATaskLeft) {
  IsMilkDrunk = IsTeethCleaned = true;
  openHub();
  advanceTo(8.7);
  returnBlanket();
  h().advance(3);
  EXPECT_FALSE(IsBabySlept);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 0);
  EXPECT_FALSE(engine::testing::runsRepeatingAction(hub->panel()->nextItem));
}

}  // namespace
