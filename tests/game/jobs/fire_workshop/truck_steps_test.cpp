// Level 13's steps played with a finger: the tyres and their early releases, the input rest after
// them, the pipes and their slots, the tie, the crane's targets, the hook and its clamp, the ride
// and the finale with the award screen.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TruckFixture.h"
#include "engine/audio/Audio.h"
#include "jobs/fire_missions/Achiment_screen.h"
#include "screens/SettingPanel.h"

namespace {

// Plays a truck scene by touch and checks, after each gesture, the step counters, the node
// positions and the number of times a sound was played. The steps build on one another: both tyres
// open the pipes, the loaded pipes lead to the tie, then come the crane, the hook, the ride and
// the award. A test therefore runs the fixture's helpers for the earlier steps and examines one
// step closely. Time limits are tested from both sides, with a touch or a look just before the
// moment and another just after it.
class TruckStepsTest : public TruckTest {
 protected:
  // Clamped, then the ride until the hand shows over the hook.
  void RideToGarage() {
    PlayToHook();
    ClampHook();
    // The hand is already out 28.2 s after the clamp, while a tap at 27.9 s is still refused, so
    // 28.3 s lands just past the point where the hook can be tapped.
    wait(28.3);
  }
  // Counts the direct children by type, so a second award screen would show up here, which the
  // single pointer from awardScreen() could not reveal.
  int awardScreens() const {
    int n = 0;
    for (engine::Node* child : truck->getChildren())
      if (dynamic_cast<Achiment_screen*>(child)) ++n;
    return n;
  }
};

// ---- tyres ----------------------------------------------------------------------------------------

struct TyreCase {
  const char* name;
  // The table is static and its lambdas capture nothing, so the running fixture has to be passed
  // in.
  std::function<void(TruckTest&)> play;
  // 0 is the pump at rest, 1 carried and 2 at the first valve. Strokes then count up, the finished
  // first tyre gives 10, the second carry 11, and both tyres done 15.
  int tyreState;
  // One for each stroke that counted: three for a tyre, six for both.
  int airSounds;
  // One for each time the pump is picked up, even if it is then put back. Touches at the valve add
  // none.
  int tapSounds;
};

TEST_F(TruckStepsTest, TyreStates) {
  static const TyreCase cases[] = {
      {"a touch at the pump's rest before it drops in",
       [](TruckTest& t) {
         t.tap({343, 642});
       },
       0, 0, 0},
      {"a tap on the pump: carried, then put back (1 -> 0)",
       [](TruckTest& t) {
         t.until(21);
         t.tap({343, 642});
       },
       0, 0, 1},
      {"released short of the valve: back to its rest (1 -> 0)",
       [](TruckTest& t) {
         t.until(21);
         t.drag({343, 642}, {{380, 600}, {390, 560}});
       },
       0, 0, 1},
      {"a carry whose touch ends off the pump with no move before: back to its rest (1 -> 0)",
       [](TruckTest& t) {
         t.until(21);
         t.finger->down({343, 642});
         t.finger->move({300, 600});
         // The finger lifts at a point it was not moved to first, so the release position alone
         // must be enough to end the carry.
         t.finger->up({435, 821});
         EXPECT_TRUE(t.truck->panel()->isVisible());
       },
       0, 0, 1},
      {"a drag that starts beside the pump carries nothing",
       [](TruckTest& t) {
         t.until(21);
         // The path runs on towards the valve, but only where the touch begins decides whether the
         // pump is picked up.
         t.drag({600, 800}, {{500, 600}, {402, 450}});
       },
       0, 0, 0},
      {"carried to the valve: strokes pending", [](TruckTest& t) { t.toFirstValve(); }, 2, 0, 1},
      {"a touch on the pump at the valve is a tap, not a stroke",
       [](TruckTest& t) {
         t.toFirstValve();
         t.tap({490, 425});  // in the pump's box and in the ring over the handle
       },
       2, 0, 1},
      {"a stroke",
       [](TruckTest& t) {
         t.stroke({490, 455});
       },
       3, 1, 1},
      {"a second touch in the ring within 1 s of a stroke does nothing",
       [](TruckTest& t) {
         t.stroke({490, 455});
         // With the 1.1 s wait of the next row this brackets the 1 s gap needed between strokes.
         t.wait(0.5);
         t.tap({490, 455});
       },
       3, 1, 1},
      {"a stroke 1 s after the first counts",
       [](TruckTest& t) {
         t.stroke({490, 455});
         t.wait(1.1);
         t.tap({490, 455});
       },
       4, 2, 1},
      {"the first tyre done", [](TruckTest& t) { t.PumpFirstTyre(); }, 10, 3, 1},
      {"the second tyre needs the pump tapped again",
       [](TruckTest& t) {
         t.PumpFirstTyre();
         t.drag({250, 700}, {{200, 560}, {120, 450}});
       },
       10, 3, 1},
      {"released short of the second valve (11 -> 10)",
       [](TruckTest& t) {
         t.PumpFirstTyre();
         t.drag({343, 642}, {{300, 600}});
       },
       10, 3, 2},
      {"both tyres done",
       [](TruckTest& t) {
         t.PumpFirstTyre();
         t.PumpSecondTyre();
       },
       15, 6, 2},
  };
  for (const TyreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework has already run SetUp once, so the order is tear down, then set up. Each
    // row needs a fresh scene because its expected sound counts are totals from zero.
    TearDown();
    SetUp();
    c.play(*this);
    EXPECT_EQ(truck->state().tyreState, c.tyreState);
    EXPECT_EQ(timesPlayed("air fill in tyre.mp3"), c.airSounds);
    EXPECT_EQ(timesPlayed("Tap button.mp3"), c.tapSounds);
    // Only rows that end with the pump put down are checked for its place. The time condition
    // leaves out the first row, whose touch comes before the pump has dropped in.
    if ((c.tyreState == 0 || c.tyreState == 10) && sceneTime() > 20.6) {
      wait(1.1);
      EXPECT_TRUE(near(truck->parts().pump->getPosition(), kPumpRest));
    }
  }
}

TEST_F(TruckStepsTest, PumpedTyresShowTheirFrames) {
  toFirstValve();
  for (int frame = 2; frame <= 4; ++frame) {
    // More than the 1 s gap between strokes, otherwise the next tap would be ignored and the frame
    // would not advance.
    wait(1.1);
    tap(kFirstHandle);
    EXPECT_EQ(truck->parts().tyreRight->imageName(), "8_Tyre_Puncher_Animation_" + std::to_string(frame) + ".png");
  }
  EXPECT_EQ(truck->parts().tyreLeft->imageName(), "8_Tyre_Puncher_Animation_1.png");
  EXPECT_EQ(timesPlayed("clap.mp3"), 1);
}

TEST_F(TruckStepsTest, InputRestsForThreeSecondsAfterTheSecondTyreThenComesBack) {
  PumpFirstTyre();
  PumpSecondTyre();
  ASSERT_EQ(truck->state().tyreState, 15);
  const double doneAt = sceneTime();
  // The last look at 2.9 s and the one at 3.1 s below enclose the three-second rest.
  for (double after : {0.1, 1.5, 2.9}) {
    waitUntil(doneAt + after);
    EXPECT_FALSE(inputOn()) << after;
  }
  waitUntil(doneAt + 3.1);
  EXPECT_TRUE(inputOn());
  wait(1);
  EXPECT_EQ(truck->parts().pump->getScale(), 0);  // the latch that opens the pipes
  EXPECT_TRUE(near(truck->parts().hintHand->getPosition(), {555, 161}));
}

// ---- pipes ----------------------------------------------------------------------------------------

TEST_F(TruckStepsTest, APipeDroppedOffTheTruckGoesBackAndTheHandPointsAtTheLastPipeLeft) {
  PumpTyres();
  // The drag ends at a point off the truck, so the pipe must get back its place, its drawing order
  // and its free state, and no slot may fill.
  drag(kPipeAt[2], {{333, 230}, {300, 260}});
  EXPECT_TRUE(near(truck->parts().loosePipes[2]->getPosition(), kPipeAt[2]));
  EXPECT_EQ(truck->parts().loosePipes[2]->getLocalZOrder(), 2);
  EXPECT_EQ(truck->state().pickedPipe, ph8_truckView::kNoPipe);
  EXPECT_EQ(truck->state().placedPipes, 0);
  wait(0.2);
  // The hand goes to the highest-numbered pipe still waiting, 41 to the left of x 131. Once pipe 4
  // is loaded it moves to pipe 3.
  EXPECT_TRUE(near(truck->parts().hintHand->getPosition(), {131 - 41, 174}));
  EXPECT_TRUE(truck->parts().hintHand->isVisible());

  LoadPipe(4);  // the hand then points at pipe 3
  wait(0.2);
  EXPECT_TRUE(near(truck->parts().hintHand->getPosition(), {388 - 41, 159}));
}

TEST_F(TruckStepsTest, SlotsFillInOrderWhicheverPipeIsCarried) {
  PumpTyres();
  // Deliberately out of order: pipe 3 goes first yet fills slot 0, so slots follow the count of
  // loaded pipes and not the pipe's number.
  const int order[] = {3, 0, 4, 1, 2};
  for (int k = 0; k < 5; ++k) {
    LoadPipe(order[k]);
    EXPECT_EQ(truck->state().placedPipes, k + 1);
    // After the third pipe, k is 2: slots 0 to 2 must be opaque and slots 3 and 4 still clear.
    for (int slot = 0; slot < 5; ++slot)
      EXPECT_EQ(truck->parts().pipeSlots[static_cast<std::size_t>(slot)]->getOpacity(), slot <= k ? 255 : 0)
          << k << " " << slot;
    EXPECT_EQ(truck->parts().loosePipes[static_cast<std::size_t>(order[k])]->getScale(), 0);
  }
  EXPECT_EQ(timesPlayed("metal bamboo put on truck.mp3"), 5);
  EXPECT_EQ(truck->parts().targetRing->getScale(), 0);  // the drop zone closed
  wait(1.1);
  EXPECT_EQ(timesPlayed("TIE THEM PROPERLY .mp3"), 1);
}

TEST_F(TruckStepsTest, ALoadedPipeIsNeverPickedAgain) {
  PumpTyres();
  LoadPipe(0);
  drag(kPipeAt[0], {{500, 400}, kOnTruck});  // on its home: nothing to pick
  EXPECT_EQ(truck->state().pickedPipe, ph8_truckView::kNoPipe);
  EXPECT_EQ(truck->state().placedPipes, 1);
  for (int i = 1; i < 5; ++i) LoadPipe(i);
  wait(1.6);
  Tie();
  // The tie turns the count from 5 to -1. The drags below prove something only from that state,
  // hence the assert.
  ASSERT_EQ(truck->state().placedPipes, -1);
  for (engine::Vec2 home : kPipeAt) {
    drag(home, {{500, 400}, kOnTruck});
    EXPECT_EQ(truck->state().pickedPipe, ph8_truckView::kNoPipe);
  }
  EXPECT_EQ(truck->state().placedPipes, -1);
}

// ---- tie, crane, hook -----------------------------------------------------------------------------

TEST_F(TruckStepsTest, TheCranesFirstTargetOpensSixAndAHalfSecondsAfterTheTie) {
  PumpTyres();
  LoadPipes();
  tap(kTieHand);
  ASSERT_EQ(truck->state().craneStage, 1);
  EXPECT_EQ(timesPlayed("clap.mp3"), 3);
  // 6.3 s is too early, and the further 0.5 s makes 6.8 s, so the two taps enclose the 6.5 s
  // opening.
  wait(6.3);
  tap(kFirstCrane);
  EXPECT_EQ(truck->state().craneStage, 1);
  wait(0.5);
  tap(kFirstCrane);
  EXPECT_EQ(truck->state().craneStage, 2);
  wait(1.7);
  tap(kSecondCrane);
  EXPECT_EQ(truck->state().craneStage, 3);
  // The second target does not bring out the draggable hook at once; it replaces the crane's own
  // within the next 1.1 s.
  EXPECT_FALSE(truck->parts().dragHook->isVisible());
  wait(1.1);
  EXPECT_TRUE(truck->parts().dragHook->isVisible());
  EXPECT_EQ(truck->parts().craneHook->getScale(), 0);
  // The layer's hook takes over where the crane's hangs.
  const engine::Vec2 craneHookAt =
      truck->parts().craneTruck->convertToWorldSpace(truck->parts().craneHook->getPosition());
  // The two hooks have different parents, so their positions can be compared only in world space.
  // A gap of up to 3 is accepted.
  EXPECT_TRUE(near(craneHookAt, truck->convertToWorldSpace(truck->parts().dragHook->getPosition()), 3));
}

TEST_F(TruckStepsTest, AHookReleasedShortGoesBackAndSwings) {
  PlayToHook();
  finger->down(kHookHangs);
  EXPECT_EQ(truck->state().hookState, 1);
  finger->move({515, 572});
  finger->move({480, 500});
  // The rope is stretched while the hook is carried and must be back to zero length after the
  // release.
  EXPECT_GT(truck->parts().dragRope->getScaleY(), 0);
  EXPECT_EQ(timesPlayed("rope drag.mp3"), 2);  // once a move
  finger->up({480, 500});
  EXPECT_EQ(truck->state().hookState, 0);
  EXPECT_TRUE(near(truck->parts().dragHook->getPosition(), {529, 570}));
  EXPECT_EQ(truck->parts().dragRope->getScaleY(), 0);
  EXPECT_TRUE(truck->parts().hintHand->isVisible());
  wait(0.3);
  EXPECT_LT(truck->parts().dragHook->getRotation(), 0);  // swinging

  ClampHook();  // picked again from where it hangs
  EXPECT_EQ(truck->state().hookState, 2);
  EXPECT_TRUE(near(truck->parts().dragHook->getPosition(), {565, 468}));
  // A clamped hook also tilts the fire truck, so this checks the clamp's effect beyond the hook
  // itself.
  EXPECT_FLOAT_EQ(truck->parts().fireTruck->getRotation(), -3);
}

// ---- the ride and the finale ----------------------------------------------------------------------

TEST_F(TruckStepsTest, TheRideScrollsTheStageWhileTheTrucksKeepTheirPlaceOnTheScreen) {
  PlayToHook();
  ClampHook();
  // Taken before the stage scrolls, as the reference for the comparison after the ride.
  const engine::Vec2 truckOnScreen = truck->parts().fireTruck->convertToWorldSpace({});
  wait(7.9);
  EXPECT_FLOAT_EQ(truck->getPositionX(), 0);
  wait(20.3);  // 28.2 s after the clamp
  EXPECT_FLOAT_EQ(truck->getPositionX(), -1920);
  // The panel is moved by the opposite amount inside the scrolled layer: -1920 + 1920 = 0, so it
  // stays put on the screen.
  EXPECT_FLOAT_EQ(truck->panel()->getPositionX(), 1920);
  EXPECT_TRUE(near(truck->parts().fireTruck->convertToWorldSpace({}), truckOnScreen, 1));
  EXPECT_TRUE(truck->parts().hintHand->isVisible());
}

TEST_F(TruckStepsTest, TheHookTakesNoTapBeforeTheHandShows) {
  PlayToHook();
  ClampHook();
  // Times are measured from the clamp, so the taps do not add up to a drift. The last one, plus
  // the 0.4 s below, reaches 28.3 s, when the hook does respond.
  for (double after : {5.0, 20.0, 27.9}) {
    waitUntil(clampedAt + after);
    tap(hookOnLayer());
    EXPECT_EQ(truck->state().hookState, 2) << after;
  }
  wait(0.4);
  tap(hookOnLayer());
  EXPECT_EQ(truck->state().hookState, 3);
}

TEST_F(TruckStepsTest, TheAwardScreenShowsOnceAtThreeAndAHalfSecondsAndIsParkedFiveSecondsLater) {
  RideToGarage();
  tap(hookOnLayer());
  ASSERT_EQ(truck->state().hookState, 3);
  wait(3.4);
  EXPECT_EQ(awardScreens(), 0);
  wait(0.2);
  ASSERT_EQ(awardScreens(), 1);
  EXPECT_FALSE(truck->panel()->isVisible());
  // The layer now stands at -1920, so a child at 1920 fills the visible part of the stage.
  EXPECT_FLOAT_EQ(truck->awardScreen()->getPositionX(), 1920);
  EXPECT_EQ(truck->awardScreen()->getLocalZOrder(), 10000000);
  // 3.4 + 0.2 + 4.8 = 8.4 s after the tap, just before the parking at 8.5 s; the next wait passes
  // it.
  wait(4.8);
  EXPECT_NE(truck->awardScreen()->popupLayer->getPositionX(), 100000);
  wait(0.2);
  EXPECT_EQ(truck->awardScreen()->popupLayer->getPositionX(), 100000);
  EXPECT_TRUE(truck->panel()->isVisible());
  engine::Node* next = truck->panelItem(SettingPanel::kNextTag);
  ASSERT_NE(next, nullptr);
  wait(0.1);
  EXPECT_LT(next->getScaleX(), 1);  // wobbling
  // Every later touch fits no step: the hook stays released, nothing more is made.
  tap(hookOnLayer());
  tap({565, 468});
  // Longer than the 3.5 s an award screen takes to appear, so one wrongly started by these taps
  // would be counted below.
  wait(10);
  EXPECT_EQ(truck->state().hookState, 3);
  EXPECT_EQ(awardScreens(), 1);
  EXPECT_EQ(h().screens().size(), 2u);  // the scene's view and the award's
}

TEST_F(TruckStepsTest, AFreedHookCannotBeDraggedAgain) {
  RideToGarage();
  // Read before the tap, so that the later drag starts exactly where the hook was released.
  const engine::Vec2 hook = hookOnLayer();
  tap(hook);
  ASSERT_EQ(truck->state().hookState, 3);
  drag(hook, {{hook.x - 50, hook.y}, {hook.x - 100, hook.y}});  // while it still shows
  EXPECT_EQ(truck->state().hookState, 3);
  EXPECT_EQ(timesPlayed("rope drag.mp3"), 2);  // those of the clamp's drag
}

}  // namespace
