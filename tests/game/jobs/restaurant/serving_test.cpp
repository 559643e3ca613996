// Level 9, serving the customer, played the way a child plays it: the tools picked from the panel,
// the juice glass dragged to the boy's mouth, the towels rubbed over their spots, released early
// and picked again.
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ServingTest.h"
#include "toolkit/ParticleSetup.h"

using namespace serving;
using engine::Vec2;

namespace {

// ---- the entry ----------------------------------------------------------------------------------

TEST_F(ServingTest, ToolsSlideInWhileTheBoyLooksAtThePanelAndTheCountdownRuns) {
  // openScene hands back the scene with touch input already on, so the two-second lock of the
  // entry has passed and the icons stand at their final places when these checks run.
  ASSERT_NE(openScene(), nullptr);
  EXPECT_EQ(waitressview, 4);
  EXPECT_EQ(WhichPhase, 5);
  EXPECT_EQ(timesPlayed("tool entry.mp3"), 1);
  EXPECT_EQ(timesPlayed("boy_1_sad.mp3"), 1);
  // Tools are numbered from 1 and the array from 0, so tool 1 is checked against homes[0] at (85,
  // 807) and tool 5 against homes[4] at (89, 289).
  const Vec2 homes[5] = {{85, 807}, {78, 673}, {91, 541}, {90, 417}, {89, 289}};
  for (int t = 1; t <= 5; ++t) {
    EXPECT_NEAR(iconAt(t).x, homes[t - 1].x, 0.01f) << t;
    EXPECT_NEAR(iconAt(t).y, homes[t - 1].y, 0.01f) << t;
    EXPECT_FALSE(tick(t)->isVisible());
    EXPECT_FALSE(dragObject(t)->isVisible());
  }
  // Anything below 100 proves the countdown has already begun to drain; the exact value depends on
  // how long the opening took, so it is not pinned.
  EXPECT_LT(hud()->GetProgress(), 100);
  EXPECT_EQ(scene->particles()->getLocalZOrder(), 101);
  EXPECT_EQ(scene->GetBurgerLayer()->getLocalZOrder(), 100);
  EXPECT_EQ(scene->GetRocketLayer()->getLocalZOrder(), 100);
  // Both popups exist from the start but are scaled to nothing, so they cannot be seen although
  // their layers sit at order 100.
  EXPECT_EQ(scene->GetBurgerLayer()->getScale(), 0);
  EXPECT_EQ(scene->GetRocketLayer()->getScale(), 0);
}

// ---- the juice glass ----------------------------------------------------------------------------

TEST_F(ServingTest, TheGlassAtHisMouthMakesHimDrinkAndFinishesTheToolThreeSecondsLater) {
  ASSERT_NE(openScene(), nullptr);
  // The helper leaves the finger down at the mouth. The drink begins from the move alone, without
  // a release.
  drinkTheJuice();
  EXPECT_EQ(timesPlayed("Let's Offer Some Drink.mp3"), 1);
  EXPECT_EQ(timesPlayed("boy_1_drink.mp3"), 1);
  EXPECT_FALSE(dragObject(Phase5_Eating::kGlass)->isVisible());
  EXPECT_EQ(animationOn(boy()), "Drink");
  EXPECT_GT(slotAlpha(boy(), "Phase5_Glass Back"), 0);
  // The glass stays the current tool for the whole drink although its dragged sprite is already
  // hidden; the step is cleared when the drink ends.
  EXPECT_EQ(state().step, Phase5_Eating::kGlass);

  // The drink lasts 3 s, and the extra 0.05 s carries the clock past the frame in which the tool
  // is completed.
  h().advance(3.05);
  for (const char* slot : {"Phase5_Glass Back", "Phase5_Glass front", "Phase5_Straw-1", "Phase5_Strawberry Juice top"})
    EXPECT_EQ(slotAlpha(boy(), slot), 0) << slot;
  EXPECT_EQ(state().step, Phase5_Eating::kNoTool);
  EXPECT_TRUE(state().tools[Phase5_Eating::kGlass - 1].done);
  EXPECT_EQ(icon(Phase5_Eating::kGlass)->getOpacity(), 254);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  EXPECT_EQ(scene->particles()->getBurstPosition(), Vec2(523, 531));
  h().advance(0.35);
  EXPECT_TRUE(icon(Phase5_Eating::kGlass)->isVisible());
  EXPECT_TRUE(tick(Phase5_Eating::kGlass)->isVisible());
}

// A release away from the target undoes the pick: the step is cleared at once, the sprite takes a
// short flight home, and the tool stays undone so it can be picked again.
TEST_F(ServingTest, TheGlassReleasedShortOfHisMouthFliesBackAndItsVoiceDoesNotPlayAgain) {
  ASSERT_NE(openScene(), nullptr);
  pick(Phase5_Eating::kGlass);
  EXPECT_EQ(animationOn(boy()), "Drink_Step_2");
  EXPECT_TRUE(arrow(0)->isVisible());
  EXPECT_EQ(arrow(0)->getPosition().y, 511);
  finger().move(kAwayFromEverything);
  finger().up(kAwayFromEverything);

  EXPECT_EQ(state().step, Phase5_Eating::kNoTool);
  EXPECT_EQ(animationOn(boy()), "Drink_Step_3");
  EXPECT_FALSE(arrow(0)->isVisible());
  EXPECT_EQ(timesPlayed("boy_1_drink.mp3"), 0);
  engine::Sprite* glass = dragObject(Phase5_Eating::kGlass);
  // Right after the release the glass is still in view because it is flying; 0.35 s later it is
  // hidden and rests on its icon's place, ready for the next drag.
  EXPECT_TRUE(glass->isVisible());
  h().advance(0.35);
  EXPECT_FALSE(glass->isVisible());
  EXPECT_EQ(glass->getPosition(), iconAt(Phase5_Eating::kGlass));
  EXPECT_TRUE(icon(Phase5_Eating::kGlass)->isVisible());
  EXPECT_FALSE(state().tools[Phase5_Eating::kGlass - 1].done);

  // Together with the 0.35 s above this makes 0.55 s, just past the 0.5 s input lock of an
  // unfinished release. A pick made sooner would be dropped.
  h().advance(0.2);
  pick(Phase5_Eating::kGlass);
  EXPECT_EQ(state().step, Phase5_Eating::kGlass);
  // The count is still 1 after the second pick, so the voice line belongs to the first pick of a
  // tool in a level and not to each one.
  EXPECT_EQ(timesPlayed("Let's Offer Some Drink.mp3"), 1);
}

// ---- the towels ---------------------------------------------------------------------------------

TEST_F(ServingTest, OneMoveOverTwoSpotsRubsBoth) {
  // Each case names a point where the towel overlaps two of the tool's three spots, and the
  // indices of those two.
  struct Case {
    int tool;
    Vec2 at;
    int spots[2];
  };
  const Case cases[] = {
      {Phase5_Eating::kBodyTowel, kOverBothFaceSpots, {0, 1}},
      {Phase5_Eating::kTableTowel, kOverTableDirt1And2, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // Both cases run within one test, so the play counts of the first must be cleared or the
    // second would see two rubbing sounds instead of one.
    engine::AudioPlayer::instance().resetForTesting();
    ASSERT_NE(openScene(), nullptr);
    pick(c.tool);
    finger().move(c.at);
    // One move takes 2 off the opacity of each spot under the towel, so 255 becomes 253 for both.
    for (int spot : c.spots) EXPECT_EQ(dirt(c.tool, spot)->getOpacity(), 253) << spot;
    // The spot indices 0, 1 and 2 add up to 3, so subtracting the two rubbed ones leaves the
    // third: 3 - 0 - 1 = 2 for the body towel, 3 - 1 - 2 = 0 for the table towel.
    const int other = 3 - c.spots[0] - c.spots[1];
    EXPECT_EQ(dirt(c.tool, other)->getOpacity(), 255);
    EXPECT_EQ(timesPlayed("table clean.mp3"), 1);
    if (c.tool == Phase5_Eating::kBodyTowel) {
      // The body towel's face spots are also drawn as slots of the boy's skeleton, which fade in
      // step with the sprites by 0.01 a move, from 1 to 0.99.
      EXPECT_NEAR(slotAlpha(boy(), "Dirt_1_On_Face"), 0.99f, 1e-5);
      EXPECT_NEAR(slotAlpha(boy(), "Tirt_2_On_Table"), 0.99f, 1e-5);
    }
  }
}

// Progress is kept per spot across a release: a clean spot stays clean and a half-rubbed one
// resumes from its opacity. The arrows shown at the next pick follow from that, pointing just at
// the spots still dirty.
TEST_F(ServingTest, ATowelReleasedKeepsItsCleanAndHalfRubbedSpotsAndCleanSpotsShowNoArrow) {
  ASSERT_NE(openScene(), nullptr);
  pick(Phase5_Eating::kBodyTowel);
  EXPECT_EQ(timesPlayed("Wipe the Dirt.mp3"), 1);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(arrow(k)->isVisible()) << k;
  EXPECT_TRUE(arrow(0)->isFlippedX());
  // Stopping one move short pins the threshold: 78 moves at 2 each bring 255 down to 99 with the
  // spot still visible, and the next move is the one that cleans it.
  rub(kOverBodySpot, kMovesToClean - 1);
  EXPECT_EQ(dirt(Phase5_Eating::kBodyTowel, 2)->getOpacity(), 99);
  EXPECT_TRUE(dirt(Phase5_Eating::kBodyTowel, 2)->isVisible());
  rub(kOverBodySpot, 1);
  EXPECT_TRUE(state().tools[Phase5_Eating::kBodyTowel - 1].cleaned[2]);
  EXPECT_FALSE(dirt(Phase5_Eating::kBodyTowel, 2)->isVisible());
  EXPECT_FALSE(arrow(2)->isVisible());
  // Thirty moves leave spot 0 partly faded, so the second pick has one half-rubbed, one untouched
  // and one clean spot to tell apart.
  rub(kOverFaceSpot0, 30);
  finger().up(kOverFaceSpot0);
  EXPECT_EQ(state().step, Phase5_Eating::kNoTool);
  h().advance(0.55);

  pick(Phase5_Eating::kBodyTowel);
  EXPECT_EQ(timesPlayed("Wipe the Dirt.mp3"), 1);
  EXPECT_TRUE(arrow(0)->isVisible());
  EXPECT_TRUE(arrow(1)->isVisible());
  EXPECT_FALSE(arrow(2)->isVisible());
  EXPECT_EQ(dirt(Phase5_Eating::kBodyTowel, 0)->getOpacity(), 255 - 2 * 30);
  // The boy's slot keeps its progress too: 30 moves at 0.01 each leave 0.7 of the full alpha.
  EXPECT_NEAR(slotAlpha(boy(), "Dirt_1_On_Face"), 0.7f, 1e-4);
  EXPECT_EQ(dirt(Phase5_Eating::kBodyTowel, 1)->getOpacity(), 255);
  EXPECT_FALSE(dirt(Phase5_Eating::kBodyTowel, 2)->isVisible());
  // A clean spot is rubbed no more.
  rub(kOverBodySpot, 5);
  EXPECT_FALSE(dirt(Phase5_Eating::kBodyTowel, 2)->isVisible());
  // The opacity stays at 99, the value before the cleaning move, because that move hid the spot
  // instead of fading it further and later moves skip it.
  EXPECT_EQ(dirt(Phase5_Eating::kBodyTowel, 2)->getOpacity(), 99);
}

// The tool is completed from within a move, while the finger is still down. What is left of that
// gesture must neither drag the towel again nor complete the tool a second time.
TEST_F(ServingTest, TheThirdSpotFinishesTheTowelMidGestureAndTheRestOfThatGestureDoesNothing) {
  struct Case {
    int tool;
    Vec2 burst;
    const char* voice;  // the praise after the table
  };
  const Case cases[] = {
      {Phase5_Eating::kBodyTowel, {510, 555}, nullptr},
      {Phase5_Eating::kTableTowel, {464, 278}, "Look so Clean.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    engine::AudioPlayer::instance().resetForTesting();
    ASSERT_NE(openScene(), nullptr);
    cleanAllSpots(c.tool);
    EXPECT_TRUE(state().tools[c.tool - 1].done);
    EXPECT_EQ(state().step, Phase5_Eating::kNoTool);
    h().step();  // the burst, due at once
    EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
    EXPECT_EQ(scene->particles()->getBurstPosition(), c.burst);
    if (c.voice) {
      EXPECT_EQ(timesPlayed(c.voice), 1);
    }
    engine::Sprite* towel = dragObject(c.tool);
    h().advance(0.6);  // the lock of ToolCompleted is over; the finger is still down
    EXPECT_FALSE(towel->isVisible());
    // The resting place is recorded before more moves are sent; a towel still tied to the gesture
    // would follow the finger away from it.
    const Vec2 parked = towel->getPosition();
    rub(kOverBodySpot, 10);
    finger().up(kOverBodySpot);
    EXPECT_EQ(towel->getPosition(), parked);
    EXPECT_FALSE(towel->isVisible());
    EXPECT_EQ(state().step, Phase5_Eating::kNoTool);
    EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
    EXPECT_TRUE(tick(c.tool)->isVisible());
  }
}

// Each rubbing move advances one frame, so 30 moves take 0.5 s and 45 take 0.75 s. The sound may
// start again only after 0.7 s, which gives one start in the first stretch and a second in the
// next.
TEST_F(ServingTest, TheRubbingSoundStartsOnceAWhile) {
  ASSERT_NE(openScene(), nullptr);
  pick(Phase5_Eating::kTableTowel);
  rub(kOverTableDirt0, 30);  // half a second
  EXPECT_EQ(timesPlayed("table clean.mp3"), 1);
  rub(kOverTableDirt0, 15);  // past 0.7 s: once more
  EXPECT_EQ(timesPlayed("table clean.mp3"), 2);
}

// ---- finished tools and the HUD -----------------------------------------------------------------

TEST_F(ServingTest, ATouchEndShowsTheNextButtonThatAFinishedToolHid) {
  // Picking a tool hides the three HUD buttons. Completion brings back just the level button; the
  // next and previous buttons wait for a touch end that arrives with input on.
  ASSERT_NE(openScene(), nullptr);
  pick(Phase5_Eating::kGlass);
  EXPECT_FALSE(hud()->GetLevelButton()->isVisible());
  EXPECT_FALSE(hud()->GetNextButton()->isVisible());
  EXPECT_FALSE(hud()->GetPreviousButton()->isVisible());
  finger().move({300, 520});
  finger().move(kGlassToMouth);
  h().advance(3.05);  // ToolCompleted; the end of the drink gesture was lost while input was off
  EXPECT_TRUE(hud()->GetLevelButton()->isVisible());
  EXPECT_FALSE(hud()->GetNextButton()->isVisible());
  EXPECT_FALSE(hud()->GetPreviousButton()->isVisible());
  // The clock now stands 3.55 s after the drink began, past the 3.5 s during which input is off,
  // so the tap below is heard.
  h().advance(0.5);
  finger().tap(kAwayFromEverything);
  EXPECT_TRUE(hud()->GetNextButton()->isVisible());
  EXPECT_TRUE(hud()->GetPreviousButton()->isVisible());
  EXPECT_EQ(hud()->GetLevelButton()->getOpacity(), 255);
}

TEST_F(ServingTest, ADoneIconCannotBePicked) {
  ASSERT_NE(openScene(), nullptr);
  drinkTheJuice();
  // Waiting 3.6 s outlasts both the drink and the lock that follows it, so a refused pick is due
  // to the finished tool and not to locked input.
  h().advance(3.6);
  // The finger has been down since the drink; it must be lifted before a new pick can begin a
  // gesture of its own.
  finger().up(kGlassToMouth);
  // The count is taken just before the pick, since picking the glass the first time may already
  // have played this sound.
  const int taps = timesPlayed("other button.mp3");
  pick(Phase5_Eating::kGlass);
  finger().move(kGlassToMouth);
  EXPECT_EQ(state().step, Phase5_Eating::kNoTool);
  EXPECT_EQ(timesPlayed("other button.mp3"), taps);
  EXPECT_TRUE(icon(Phase5_Eating::kGlass)->isVisible());
  EXPECT_FALSE(dragObject(Phase5_Eating::kGlass)->isVisible());
  EXPECT_EQ(timesPlayed("boy_1_drink.mp3"), 1);
}

// ---- the boy ------------------------------------------------------------------------------------

TEST_F(ServingTest, TheIdleAnimationIsSuspendedWhileAToolIsHeld) {
  ASSERT_NE(openScene(), nullptr);
  const std::set<std::string> idles = {"Down", "Happy_EB", "Look_Pannel_Happy"};
  // Steps frame by frame and looks at the boy's animation after each step, gathering the distinct
  // idle names seen. The result is how many different idles appeared, not how often.
  auto idlesWithin = [&](double seconds) {
    std::set<std::string> seen;
    const double end = h().now() + seconds;
    while (h().now() < end) {
      h().step();
      const std::string name = animationOn(boy());
      if (idles.count(name)) seen.insert(name);
    }
    return seen.size();
  };
  // Waiting this out keeps the entry's own look at the panel from being counted as an idle.
  h().advance(1.0);  // the entry's look at the panel is over
  pick(Phase5_Eating::kBodyTowel);
  EXPECT_TRUE(state().looking);
  EXPECT_FALSE(scene->isScheduled(&Phase5_Eating::IdelAnimation));
  // Twenty seconds is well over the 8.1 s within which an idle must appear once the tool is
  // released, so silence here means the schedule is really stopped.
  EXPECT_EQ(idlesWithin(20), 0u);
  finger().up(kAwayFromEverything);
  EXPECT_FALSE(state().looking);
  EXPECT_TRUE(scene->isScheduled(&Phase5_Eating::IdelAnimation));
  EXPECT_GT(idlesWithin(8.1), 0u);
}

// ---- input --------------------------------------------------------------------------------------

TEST_F(ServingTest, InputIsLockedForEachStepItsOwnTime) {
  struct Case {
    const char* what;
    std::function<void(ServingTest&)> start;
    // Seconds from the end of `start` until input comes back.
    double offFor;
  };
  const Case cases[] = {
      {"entry", [](ServingTest&) {}, 2.0},
      {"a tool released unfinished",
       [](ServingTest& t) {
         t.pick(Phase5_Eating::kBodyTowel);
         t.finger().up(kAwayFromEverything);
       },
       0.5},
      // The drink's 3 s, then ToolCompleted's 0.5 s in the same frame.
      {"the drink", [](ServingTest& t) { t.drinkTheJuice(); }, 3.5},
      {"a towel finished",
       [](ServingTest& t) {
         t.pick(Phase5_Eating::kBodyTowel);
         // The first run cleans both face spots at once and the second the body spot, whose last
         // move completes the towel and starts the lock.
         t.rub(kOverBothFaceSpots, kMovesToClean);
         t.rub(kOverBodySpot, kMovesToClean);
       },
       0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The entry lock would be over by the time openScene returns, so this case opens the scene
    // directly and measures from its first moment.
    if (std::string(c.what) == "entry") {
      scene = open<Phase5_Eating>(Phase5_Eating::createScene());
      ASSERT_NE(scene, nullptr);
    } else {
      ASSERT_NE(openScene(), nullptr);
      ASSERT_TRUE(inputOn());
      c.start(*this);
    }
    const double from = h().now();
    EXPECT_FALSE(inputOn());
    // Input is probed 0.05 s before and after the expected end: for the drink it must still be off
    // at 3.45 s and on at 3.55 s.
    h().advance(c.offFor - (h().now() - from) - 0.05);
    EXPECT_FALSE(inputOn());
    h().advance(0.1);
    EXPECT_TRUE(inputOn());
  }
}

// ---- the end ------------------------------------------------------------------------------------

TEST_F(ServingTest, AFailedLevelPutsBothPopupsBeneathTheResult) {
  ASSERT_NE(openScene(), nullptr);
  // A nearly empty bar brings the failed result within 0.15 s, without playing out the whole
  // countdown.
  hud()->GetBar()->setPercentage(4.02f);
  h().advance(0.15);
  ASSERT_TRUE(hud()->hasResult());
  EXPECT_FALSE(isLevlCompleted);
  // The popups start at order 100 and must drop when the result appears, or they could cover it.
  EXPECT_EQ(scene->GetRocketLayer()->getLocalZOrder(), RestaurantScene::kBeneathResultZ);
  EXPECT_EQ(scene->GetBurgerLayer()->getLocalZOrder(), RestaurantScene::kBeneathResultZ);
}

}  // namespace
