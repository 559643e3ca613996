// Level 1, the bath, played through the harness with a finger: tools picked from the bar, dragged
// over the girl and let go. Points are worked out in the scene layer (squashed 0.8 about the
// window centre) and carried onto the window for the touches.
#include "jobs/nanny/BathView.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Journal.h"
#include "engine/scene/Director.h"
#include "helpers/GameFixture.h"
#include "screens/IntroductionScreen.h"
#include "screens/SettingPanel.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

// Far from the girl and every button: a move there touches nothing.
constexpr Vec2 kNowhere = {700, 800};

class BathViewTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    bath = open<BathView>(BathView::createScene());
    ASSERT_NE(bath, nullptr);
    h().advance(2.1);  // input comes on 2 s after the scene starts (no transition brought it in)
  }

  Vec2 onScreen(Vec2 layerPoint) const { return bath->convertToWorldSpace(layerPoint); }
  Vec2 screenPointOf(const engine::Node* sprite) const { return onScreen(bath->pointOf(sprite)); }

  // Where the tool's contact area stands off the finger, in the layer.
  static Vec2 contactOffset(int tool) {
    switch (tool) {
      case BathView::kShampoo:
        return {-100, 100};
      case BathView::kPowder:
        return {-15, 120};
      case BathView::kSpray:
        return {-70, 200};
      case BathView::kShower:
        return {0, -250};
      default:
        return {0, 100};
    }
  }
  // Presses on the tool's bar item (or the shower head).
  void pick(int tool) {
    const engine::Node* button = tool == BathView::kShower ? bath->heldTool(tool) : bath->barItem(tool);
    h().touchDown(onScreen(button->getBoundingBox().center()));
    h().step();
  }
  // Moves the finger so that the held tool's contact area centres on `layerPoint`.
  void rubAt(int tool, Vec2 layerPoint) {
    h().touchMove(onScreen(layerPoint - contactOffset(tool)));
    h().step();
  }
  void moveFinger(Vec2 screen) {
    h().touchMove(screen);
    h().step();
  }
  void letGo() {
    h().touchUp(kNowhere);
    h().step();
    h().advance(0.4);  // the tool flies home and the tap lock ends
  }

  std::vector<SkeletonSprite*> all(SkeletonSprite* (BathView::*get)(int) const, int count) const {
    std::vector<SkeletonSprite*> sprites;
    for (int k = 1; k <= count; ++k) sprites.push_back((bath->*get)(k));
    return sprites;
  }
  std::vector<SkeletonSprite*> soap() const { return all(&BathView::soapFoam, BathView::kSoapFoams); }
  std::vector<SkeletonSprite*> shampoo() const { return all(&BathView::shampooFoam, BathView::kShampooFoams); }
  std::vector<SkeletonSprite*> drops() const { return all(&BathView::drop, BathView::kDrops); }
  static int shown(const std::vector<SkeletonSprite*>& sprites) {
    int n = 0;
    for (SkeletonSprite* s : sprites) n += s->isVisible() ? 1 : 0;
    return n;
  }
  // The first `count` shown, the rest hidden.
  static void show(const std::vector<SkeletonSprite*>& sprites, int count) {
    for (std::size_t k = 0; k < sprites.size(); ++k) sprites[k]->setVisible(static_cast<int>(k) < count);
  }
  // Drops shown and the towel made usable by a touch end, as the shower leaves them.
  void wetWithDrops(int count) {
    show(drops(), count);
    h().tap(kNowhere);
    h().advance(0.1);
  }
  void toSecondPage() {
    ASSERT_TRUE(h().tapImage("Bath_next.png"));
    h().advance(0.6);
  }
  void finishPowderAndSpray() {
    toSecondPage();
    pick(BathView::kPowder);
    for (int zone = 1; zone <= BathView::kPowderZones; ++zone)
      rubAt(BathView::kPowder, bath->powderZone(zone)->getPosition());
    letGo();
    pick(BathView::kSpray);
    for (int zone = 1; zone <= 3; ++zone) rubAt(BathView::kSpray, bath->powderZone(zone)->getPosition());
    letGo();
  }

  BathView* bath = nullptr;
};

// ---- the counts that finish a tool ---------------------------------------------------------------

struct Threshold {
  BathView::Tool tool;
  int shown;  // foam bubbles (soap, shampoo) or drops (towel) showing before the move
  bool done;
};
void PrintTo(const Threshold& t, std::ostream* os) { *os << "tool " << t.tool << " with " << t.shown << " shown"; }

class BathThresholdTest : public BathViewTest, public ::testing::WithParamInterface<Threshold> {};

TEST_P(BathThresholdTest, OneMoreMoveFinishesTheToolExactlyAtItsCount) {
  const Threshold t = GetParam();
  std::vector<SkeletonSprite*> sprites = t.tool == BathView::kSoap      ? soap()
                                         : t.tool == BathView::kShampoo ? shampoo()
                                                                        : drops();
  if (t.tool == BathView::kTowel) wetWithDrops(t.shown);
  show(sprites, t.shown);
  pick(t.tool);
  ASSERT_EQ(bath->currentTool(), t.tool);
  moveFinger(kNowhere);  // a move over nothing: only the count decides

  EXPECT_EQ(bath->isDone(t.tool), t.done);
  if (t.done) {
    // Finished: she is all foam, or all dry, and the tool is on its way home.
    EXPECT_EQ(shown(sprites), t.tool == BathView::kTowel ? 0 : static_cast<int>(sprites.size()));
    EXPECT_EQ(bath->currentTool(), BathView::kNoTool);
    EXPECT_TRUE(bath->isTapLocked());
    h().advance(0.2);
    EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  } else {
    EXPECT_EQ(shown(sprites), t.shown);
    EXPECT_EQ(bath->currentTool(), t.tool);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, BathThresholdTest,
                         ::testing::Values(Threshold{BathView::kSoap, 36, false}, Threshold{BathView::kSoap, 37, true},
                                           Threshold{BathView::kShampoo, 23, false},
                                           Threshold{BathView::kShampoo, 24, true},
                                           Threshold{BathView::kTowel, 6, false},  // 49 hidden
                                           Threshold{BathView::kTowel, 5, true}));  // 50 hidden

// ---- rubbing ---------------------------------------------------------------------------------------

TEST_F(BathViewTest, SoapShowsOneBubbleAMoveWhereItRubsAndHidesTheDrops) {
  show(drops(), 10);
  pick(BathView::kSoap);
  EXPECT_EQ(shown(drops()), 0);
  SkeletonSprite* target = bath->soapFoam(30);
  const Vec2 at = bath->pointOf(target);
  for (int move = 1; move <= 3; ++move) {
    rubAt(BathView::kSoap, at + Vec2(static_cast<float>(move % 2), 0));  // a finger never rests exactly still
    EXPECT_EQ(shown(soap()), move);
  }
  // Every bubble it showed lies under the soap's contact area.
  for (SkeletonSprite* s : soap()) {
    if (s->isVisible()) {
      EXPECT_TRUE(bath->contactArea()->getBoundingBox().containsPoint(bath->pointOf(s)));
    }
  }
  EXPECT_EQ(timesPlayed("soap rub.mp3"), 1);  // its latch holds for 1.3 s
  EXPECT_EQ(timesPlayed("apply the soap.mp3"), 1);
  EXPECT_EQ(timesPlayed("Girl_Apply_Soap.mp3"), 1);
  EXPECT_FALSE(bath->panel()->isVisible());

  letGo();
  EXPECT_TRUE(bath->panel()->isVisible());
  EXPECT_TRUE(bath->barItem(BathView::kSoap)->isVisible());
  EXPECT_EQ(bath->currentTool(), BathView::kNoTool);
  EXPECT_GE(effectsOf("Girl_Apply_Soap.mp3").back().stopTime, 0);
}

TEST_F(BathViewTest, ShowerWashesTheFoamOffLeavesDropsAndFinishesWithoutADoneFlag) {
  show(soap(), 40);
  show(shampoo(), 25);
  pick(BathView::kShower);
  EXPECT_EQ(bath->currentTool(), BathView::kShower);
  EXPECT_EQ(timesPlayed("shower time.mp3"), 1);
  EXPECT_FALSE(bath->showerShadow()->isVisible());
  // Sweep the spray over the girl in rows.
  for (float y = 360; y <= 780 && bath->currentTool() == BathView::kShower; y += 30)
    for (float x = 230; x <= 530 && bath->currentTool() == BathView::kShower; x += 30) rubAt(BathView::kShower, {x, y});
  ASSERT_EQ(bath->currentTool(), BathView::kNoTool) << "the shower never finished";
  EXPECT_EQ(shown(soap()), 0);
  EXPECT_EQ(shown(shampoo()), 0);
  EXPECT_GE(shown(drops()), BathView::kDrops - 10);
  h().advance(0.2);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  for (BathView::Tool tool : {BathView::kSoap, BathView::kShampoo, BathView::kTowel}) EXPECT_FALSE(bath->isDone(tool));
  h().advance(0.2);
  EXPECT_EQ(bath->heldTool(BathView::kShower)->getPosition(), Vec2(380, 1140));
  EXPECT_TRUE(bath->showerShadow()->isVisible());
}

TEST_F(BathViewTest, ShowerHeadNeverGoesBelowItsLowestPoint) {
  pick(BathView::kShower);
  for (float y : {900.0f, 300.0f, 100.0f, 0.0f}) {
    SCOPED_TRACE(y);
    moveFinger({380, y});
    const float fingerInLayer = bath->convertToNodeSpace({380, y}).y;
    EXPECT_NEAR(bath->heldTool(BathView::kShower)->getPositionY(), std::max(fingerInLayer + 150, 377.6f), 1e-3);
    // The spray still follows the finger all the way down.
    EXPECT_NEAR(bath->sprayArea()->getPositionY(), fingerInLayer - 250, 1e-3);
  }
}

// ---- the towel ---------------------------------------------------------------------------------------

TEST_F(BathViewTest, TowelIsGreyedUntilATouchEndFindsADropAndAgainAfterThePreviousPage) {
  EXPECT_EQ(bath->barItem(BathView::kTowel)->getOpacity(), 150);
  pick(BathView::kTowel);
  EXPECT_EQ(bath->currentTool(), BathView::kNoTool);  // greyed: not picked
  letGo();

  // The shower shows drops, but the towel wakes up only when the finger lifts.
  pick(BathView::kShower);
  rubAt(BathView::kShower, bath->pointOf(bath->drop(1)));
  ASSERT_GT(shown(drops()), 0);
  EXPECT_EQ(bath->barItem(BathView::kTowel)->getOpacity(), 150);
  letGo();
  EXPECT_EQ(bath->barItem(BathView::kTowel)->getOpacity(), 255);

  toSecondPage();
  EXPECT_EQ(shown(drops()), 0);
  ASSERT_TRUE(h().tapImage("Bath_pre.png"));
  EXPECT_EQ(bath->barItem(BathView::kTowel)->getOpacity(), 150);
  h().advance(0.6);
  pick(BathView::kTowel);
  EXPECT_EQ(bath->currentTool(), BathView::kNoTool);
}

TEST_F(BathViewTest, TowelWipesOneDropAMoveAndIdlesTheGirlOnItsFirstMove) {
  wetWithDrops(55);
  pick(BathView::kTowel);
  EXPECT_EQ(timesPlayed("Girl_Apply_Soap.mp3"), 1);  // she reacts at pick-up, as to every tool
  EXPECT_EQ(bath->girl()->getCurrent(1)->getAnimationName(), "Aply_Soap");
  rubAt(BathView::kTowel, bath->pointOf(bath->drop(7)));
  EXPECT_EQ(shown(drops()), 54);
  EXPECT_EQ(bath->girl()->getCurrent(1)->getAnimationName(), "Idle_EB");
  EXPECT_GE(effectsOf("Girl_Apply_Soap.mp3").back().stopTime, 0);
  EXPECT_EQ(timesPlayed("Towel RUB.mp3"), 1);
}

// ---- pages ---------------------------------------------------------------------------------------------

TEST_F(BathViewTest, PagingHidesEveryBubbleAndDropButKeepsWhatIsDone) {
  show(soap(), 37);
  pick(BathView::kSoap);
  moveFinger(kNowhere);
  ASSERT_TRUE(bath->isDone(BathView::kSoap));
  letGo();
  show(shampoo(), 12);
  show(drops(), 30);

  toSecondPage();
  EXPECT_EQ(shown(soap()) + shown(shampoo()) + shown(drops()), 0);
  EXPECT_FALSE(bath->heldTool(BathView::kShower)->isVisible());
  EXPECT_TRUE(bath->isDone(BathView::kSoap));
  EXPECT_EQ(bath->nextPage()->getOpacity(), 150);
  EXPECT_EQ(bath->previousPage()->getOpacity(), 255);
  EXPECT_NEAR(bath->barItem(BathView::kPowder)->getPositionX(), 280, 1e-3);

  ASSERT_TRUE(h().tapImage("Bath_pre.png"));
  h().advance(0.6);
  EXPECT_TRUE(bath->heldTool(BathView::kShower)->isVisible());
  EXPECT_NEAR(bath->barItem(BathView::kSoap)->getPositionX(), 155, 1e-3);
  // The unfinished shampoo starts again from no foam.
  pick(BathView::kShampoo);
  moveFinger(kNowhere);
  EXPECT_EQ(shown(shampoo()), 0);
  EXPECT_FALSE(bath->isDone(BathView::kShampoo));
}

TEST_F(BathViewTest, TouchesBegunInTheTapLockAreIgnored) {
  struct Lock {
    const char* what;
    double seconds;  // how long the lock holds
  };
  for (Lock lock : {Lock{"paging", 0.5}, Lock{"a tool's return", 0.35}}) {
    SCOPED_TRACE(lock.what);
    if (std::string(lock.what) == "paging") {
      toSecondPage();
      ASSERT_TRUE(h().tapImage("Bath_pre.png"));
    } else {
      pick(BathView::kSoap);
      h().touchUp(kNowhere);
      h().step();
    }
    const double lockedAt = h().now();
    // Two frames before the lock ends the soap is back in the bar, ready to be picked.
    h().advance(lock.seconds - 2.0 / 60);
    ASSERT_TRUE(bath->isTapLocked());
    ASSERT_TRUE(bath->barItem(BathView::kSoap)->isVisible());
    ASSERT_NEAR(bath->barItem(BathView::kSoap)->getPositionX(), 155, 1e-3);
    pick(BathView::kSoap);
    EXPECT_EQ(bath->currentTool(), BathView::kNoTool);
    moveFinger(bath->convertToWorldSpace(bath->pointOf(bath->soapFoam(1))));
    EXPECT_EQ(shown(soap()), 0);
    h().touchUp(kNowhere);
    h().step();
    h().advance(lock.seconds - (h().now() - lockedAt) + 0.05);
    EXPECT_FALSE(bath->isTapLocked());
    pick(BathView::kSoap);
    EXPECT_EQ(bath->currentTool(), BathView::kSoap);
    letGo();
  }
}

TEST_F(BathViewTest, ATouchOnNothingPicksNothingAndItsMovesChangeNothing) {
  h().touchDown(onScreen({384, 600}));  // on the girl, not on a tool
  h().step();
  EXPECT_EQ(bath->currentTool(), BathView::kNoTool);
  for (SkeletonSprite* s : soap()) moveFinger(screenPointOf(s));
  EXPECT_EQ(shown(soap()) + shown(shampoo()) + shown(drops()), 0);
  EXPECT_EQ(bath->contactArea()->getPosition(), Vec2(100000, 100000));
  h().touchUp(kNowhere);
  h().step();
}

// ---- powder and spray ------------------------------------------------------------------------------------

TEST_F(BathViewTest, PowderCountsEachZoneOncePerPickAndNeedsAllFive) {
  toSecondPage();
  pick(BathView::kPowder);
  h().step(2);  // the picture swap runs as an action of its own
  EXPECT_EQ(bath->barItem(BathView::kPowder)->imageName(), "Bath_Panel_Item41.png");
  for (int rub = 0; rub < 4; ++rub) rubAt(BathView::kPowder, bath->powderZone(2)->getPosition());
  EXPECT_EQ(bath->spotCount(), 1);
  for (int zone : {1, 3, 4}) rubAt(BathView::kPowder, bath->powderZone(zone)->getPosition());
  EXPECT_EQ(bath->spotCount(), 4);
  letGo();
  EXPECT_EQ(bath->barItem(BathView::kPowder)->imageName(), "Bath_Panel_Item4.png");

  // A new pick counts afresh: all five are needed again.
  pick(BathView::kPowder);
  EXPECT_EQ(bath->spotCount(), 0);
  for (int zone = 1; zone <= 4; ++zone) rubAt(BathView::kPowder, bath->powderZone(zone)->getPosition());
  EXPECT_FALSE(bath->isDone(BathView::kPowder));
  rubAt(BathView::kPowder, bath->powderZone(5)->getPosition());
  EXPECT_TRUE(bath->isDone(BathView::kPowder));
  EXPECT_EQ(bath->currentTool(), BathView::kNoTool);
  letGo();
}

TEST_F(BathViewTest, AFinishedPowderOrSprayCountsNothing) {
  finishPowderAndSpray();
  ASSERT_TRUE(bath->isDone(BathView::kPowder));
  ASSERT_TRUE(bath->isDone(BathView::kSpray));
  h().advance(0.5);
  const int bursts = timesPlayed("ToolComplete.mp3");
  for (BathView::Tool tool : {BathView::kPowder, BathView::kSpray}) {
    SCOPED_TRACE(tool);
    pick(tool);
    EXPECT_EQ(bath->currentTool(), tool);  // a finished tool can still be used
    const int count = bath->spotCount();
    for (int zone = 1; zone <= BathView::kPowderZones; ++zone) {
      rubAt(tool, bath->powderZone(zone)->getPosition());
      EXPECT_EQ(bath->powderZone(zone)->getOpacity(), 254);
    }
    EXPECT_EQ(bath->spotCount(), count);
    letGo();
  }
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), bursts);
}

// ---- the end ---------------------------------------------------------------------------------------------

TEST_F(BathViewTest, TheLevelEndsOnceOnTheFiveBarToolsAlone) {
  show(soap(), 37);
  pick(BathView::kSoap);
  moveFinger(kNowhere);
  letGo();
  show(shampoo(), 24);
  pick(BathView::kShampoo);
  moveFinger(kNowhere);
  letGo();
  wetWithDrops(5);
  pick(BathView::kTowel);
  moveFinger(kNowhere);
  letGo();
  for (BathView::Tool tool : {BathView::kSoap, BathView::kShampoo, BathView::kTowel}) ASSERT_TRUE(bath->isDone(tool));
  EXPECT_EQ(bath->background()->getOpacity(), 255);  // the shower was never finished; it is not needed

  finishPowderAndSpray();
  EXPECT_EQ(bath->background()->getOpacity(), 254);
  const int thanks = timesPlayed("thank you so much.mp3") + timesPlayed("thank you for help.mp3");
  EXPECT_EQ(thanks, 1);
  h().advance(1.1);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(bath->panel()->nextItem));

  // Every tool can still be used afterwards; the end is not repeated.
  pick(BathView::kSpray);
  rubAt(BathView::kSpray, bath->powderZone(1)->getPosition());
  letGo();
  ASSERT_TRUE(h().tapImage("Bath_pre.png"));
  h().advance(0.6);
  show(soap(), 40);
  pick(BathView::kShower);
  for (float y = 360; y <= 780 && bath->currentTool() == BathView::kShower; y += 30)
    for (float x = 230; x <= 530 && bath->currentTool() == BathView::kShower; x += 30) rubAt(BathView::kShower, {x, y});
  letGo();
  h().advance(1.5);
  EXPECT_EQ(timesPlayed("thank you so much.mp3") + timesPlayed("thank you for help.mp3"), 1);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  EXPECT_EQ(bath->panel()->nextItem->getNumberOfRunningActions(), 1u);
}

TEST_F(BathViewTest, NextAfterTheEndOpensLevelTwosIntroduction) {
  EXPECT_EQ(Which_level, 6);
  EXPECT_EQ(bath->panel()->previousItem->getScale(), 0.0f);
  ASSERT_TRUE(h().tapImage("SettingNext.png"));
  h().advance(1.5);
  EXPECT_EQ(Introductionlevel, 2);
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
}

// From the level's introduction the router's 1 s fade brings the bath in, and its end switches
// input on: the bath's own 2 s lock ends with it.
TEST_F(BathViewTest, InputComesOnWhenTheFadeFromTheIntroductionEnds) {
  Introductionlevel = 1;
  open<IntroductionScreen>(IntroductionScreen::createScene())->LevelNavigate();
  h().step();
  const double fadeStart = h().now();
  ASSERT_EQ(h().runningLayerName(), "BathView");
  while (transition() && h().now() < fadeStart + 2) {
    EXPECT_FALSE(inputOn());
    h().step();
  }
  EXPECT_NEAR(h().now() - fadeStart, 1.0, 3.0 / 60);
  EXPECT_TRUE(inputOn());
  bath = runningLayer<BathView>();
  pick(BathView::kSoap);
  EXPECT_EQ(bath->currentTool(), BathView::kSoap);
}

}  // namespace
