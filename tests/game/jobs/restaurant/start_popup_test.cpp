// The phase start popup on a restaurant test scene that leaves ToolEntry to it: the phase's line,
// the tap that starts the phase once and only when the board is ready, and what is left after.
#include <string>

#include <gtest/gtest.h>

#include "RestaurantTestScene.h"
#include "engine/testing/Harness.h"
#include "jobs/restaurant/StartPopup.h"
#include "state/Globals.h"

namespace {

// Differs from the caption of phase 1 by a single space before the question mark, so even for that
// phase the test can tell the caption set at creation from the one set later.
constexpr const char* kFirstCaption = "Ohh no she is getting late for the work,Can you help her to get ready?";
constexpr int kPopupZ = 200;

// Keeps the test scene from starting play by itself, so each ToolEntry it counts was caused by the
// popup.
class StartPopupTest : public RestaurantTest {
 protected:
  void SetUp() override {
    RestaurantTest::SetUp();
    RestaurantTestScene::startsItself() = false;
  }
  // The test scene as level 7, carrying a new popup built with `phase` as `WhichPhase`.
  StartPopup* carry(int phase) {
    if (!openLevel(7)) return nullptr;
    // The phase is set after the level opens and before the popup is created, because the popup
    // takes its voice, caption and lip sync from the value it finds then.
    WhichPhase = phase;
    popup = StartPopup::create();
    if (popup) scene->addChild(popup, kPopupZ);
    createdAt = harness->now();
    return popup;
  }
  // The place does not matter while the veil is up, since it takes every touch.
  void tapAnywhere() { h().tap({384, 200}); }

  StartPopup* popup = nullptr;
  double createdAt = 0;
};

TEST_F(StartPopupTest, EachPhaseHasItsLineAndOnlyTheScenesPhasesStartPlay) {
  struct Case {
    int phase;
    const char* caption;  // after Start_Vocal
    const char* voice;
    // False for phases whose popup speaks and closes on a tap but starts no play.
    bool starts;
    // Whether LipsDone is already scheduled when the popup has just been created.
    bool endsLipSync;
  };
  // Phases 1, 2, 3, 5 and 8 have a caption of their own and start play. The others keep the first
  // caption, yet each still has its own voice line.
  const Case cases[] = {
      {1, "Ohh no she is getting late for the work,Can you help her to get ready ?",
       "Ohh no she is getting late for the work,Can you help her to get ready.mp3", true, false},
      {2, "Ohh no,I have lost my Stuff,Can you help me to find them ?",
       "Ohh no,I have lost my Stuff,Can you help me to find them.mp3", true, false},
      {3, "Here are so many dirty plates,Can you help me to collect them all ?",
       "Here are so many dirty plates,Can you help me to collect them all.mp3", true, false},
      {5, "Finally I've reached to Work Place,Let's make the HamBurger !",
       "Finally I've reached to Work Place,Let's make the HamBurger.mp3", true, false},
      {8, "Tonight there is a Party,Help me to pick a nice dress ",
       "Tonight there is a Party,Help me to pick a nice dress.mp3", true, false},
      {4, kFirstCaption, "I am really tired after the hard work,I need some massage.mp3", false, false},
      {6, kFirstCaption, "How can i forget about foot problems.mp3", false, true},
      {7, kFirstCaption, "Healthy Skin is important ,You should take care of it.mp3", false, true},
      {9, kFirstCaption, "How can i forget about the makeup.mp3", false, true},
      {0, kFirstCaption, "It's time to get ready for the party.mp3", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    engine::AudioPlayer::instance().resetForTesting();
    ASSERT_NE(carry(c.phase), nullptr);
    EXPECT_EQ(popup->className(), "StartPopup");
    EXPECT_EQ(popup->isScheduled(&StartPopup::LipsDone), c.endsLipSync);
    EXPECT_EQ(popup->GetCaption()->getString(), kFirstCaption);
    // By 1.1 s the voice and the phase's caption are in place, and the board is ready to take the
    // tap.
    h().advance(1.1);
    EXPECT_EQ(popup->GetCaption()->getString(), c.caption);
    EXPECT_EQ(timesPlayed(c.voice), 1);
    EXPECT_EQ(timesPlayed("pop up Window open.mp3"), 1);
    tapAnywhere();
    const double tappedAt = harness->now();
    EXPECT_EQ(timesPlayed("pop up Window close.mp3"), 1);
    h().advance(0.9);
    // The start is due 1 s after the tap. It must not have come at 0.9 s; the loop then allows it
    // until 1.5 s, and that limit also ends the wait for phases that start nothing.
    EXPECT_EQ(scene->toolEntries, 0) << "not before 1 s after the tap";
    while (scene->toolEntries == 0 && harness->now() - tappedAt < 1.5) h().step();
    // Two more seconds would expose a second start, as well as a start in a phase that should have
    // none.
    h().advance(2.0);
    EXPECT_EQ(scene->toolEntries, c.starts ? 1 : 0);
    EXPECT_FALSE(popup->isScheduled(&StartPopup::randmAnim)) << "the girl's random moves end with the phase start";
  }
}

TEST_F(StartPopupTest, TheTapIsLiveOnlyOnceTheBoardHasFadedInAndOnlyOnce) {
  ASSERT_NE(carry(2), nullptr);
  h().advance(0.9);
  EXPECT_NE(popup->GetBoard()->getOpacity(), 255);
  tapAnywhere();  // still fading in
  EXPECT_EQ(timesPlayed("pop up Window close.mp3"), 0);
  // Long enough to show that the early tap was dropped and not kept until the board was ready.
  h().advance(2.0);
  EXPECT_EQ(scene->toolEntries, 0);

  tapAnywhere();
  tapAnywhere();  // the board is closing: dropped
  // Calls the handler directly, past the touch routing, so the guard against a second tap has to
  // be in the handler itself.
  popup->Button_TouchMethod(popup->GetTapItem());
  h().advance(0.5);
  tapAnywhere();
  // Waits well beyond the 1 s delay, so a second start from any of the extra taps would show up in
  // the count.
  h().advance(3.0);
  EXPECT_EQ(timesPlayed("pop up Window close.mp3"), 1);
  EXPECT_EQ(scene->toolEntries, 1);
}

TEST_F(StartPopupTest, AfterThePhaseStartsThePopupStaysAsAnInvisibleLayerThatTakesNoTouch) {
  ASSERT_NE(carry(2), nullptr);
  h().advance(2.6);  // the board has settled
  EXPECT_TRUE(engine::testing::isShown(popup->GetBoard()));
  // Touches reaching the scene are compared with this count: unchanged while the veil is up, one
  // more after it has gone.
  const int touchesBefore = scene->touchesBegan;
  tapAnywhere();
  EXPECT_EQ(scene->touchesBegan, touchesBefore) << "the veil takes every touch while it is up";
  h().advance(1.5);
  EXPECT_EQ(scene->toolEntries, 1);
  // The popup is not removed from the scene once it is done; it stays as a child with its board,
  // tap item and image out of view.
  EXPECT_EQ(popup->getParent(), scene);
  EXPECT_FALSE(engine::testing::isShown(popup->GetBoard()));
  EXPECT_FALSE(popup->GetTapItem()->isVisible());
  EXPECT_EQ(engine::testing::findImage("common_popup.png"), nullptr);
  h().advance(10.0);
  EXPECT_EQ(scene->toolEntries, 1);
  h().tap({384, 600});
  EXPECT_EQ(scene->touchesBegan, touchesBefore + 1) << "the scene hears its touches again";
}

TEST_F(StartPopupTest, ASceneLeftBetweenTheTapAndThePhaseStartStartsNothing) {
  ASSERT_NE(carry(2), nullptr);
  h().advance(2.6);
  tapAnywhere();
  h().advance(0.6);  // the veil is down: the HUD's buttons can be reached
  // At 0.6 s after the tap the phase start is still pending, so leaving begins inside that gap.
  // The next second carries the clock to 1.6 s, past the moment the start was due.
  ASSERT_TRUE(scene->StartLeavingLevel());
  h().advance(1.0);
  EXPECT_EQ(scene->toolEntries, 0) << "no play starts on a level being left";
}

TEST_F(StartPopupTest, OnAnyOtherParentItStartsNothing) {
  // Both phases start play on a restaurant scene, so nothing but the plain parent can be the
  // reason that they start none here.
  for (int phase : {2, 5}) {
    SCOPED_TRACE(phase);
    engine::Layer* plain = engine::Layer::create();
    ASSERT_NE(open<engine::Layer>(sceneWith(plain)), nullptr);
    WhichPhase = phase;
    StartPopup* lone = StartPopup::create();
    ASSERT_NE(lone, nullptr);
    plain->addChild(lone);
    h().advance(1.2);
    tapAnywhere();
    h().advance(2.0);
    // The popup still runs its closing to the end: the random moves stop and it stays on its
    // parent, even with no scene to start.
    EXPECT_FALSE(lone->isScheduled(&StartPopup::randmAnim));
    EXPECT_EQ(lone->getParent(), plain);
  }
  // A popup in its own scene (its createScene) has no phase to start either.
  ASSERT_NE(open<StartPopup>(StartPopup::createScene()), nullptr);
  // Here the popup is itself the running layer, so the tap and the time after it must leave it
  // running and not fail for want of a restaurant scene.
  h().advance(1.2);
  tapAnywhere();
  h().advance(2.0);
  EXPECT_EQ(h().runningLayerName(), "StartPopup");
}

}  // namespace
