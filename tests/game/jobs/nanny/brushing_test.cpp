// The tooth brushing, played the way a child plays it: opened from the bedtime hub's brush icon,
// the toothbrush dragged over the baby's teeth until 18 of the 19 spots are foamed.
#include "jobs/nanny/BrushCleaning.h"

#include <gtest/gtest.h>

#include "engine/nodes/Menu.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "helpers/GameFixture.h"
#include "jobs/nanny/SleepView.h"
#include "screens/SettingPanel.h"

using engine::Vec2;

namespace {

constexpr Vec2 kBrushIcon = {360, 290};
constexpr Vec2 kToothbrushRest = {700, 300};
// The spots as the layer places them; the brush head (the probe) is 200 left of and 30 above
// the finger, so the finger brushes spot i at kSpots[i] + (200, -30).
constexpr Vec2 kSpots[BrushCleaning::kFoamSpots] = {
    {200, 600}, {295, 565}, {385, 555}, {475, 565}, {560, 605}, {275, 495}, {360, 470},
    {470, 490}, {245, 570}, {350, 555}, {430, 550}, {525, 570}, {315, 475}, {410, 465},
    {300, 555}, {385, 550}, {480, 560}, {330, 485}, {430, 480},
};
constexpr Vec2 kFingerToProbe = {-200, 30};
Vec2 fingerOver(Vec2 spot) { return spot - kFingerToProbe; }

class BrushCleaningTest : public GameTest {
 protected:
  // The hub, its brush icon tapped, the toothbrush in place 2.5 s later.
  BrushCleaning* openBrushing() {
    hub = open<SleepView>(SleepView::createScene());
    LayerFinger(h(), hub).tap(kBrushIcon);
    h().advance(0.25);
    brushing = childOfClass<BrushCleaning>(hub);
    if (brushing) h().advance(2.5);
    return brushing;
  }
  LayerFinger finger() { return {h(), brushing}; }
  void pickUpToothbrush() {
    finger().down(kToothbrushRest);
    ASSERT_TRUE(brushing->isDragging());
  }
  int shownSpots() const {
    int n = 0;
    for (int i = 0; i < BrushCleaning::kFoamSpots; ++i) n += brushing->foamSpot(i)->getOpacity() != 0;
    return n;
  }
  // Spots 0 to n - 1, one move each, with the toothbrush already in the finger.
  void brushSpots(int n) {
    for (int i = 0; i < n; ++i) finger().move(fingerOver(kSpots[i]));
  }

  SleepView* hub = nullptr;
  BrushCleaning* brushing = nullptr;
};

TEST_F(BrushCleaningTest, TheBrushIconOpensTheBrushingOverTheHub) {
  ASSERT_NE(openBrushing(), nullptr);
  EXPECT_TRUE(isSubView);
  EXPECT_EQ(brushing->getLocalZOrder(), 100);
  EXPECT_EQ(timesPlayed("you should brush your teeth before you sleep.mp3"), 1);
  EXPECT_FALSE(hub->panel()->menu->isEnabled());
  EXPECT_FALSE(brushing->panel()->previousItem->isEnabled());
  EXPECT_EQ(brushing->panel()->levelItem->getNormalImage(), "SettingBack.png");
  EXPECT_EQ(brushing->closeUp()->getScale(), 1);
  EXPECT_EQ(brushing->toothbrush()->getPosition(), kToothbrushRest);
  EXPECT_EQ(brushing->toothbrush()->getRotation(), 80);
  EXPECT_EQ(h().screens().back(), "tundermoss : BrushCleaning");
}

TEST_F(BrushCleaningTest, EachSpotCountsOnceAndOneSpotAMove) {
  ASSERT_NE(openBrushing(), nullptr);
  pickUpToothbrush();
  // Spots 1 and 14 lie on one another: the lower one first, the other on the next move, then
  // rubbing them adds nothing.
  finger().move(fingerOver(kSpots[14]));
  EXPECT_EQ(brushing->foamCount(), 1);
  EXPECT_NE(brushing->foamSpot(1)->getOpacity(), 0);
  EXPECT_EQ(brushing->foamSpot(14)->getOpacity(), 0);
  finger().move(fingerOver(kSpots[14]) + Vec2(1, 0));
  EXPECT_EQ(brushing->foamCount(), 2);
  EXPECT_NE(brushing->foamSpot(14)->getOpacity(), 0);
  finger().move(fingerOver(kSpots[14]));
  finger().move(fingerOver(kSpots[1]));
  EXPECT_EQ(brushing->foamCount(), 2);
  EXPECT_NEAR(brushing->progressBar()->getPercentage(), 2 * 5.19f, 1e-4);
  h().advance(0.35);
  EXPECT_EQ(brushing->foamSpot(1)->getOpacity(), 255) << "the foam fades in";

  // Spot 9 asks for proper brushing, whatever the order.
  EXPECT_EQ(timesPlayed("brush it properly.mp3"), 0);
  finger().move(fingerOver(kSpots[9]));
  EXPECT_EQ(brushing->foamCount(), 3) << "spot 2 lies under it too";
  EXPECT_EQ(timesPlayed("brush it properly.mp3"), 0);
  finger().move(fingerOver(kSpots[9]) + Vec2(1, 0));
  EXPECT_NE(brushing->foamSpot(9)->getOpacity(), 0);
  EXPECT_EQ(timesPlayed("brush it properly.mp3"), 1);
}

TEST_F(BrushCleaningTest, TheBrushingSoundStartsAtMostOnceASecond) {
  ASSERT_NE(openBrushing(), nullptr);
  pickUpToothbrush();
  brushSpots(4);  // four spots in four frames
  EXPECT_EQ(timesPlayed("teeth brush.mp3"), 1);
  h().advance(0.9);
  finger().move(fingerOver(kSpots[4]));
  EXPECT_EQ(timesPlayed("teeth brush.mp3"), 1);
  h().advance(0.1);
  finger().move(fingerOver(kSpots[5]));
  EXPECT_EQ(timesPlayed("teeth brush.mp3"), 2);
  finger().move({700, 800});  // a move that brushes nothing starts nothing
  h().advance(1.1);
  finger().move({700, 700});
  EXPECT_EQ(timesPlayed("teeth brush.mp3"), 2);
}

TEST_F(BrushCleaningTest, TheEighteenthSpotEndsItWithAllNineteenShown) {
  ASSERT_NE(openBrushing(), nullptr);
  pickUpToothbrush();
  brushSpots(17);
  EXPECT_TRUE(brushing->isDragging());
  finger().move(fingerOver(kSpots[17]));
  EXPECT_EQ(brushing->foamCount(), 18);
  EXPECT_FALSE(brushing->isDragging());
  EXPECT_EQ(brushing->progressBar()->getPercentage(), 100);
  EXPECT_EQ(brushing->foamSpot(18)->getOpacity(), 255) << "the spot never brushed shows too";
  ASSERT_EQ(effectsOf("teeth brush.mp3").size(), 1u);
  EXPECT_GE(effectsOf("teeth brush.mp3")[0].stopTime, 0) << "the brushing sound stops";
  EXPECT_NE(engine::testing::findImage("Brush_Cleaning_teeth1.png"), nullptr);
  EXPECT_EQ(engine::testing::findImage("Brush_Cleaning_teeth_dirt1.png"), nullptr) << "the dirt is gone";

  // The moves after it brush nothing; the foam fades together after 1 s.
  finger().move(fingerOver(kSpots[18]));
  finger().up(fingerOver(kSpots[18]));
  EXPECT_EQ(brushing->foamCount(), 18);
  h().advance(0.35);  // the last spots' fade-in is over
  EXPECT_EQ(shownSpots(), BrushCleaning::kFoamSpots);
  for (int i = 0; i < BrushCleaning::kFoamSpots; ++i) EXPECT_EQ(brushing->foamSpot(i)->getOpacity(), 255) << i;
  h().advance(1.0);
  EXPECT_EQ(shownSpots(), 0);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  // The toothbrush has gone off the screen and cannot be picked up again.
  const engine::Rect brush = engine::testing::worldBoundingBox(brushing->toothbrush());
  EXPECT_GT(brush.getMinX(), 768);
  finger().down(kToothbrushRest);
  EXPECT_FALSE(brushing->isDragging());
  finger().up(kToothbrushRest);
}

// It finishes by itself: the teeth are done, the hub's brush icon rests and its panel takes
// taps again, though the level's test waits for the next blanket return.
TEST_F(BrushCleaningTest, AfterItsOwnEndTheHubHasItsPanelBack) {
  ASSERT_NE(openBrushing(), nullptr);
  engine::RefPtr<BrushCleaning> keep(brushing);
  pickUpToothbrush();
  brushSpots(18);
  finger().up(fingerOver(kSpots[17]));
  h().advance(2.4);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  h().advance(0.3);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 4) << "three more bursts, 2.6 s after the end";
  h().advance(2.7);
  EXPECT_EQ(brushing->getParent(), hub);
  EXPECT_FALSE(IsTeethCleaned);
  h().advance(0.2);  // 5.5 s after the end
  EXPECT_EQ(brushing->getParent(), nullptr);
  EXPECT_TRUE(IsTeethCleaned);
  EXPECT_FALSE(isSubView);
  EXPECT_EQ(hub->brushIcon()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(hub->brushIcon()->getScale(), 1);
  EXPECT_TRUE(hub->panel()->menu->isEnabled());
  EXPECT_EQ(h().runningLayerName(), "SleepView");
}

TEST_F(BrushCleaningTest, OnlyATouchOnTheToothbrushMovesIt) {
  ASSERT_NE(openBrushing(), nullptr);
  finger().down({300, 500});
  finger().move(fingerOver(kSpots[0]));
  finger().up(fingerOver(kSpots[0]));
  EXPECT_EQ(brushing->toothbrush()->getPosition(), kToothbrushRest);
  EXPECT_EQ(brushing->foamCount(), 0);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1) << "the hub's icon only";
}

TEST_F(BrushCleaningTest, AToothbrushLetGoGoesBackLeaningWithItsPulseAndHint) {
  ASSERT_NE(openBrushing(), nullptr);
  pickUpToothbrush();
  EXPECT_FALSE(brushing->panel()->isVisible());
  finger().move({700, 800});  // over no spot
  EXPECT_EQ(brushing->toothbrush()->getPosition(), Vec2(600, 840));
  EXPECT_EQ(brushing->probe()->getPosition(), Vec2(500, 830));
  finger().up({700, 800});
  EXPECT_TRUE(brushing->panel()->isVisible());
  EXPECT_EQ(brushing->probe()->getPosition(), Vec2(100000, 100000));
  h().advance(0.35);
  EXPECT_EQ(brushing->toothbrush()->getPosition(), kToothbrushRest);
  EXPECT_FLOAT_EQ(brushing->toothbrush()->getRotation(), 80);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(brushing->toothbrush()));
  // Moves with the finger up brush nothing.
  finger().move(fingerOver(kSpots[0]));
  EXPECT_EQ(brushing->foamCount(), 0);
}

// The back item closes the layer through the hub's test, with the teeth not done.
TEST_F(BrushCleaningTest, TheBackItemRunsTheHubsTestAndRemovesTheLayer) {
  IsMilkDrunk = IsPoemRead = true;
  ASSERT_NE(openBrushing(), nullptr);
  engine::RefPtr<BrushCleaning> keep(brushing);
  pickUpToothbrush();
  brushSpots(5);
  finger().up(fingerOver(kSpots[4]));
  ASSERT_TRUE(h().tapImage("SettingBack.png"));
  EXPECT_FALSE(isSubView);
  h().advance(0.4);
  EXPECT_EQ(brushing->getParent(), nullptr);
  EXPECT_FALSE(IsTeethCleaned);
  EXPECT_FALSE(IsBabySlept);
  EXPECT_TRUE(hub->panel()->menu->isEnabled()) << "the hub's test enables its panel";
  EXPECT_TRUE(engine::testing::runsRepeatingAction(hub->brushIcon())) << "the brushing is still to do";
  h().advance(6);
  EXPECT_FALSE(IsTeethCleaned) << "its timers went with it";
}

}  // namespace
