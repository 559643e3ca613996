// Level 6, getting ready, played the way a child plays it: tools picked from the panel on the
// left, dragged over the waitress and let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GetReadyFixture.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "jobs/restaurant/LevelCompleteFail.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

using Tool = Phase1_GetReady::Tool;

// Two points inside the hair rectangle. The stroke loop goes back and forth between them, so that
// no two strokes in a row come from the same point.
constexpr Vec2 kInHair = {550, 870};
constexpr Vec2 kInHairToo = {560, 880};

// Reads how visible one part of her drawing is: 1 means shown and 0 hidden in the tests below. The
// name must match a slot of the skeleton letter for letter, odd spellings included, because the
// slot found is used unchecked.
float slotAlpha(engine::SkeletonNode* girl, const char* slot) { return girl->findSlot(slot)->getAlpha(); }

// ---- the frame ----------------------------------------------------------------------------------

TEST_F(GetReadyTest, BuildsAsLevelSixWithItsPanelSlidingInAndInputLiveAtOnce) {
  // Opened with 0 so that the slide-in has not run yet: the checks up to the first advance see the
  // scene as it stands at its very start, with the icons still left of x = 0.
  ASSERT_NE(openScene(0), nullptr);
  EXPECT_EQ(waitressview, 1);
  EXPECT_EQ(WhichPhase, 1);
  EXPECT_EQ(h().screens(), std::vector<std::string>{"Pobbleweir : Phase1_GetReady"});
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(timesPlayed("tool entry.mp3"), 1);
  // The layer is squashed in height, which is why the towel test below has to care about the space
  // its points are taken in.
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.85f);
  EXPECT_FLOAT_EQ(scene->background()->getScaleY(), 1.23f);
  EXPECT_FALSE(scene->hud()->GetPreviousButton()->isVisible());
  for (int tool = Tool::kComb; tool <= Tool::kDress; ++tool) {
    EXPECT_LT(scene->toolIcon(tool)->getPositionX(), 0) << tool;
    EXPECT_FALSE(scene->tick(tool)->isVisible()) << tool;
  }
  EXPECT_FALSE(scene->toolIcon(Tool::kGlass)->isVisible());
  // Both close-ups are in the scene from the start, kept out of sight by scale 0 and not by being
  // absent. Their order of 101 drops to 99 when the countdown runs out.
  EXPECT_EQ(scene->GetMouthPopup()->getLocalZOrder(), 101);
  EXPECT_EQ(scene->GetFruitPopup()->getLocalZOrder(), 101);
  EXPECT_FLOAT_EQ(scene->GetMouthPopup()->getScale(), 0);
  EXPECT_FLOAT_EQ(scene->GetFruitPopup()->getScale(), 0);

  // The comb is in place after 0.35 s while the dress (from 0.4 s) has not started.
  h().advance(0.35);
  EXPECT_LT(scene->toolIcon(Tool::kDress)->getPositionX(), 0);
  // The comb is picked while later icons are still on their way, so a pick does not wait for the
  // whole panel. The finger stays down, and the comb is still carried during the checks that
  // follow.
  finger().down({76, 749});
  EXPECT_EQ(scene->getSelectedTool(), Tool::kComb);
  EXPECT_FALSE(scene->toolIcon(Tool::kComb)->isVisible());
  EXPECT_TRUE(scene->toolSprite(Tool::kComb)->isVisible());

  // All in place by 0.9 s.
  h().advance(0.6);
  // Indexed by the tool's value, with an empty entry in front because the comb is 1. The comb's
  // icon is hidden while it is carried, but its place is checked as well: picking a tool must not
  // move its icon.
  const Vec2 finals[] = {{}, {76, 749}, {70, 650}, {70, 522}, {62, 417}, {69, 263}};
  for (int tool = Tool::kComb; tool <= Tool::kDress; ++tool) {
    EXPECT_NEAR(iconAt(tool).x, finals[tool].x, 0.5) << tool;
    EXPECT_NEAR(iconAt(tool).y, finals[tool].y, 0.5) << tool;
  }
  EXPECT_NEAR(scene->panelGlass()->getPositionX(), 80, 0.5);
}

// ---- the comb -----------------------------------------------------------------------------------

int expectedStage(int strokes) { return strokes >= 150 ? 3 : strokes >= 100 ? 2 : strokes >= 50 ? 1 : 0; }

// The stroke count alone drives the stage: 49 strokes leave stage 0, 50 give stage 1, 100 give
// stage 2 and 150 give stage 3, which ends the tool. The whole run is made in one use, with the
// finger never lifted.
TEST_F(GetReadyTest, TheCombCountsOnlyStrokesInsideTheHairAndMovesOneStageEveryFifty) {
  ASSERT_NE(openScene(), nullptr);
  engine::SkeletonNode* girl = scene->girl();
  ASSERT_NE(girl, nullptr);
  pick(Tool::kComb);
  ASSERT_EQ(scene->getSelectedTool(), Tool::kComb);
  EXPECT_TRUE(scene->hintArrow(0)->isVisible());

  // The hair rectangle is x 400 to 700, y 770 to 970.
  const Vec2 outside[] = {{399, 800}, {701, 800}, {500, 769}, {500, 971}, {kAwayFromHer}};
  // The first four points lie one unit beyond the left, right, bottom and top edge in turn, with
  // the other coordinate inside, so a wrong limit on one edge shows up by itself.
  for (Vec2 p : outside) finger().move(p);
  EXPECT_EQ(scene->getCombMoves(), 0);
  EXPECT_EQ(timesPlayed("Comb.mp3"), 0);
  // The finger's point is what counts, not the comb's: the comb's own position becomes (361, 721),
  // outside the rectangle on both axes, and the stroke is still counted.
  finger().move({401, 771});
  EXPECT_EQ(scene->getCombMoves(), 1);
  EXPECT_EQ(timesPlayed("Comb.mp3"), 1);
  // The comb hangs left of and below the finger.
  EXPECT_NEAR(scene->toolSprite(Tool::kComb)->getPositionX(), 361, 1e-3);
  EXPECT_NEAR(scene->toolSprite(Tool::kComb)->getPositionY(), 721, 1e-3);
  // The HUD's buttons are hidden while she is being combed; the level button is back once the comb
  // is finished.
  EXPECT_FALSE(scene->hud()->GetLevelButton()->isVisible());
  EXPECT_FALSE(scene->hud()->GetNextButton()->isVisible());

  // Starts at 2 because the move to (401, 771) was the first stroke.
  for (int strokes = 2; strokes <= 150; ++strokes) {
    finger().move(strokes % 2 ? kInHair : kInHairToo);
    ASSERT_EQ(scene->getCombMoves(), strokes);
    ASSERT_EQ(scene->getCombStage(), expectedStage(strokes)) << strokes;
    // No time is advanced in this loop, so the change of hair is complete within the fiftieth move
    // itself. Front and back have to change together, or two hair styles would be mixed.
    if (strokes == 50) {
      EXPECT_FALSE(scene->hintArrow(0)->isVisible());
      EXPECT_FLOAT_EQ(slotAlpha(girl, "Hair_Step_2_Front"), 1);
      EXPECT_FLOAT_EQ(slotAlpha(girl, "Hair_Syep_2_Back"), 1);
      EXPECT_FLOAT_EQ(slotAlpha(girl, "Hair_Step_1_Front"), 0);
      EXPECT_FLOAT_EQ(slotAlpha(girl, "Hair_Syep_1_Back"), 0);
    } else if (strokes == 100) {
      EXPECT_FALSE(scene->hintArrow(1)->isVisible());
      EXPECT_FLOAT_EQ(slotAlpha(girl, "Final_Hair_Front"), 1);
      EXPECT_FLOAT_EQ(slotAlpha(girl, "Hair_Final_Back"), 1);
      EXPECT_FLOAT_EQ(slotAlpha(girl, "Hair_Step_2_Front"), 0);
      EXPECT_FLOAT_EQ(slotAlpha(girl, "Hair_Syep_2_Back"), 0);
    }
  }
  // The third stage finishes the comb: her cap, the burst, the tick, the icon done for good.
  EXPECT_TRUE(scene->isToolDone(Tool::kComb));
  EXPECT_FLOAT_EQ(slotAlpha(girl, "Head-wear"), 1);
  EXPECT_EQ(timesPlayed("Good Hair Style.mp3"), 1);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
  // Input goes off at the last stroke and is still off after 0.35 s, when the comb is back in the
  // panel; it returns by 0.55 s.
  EXPECT_FALSE(inputOn());
  EXPECT_TRUE(scene->hud()->GetLevelButton()->isVisible());
  h().advance(0.35);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  EXPECT_TRUE(scene->toolIcon(Tool::kComb)->isVisible());
  EXPECT_TRUE(scene->tick(Tool::kComb)->isVisible());
  // Opacity 254 marks the icon of a finished tool, a difference from 255 that cannot be seen on
  // screen. A tool let go unfinished comes back at 255, so code that fades or resets an icon has
  // to keep this value.
  EXPECT_EQ(scene->toolIcon(Tool::kComb)->getOpacity(), 254);
  EXPECT_FALSE(scene->toolSprite(Tool::kComb)->isVisible());
  EXPECT_FALSE(inputOn());
  h().advance(0.2);
  EXPECT_TRUE(inputOn());
  // More strokes change nothing; the finger lifts; the comb can never be picked again.
  rubAt(kInHair, 5);
  // The finger is still down from the pick, but the tool is already kNoTool, so moves inside the
  // hair are no longer strokes.
  EXPECT_EQ(scene->getCombMoves(), 150);
  letGo(kInHair);
  pick(Tool::kComb);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
}

// The count belongs to the scene and not to one use of the comb: 70 + 29 = 99 keeps stage 1, and
// one more stroke makes 100 and stage 2. A count cleared on release would stand at only 30 by
// then.
TEST_F(GetReadyTest, TheCombLetGoAtSeventyStrokesGoesOnFromSeventy) {
  ASSERT_NE(openScene(), nullptr);
  pick(Tool::kComb);
  rubAt(kInHair, 70);
  ASSERT_EQ(scene->getCombStage(), 1);
  // A bare release, so that the state right after it can be checked before any time has passed.
  finger().up(kInHair);
  // Back to the panel: the girl reacts, input pauses 1.0 s, the icon shows again after 0.3 s.
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
  EXPECT_FALSE(inputOn());
  EXPECT_TRUE(scene->isIdleRunning());
  h().advance(0.35);
  EXPECT_TRUE(scene->toolIcon(Tool::kComb)->isVisible());
  EXPECT_EQ(scene->toolIcon(Tool::kComb)->getOpacity(), 255);
  EXPECT_FALSE(scene->toolSprite(Tool::kComb)->isVisible());
  // Together with the 0.35 s above this makes 1.05 s, just past the pause.
  h().advance(0.7);
  EXPECT_TRUE(inputOn());

  pick(Tool::kComb);
  // Comb hints 0 is done: only arrows 1 and 2 point now.
  EXPECT_FALSE(scene->hintArrow(0)->isVisible());
  EXPECT_TRUE(scene->hintArrow(1)->isVisible());
  EXPECT_TRUE(scene->hintArrow(2)->isVisible());
  EXPECT_EQ(scene->getCombMoves(), 70);
  rubAt(kInHair, 29);
  EXPECT_EQ(scene->getCombStage(), 1);
  rubAt(kInHair, 1);
  EXPECT_EQ(scene->getCombStage(), 2);
}

// ---- the towel ----------------------------------------------------------------------------------

TEST_F(GetReadyTest, TheTowelRubsASpotWhereItLiesInTheLayer) {
  ASSERT_NE(openScene(), nullptr);
  pick(Tool::kTowel);
  EXPECT_EQ(timesPlayed("Wipe the dirth from the body.mp3"), 1);
  for (int k = 0; k < Phase1_GetReady::kSpots; ++k) EXPECT_TRUE(scene->hintArrow(k)->isVisible()) << k;
  // Each spot under the towel's lower edge wears down by 3; on the squashed layer a point taken
  // in the window's space would lie tens of units lower, outside the towel.
  for (int k = 0; k < Phase1_GetReady::kSpots; ++k) {
    SCOPED_TRACE(k);
    // Read again for each spot, because one towel position can wear down two spots at once; the
    // expected value is 3 below the present one, not below 255.
    const uint8_t before = scene->spot(k)->getOpacity();
    finger().move(towelUnder(scene->spotPoint(k)));
    EXPECT_EQ(scene->spot(k)->getOpacity(), before - 3);
  }
  EXPECT_EQ(timesPlayed("Towel RUB.mp3"), 1);  // one rub sound at a time, cut after 0.7 s
  h().advance(0.75);
  rubAt(towelUnder(scene->spotPoint(3)), 1);
  EXPECT_EQ(timesPlayed("Towel RUB.mp3"), 2);
}

// One rub takes 3 off a spot's opacity. After 52 rubs it is 255 - 156 = 99 and still dirty; the
// 53rd brings it to 96, and the spot is clean and hidden.
TEST_F(GetReadyTest, ASpotNeedsFiftyThreeRubsAndTheFourthCleanSpotFinishesTheTowel) {
  ASSERT_NE(openScene(), nullptr);
  // Spots 1 and 2 lie under the towel together.
  const Vec2 s1 = scene->spotPoint(1), s2 = scene->spotPoint(2);
  // Midway between the two spots and 10 below the lower one, so that a single towel position
  // reaches both.
  const Vec2 both = {(s1.x + s2.x) / 2, std::min(s1.y, s2.y) - 10};
  pick(Tool::kTowel);
  rubAt(both, 52);
  EXPECT_EQ(scene->spot(1)->getOpacity(), 99);
  EXPECT_EQ(scene->spot(2)->getOpacity(), 99);
  EXPECT_EQ(scene->spot(0)->getOpacity(), 255);
  EXPECT_EQ(scene->spot(3)->getOpacity(), 255);
  EXPECT_EQ(scene->getSpotsCleaned(), 0);
  rubAt(both, 1);
  EXPECT_TRUE(scene->isSpotDone(1));
  EXPECT_TRUE(scene->isSpotDone(2));
  EXPECT_FALSE(scene->spot(1)->isVisible());
  EXPECT_FALSE(scene->hintArrow(1)->isVisible());
  EXPECT_FALSE(scene->hintArrow(2)->isVisible());
  // Both spots cross the limit in the same move, and both must be counted.
  EXPECT_EQ(scene->getSpotsCleaned(), 2);
  letGo(both);

  // Spot 3 in a second use; the picked towel points only at what is left.
  pick(Tool::kTowel);
  // The voice belongs to the first pick only; this is the second.
  EXPECT_EQ(timesPlayed("Wipe the dirth from the body.mp3"), 1);
  EXPECT_TRUE(scene->hintArrow(0)->isVisible());
  EXPECT_FALSE(scene->hintArrow(1)->isVisible());
  EXPECT_TRUE(scene->hintArrow(3)->isVisible());
  rubAt(towelUnder(scene->spotPoint(3)), 53);
  EXPECT_EQ(scene->getSpotsCleaned(), 3);
  EXPECT_FALSE(scene->isToolDone(Tool::kTowel));
  letGo(towelUnder(scene->spotPoint(3)));

  // The face: its visible dirt stays 3 below the hidden spot and goes with it.
  pick(Tool::kTowel);
  const Vec2 face = towelUnder(scene->spotPoint(0));
  rubAt(face, 10);
  // Ten rubs give 255 - 30 = 225 for the hidden spot, with the visible dirt 3 lower at 222.
  EXPECT_EQ(scene->spot(0)->getOpacity(), 225);
  EXPECT_EQ(scene->faceDirt()->getOpacity(), 222);
  rubAt(face, 42);
  EXPECT_EQ(scene->faceDirt()->getOpacity(), 96);
  // After 52 rubs the dirt stands at 96, the value at which a spot counts as clean, yet it stays:
  // its hiding follows the spot, which is still at 99.
  EXPECT_TRUE(scene->faceDirt()->isVisible());
  EXPECT_EQ(timesPlayed("welldone.mp3"), 0);
  rubAt(face, 1);
  EXPECT_FALSE(scene->faceDirt()->isVisible());
  EXPECT_EQ(scene->getSpotsCleaned(), 4);
  EXPECT_TRUE(scene->isToolDone(Tool::kTowel));
  EXPECT_EQ(timesPlayed("welldone.mp3"), 1);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
  EXPECT_EQ(scene->toolIcon(Tool::kTowel)->getOpacity(), 254);
  // The completion sound is not looked for until a frame has run, unlike "welldone.mp3", which
  // comes within the last rub.
  h().step();
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  EXPECT_EQ(scene->particles()->getBurstPosition(), Vec2(489, 622));
}

// ---- the dress ----------------------------------------------------------------------------------

TEST_F(GetReadyTest, TheDressGoesOnOnlyWhenDroppedOnHerRightOfX430) {
  ASSERT_NE(openScene(), nullptr);
  pick(Tool::kDress);
  EXPECT_TRUE(scene->hintArrow(0)->isVisible());
  // On her box but not right of 430, and right of 430 but off her box: nothing.
  for (Vec2 p : {Vec2(430, 570), Vec2(720, 570), Vec2(600, 60)}) {
    finger().move(p);
    EXPECT_EQ(scene->getSelectedTool(), Tool::kDress) << p.x << ", " << p.y;
  }
  EXPECT_EQ(timesPlayed("Looks Good.mp3"), 0);
  letGo({430, 570});
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
  EXPECT_TRUE(scene->toolIcon(Tool::kDress)->isVisible());
  EXPECT_EQ(scene->toolIcon(Tool::kDress)->getOpacity(), 255);

  pick(Tool::kDress);
  // One unit further right than the refused 430, so the limit itself is excluded. The move alone
  // puts the dress on; the finger need not be lifted.
  finger().move({431, 570});
  EXPECT_EQ(timesPlayed("Looks Good.mp3"), 1);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
  EXPECT_EQ(scene->toolIcon(Tool::kDress)->getOpacity(), 254);
  finger().up({431, 570});
  // The tool was already kNoTool when the finger lifted, so the 1.0 s pause that follows letting
  // go of a carried tool does not start.
  EXPECT_TRUE(inputOn());  // a drop is no release
  h().advance(0.55);
  EXPECT_TRUE(scene->isToolDone(Tool::kDress));
  EXPECT_EQ(scene->toolSprite(Tool::kDress)->getPosition(), Vec2(497, 570));
  EXPECT_FALSE(scene->toolSprite(Tool::kDress)->isVisible());
  // The dress and shoes replace the top and trousers by slot alpha; the carried dress sprite is
  // hidden, so the dress is not drawn twice.
  EXPECT_FLOAT_EQ(slotAlpha(scene->girl(), "Dress"), 1);
  EXPECT_FLOAT_EQ(slotAlpha(scene->girl(), "Shoes_1"), 1);
  EXPECT_FLOAT_EQ(slotAlpha(scene->girl(), "Top"), 0);
  EXPECT_FLOAT_EQ(slotAlpha(scene->girl(), "Pant"), 0);
  EXPECT_EQ(timesPlayed("dress .mp3"), 1);
  EXPECT_EQ(timesPlayed("girl_1_laugh.mp3"), 1);
  EXPECT_TRUE(scene->tick(Tool::kDress)->isVisible());
  EXPECT_EQ(playing(), "Laugh");
  pick(Tool::kDress);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
}

// ---- the glass ----------------------------------------------------------------------------------

TEST_F(GetReadyTest, TheGlassGoesToHerMouthOnceTheJuiceIsReadyAndOnlyOnce) {
  ASSERT_NE(openScene(), nullptr);
  // Finishes the juicer directly, which spares this test the whole making of the juice.
  scene->FruitPopupComplete();
  h().advance(0.55);
  ASSERT_TRUE(scene->isJuiceReady());
  EXPECT_TRUE(scene->panelGlassJuiceTop()->isVisible());
  EXPECT_TRUE(scene->panelGlassCream()->isVisible());

  finger().down(kGlassSlot);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kGlass);
  EXPECT_EQ(timesPlayed("Let's give her milkshake.mp3"), 1);
  EXPECT_TRUE(scene->hintArrow(0)->isVisible());
  // Arrow 0 is shared by the comb, the towel, the dress and the glass, so its height shows that it
  // has been set for her mouth.
  EXPECT_EQ(scene->hintArrow(0)->getPositionY(), 772);
  // Let go short of her mouth: the glass flies home.
  letGo({300, 600});
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
  EXPECT_EQ(scene->panelGlass()->getPosition(), Vec2(80, 399));

  finger().down(kGlassSlot);
  EXPECT_EQ(timesPlayed("Let's give her milkshake.mp3"), 1);
  finger().move({400, 600});
  EXPECT_EQ(scene->getSelectedTool(), Tool::kGlass);
  // The glass hangs up and right of the finger: here its box holds (516, 737).
  finger().move({516 - 40, 737 - 40});
  EXPECT_EQ(scene->getSelectedTool(), Tool::kBusy);
  // The glass leaves the finger and takes a fixed place at her mouth. While the tool is kBusy,
  // lifting the finger neither sends it home nor ends the drink.
  EXPECT_EQ(scene->panelGlass()->getPosition(), Vec2(537, 722));
  EXPECT_EQ(playing(), "Drink");
  h().step();
  EXPECT_EQ(timesPlayed("girl1_drink.mp3"), 1);
  EXPECT_FALSE(scene->hintArrow(0)->isVisible());
  const double drankAt = h().now();
  finger().up({476, 697});
  EXPECT_EQ(scene->getSelectedTool(), Tool::kBusy);

  // Waits until 1.95 s after the time noted, whatever has run in between; the 0.1 s that follows
  // then steps over the 2.0 s mark, so the voice is pinned between the two.
  h().advance(1.95 - (h().now() - drankAt));
  EXPECT_EQ(timesPlayed("Hmmm it was Tasty.mp3"), 0);
  h().advance(0.1);
  EXPECT_EQ(timesPlayed("Hmmm it was Tasty.mp3"), 1);
  EXPECT_TRUE(scene->isToolDone(Tool::kGlass));
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
  // The glass differs from the other tools: its icon is set visible but at opacity 0, so it is
  // never seen. What the child sees in the panel is panelGlass.
  EXPECT_EQ(scene->toolIcon(Tool::kGlass)->getOpacity(), 0);
  EXPECT_TRUE(scene->toolIcon(Tool::kGlass)->isVisible());
  h().advance(0.35);
  EXPECT_TRUE(scene->tick(Tool::kGlass)->isVisible());
  EXPECT_EQ(scene->panelGlass()->getPosition(), Vec2(80, 399));
  // The completion test comes 2.0 s after the drink.
  EXPECT_TRUE(scene->isScheduled(&Phase1_GetReady::CompleteChecker));
  // The 2.0 s are counted from the voice, not from the glass reaching her mouth: about 0.05 + 0.35
  // + 1.6 s have passed since it.
  h().advance(1.6);
  EXPECT_FALSE(scene->isScheduled(&Phase1_GetReady::CompleteChecker));

  h().advance(1.0);
  finger().down(kGlassSlot);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
}

// Until the juice is made, a tap on this slot opens the juicer and leaves the tool at kBusy. The
// check is therefore that the tool is not kGlass, and not that there is none.
TEST_F(GetReadyTest, BeforeTheJuiceTheGlassSlotPicksNoGlass) {
  ASSERT_NE(openScene(), nullptr);
  finger().down(kGlassSlot);
  EXPECT_NE(scene->getSelectedTool(), Tool::kGlass);
  finger().move({476, 697});
  EXPECT_EQ(timesPlayed("girl1_drink.mp3"), 0);
  EXPECT_EQ(scene->panelGlass()->getPosition(), Vec2(80, 399));
}

// ---- completion and failure ---------------------------------------------------------------------

TEST_F(GetReadyTest, TheCompletionTestComesOneSecondAfterATool) {
  ASSERT_NE(openScene(), nullptr);
  pick(Tool::kComb);
  rubAt(kInHair, 150);
  ASSERT_TRUE(scene->isToolDone(Tool::kComb));
  // The waits of 0.95 s and 0.1 s lie on either side of the one second: the test is still pending
  // after the first and has run after the second.
  h().advance(0.95);
  EXPECT_TRUE(scene->isScheduled(&Phase1_GetReady::CompleteChecker));
  h().advance(0.1);
  EXPECT_FALSE(scene->isScheduled(&Phase1_GetReady::CompleteChecker));
  // Four tools are not five: no phase burst, no result.
  h().advance(2.0);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 0);
  EXPECT_FALSE(scene->hud()->hasResult());
}

TEST_F(GetReadyTest, ACountdownRunningOutPutsBothCloseUpsBeneathTheFailedPopup) {
  ASSERT_NE(openScene(), nullptr);
  HUDProgressLayer* hud = scene->hud();
  // Takes most of the bar away at once, so that the rest runs out within the next 0.2 s.
  hud->ProgressDecrease(96);
  h().advance(0.2);
  ASSERT_TRUE(hud->hasResult());
  EXPECT_FALSE(isLevlCompleted);
  EXPECT_EQ(scene->GetFruitPopup()->getLocalZOrder(), 99);
  EXPECT_EQ(scene->GetMouthPopup()->getLocalZOrder(), 99);
  // The result is a child of the HUD and is drawn at the HUD's level, so the HUD standing above 99
  // is what puts it over both close-ups.
  EXPECT_EQ(hud->GetResultPopup()->getParent(), hud);
  EXPECT_GT(hud->getLocalZOrder(), 99);
}

// ---- the girl's idle ------------------------------------------------------------------------------

TEST_F(GetReadyTest, TheIdleStopsWhileAToolIsCarriedAndRestartsWhenItIsLetGo) {
  ASSERT_NE(openScene(), nullptr);
  EXPECT_TRUE(scene->isIdleRunning());
  // The glass is left out because it cannot be picked before the juice is made.
  for (int tool : {Tool::kComb, Tool::kToothbrush, Tool::kTowel, Tool::kDress}) {
    SCOPED_TRACE(tool);
    pick(tool);
    ASSERT_EQ(scene->getSelectedTool(), tool);
    EXPECT_FALSE(scene->isIdleRunning());
    finger().move(kAwayFromHer);
    letGo(kAwayFromHer);
    EXPECT_TRUE(scene->isIdleRunning());
    EXPECT_TRUE(scene->toolIcon(tool)->isVisible());
  }
  // Left alone she starts a move of her own (a chain of idles behind it) within 8 s.
  EXPECT_FALSE(scene->girl()->hasQueued(1));
  h().advance(8.1);
  EXPECT_TRUE(scene->girl()->hasQueued(1));
}

}  // namespace
