// Level 13's opening as it plays unattended: the crane truck's arrival, the fireman's walk and
// his idle, happy and clapping routines, the pump and the hand, the praise guard, the back key.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TruckFixture.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Director.h"
#include "state/Globals.h"

namespace {

// Lets the opening run against the scene clock and compares what is on stage with what is due at
// that time. Positions, visibility and opacity come from the truck's parts, the fireman's routine
// from the name of his current animation, and sounds from the audio records. Clapping and praise
// are started by direct calls, so that their timers can be measured from a known moment. The last
// test sends input too early and expects it to leave no trace.
class TruckSceneTest : public TruckTest {};

// Matches on a fragment, so happy moves with different full names all count.
bool isHappyMove(const std::string& name) { return name.find("_Happy") != std::string::npos; }

// Gives the animation on track 0, or an empty string when nothing plays there, so callers can
// compare names without a null check.
std::string frontAnimation(const ph8_truckView* truck) {
  const engine::TrackEntry* entry = truck->parts().firemanFront->getCurrent(0);
  return entry ? entry->getAnimationName() : std::string();
}

TEST_F(TruckSceneTest, InitWritesTheLevelAndTheFiremanAndReportsTheView) {
  EXPECT_EQ(Which_level, 13);
  EXPECT_EQ(which_fireman, 2);
  EXPECT_EQ(h().screens(), std::vector<std::string>{"Ostrebind : Truck View"});
  EXPECT_EQ(truck->state().pickedPipe, ph8_truckView::kNoPipe);
  EXPECT_EQ(truck->state().placedPipes, 0);
  ASSERT_NE(truck->parts().firemanSide, nullptr);
  ASSERT_NE(truck->parts().firemanFront, nullptr);
  ASSERT_NE(truck->parts().firemanBack, nullptr);
  EXPECT_TRUE(inputOn());  // nothing locks at the start
  EXPECT_FLOAT_EQ(truck->getScaleY(), 0.8f);
  for (int i = 0; i < ph8_truckView::kTiles; ++i)
    EXPECT_FLOAT_EQ(truck->parts().bgTiles[static_cast<std::size_t>(i)]->getScaleY(), 1.26f) << i;
}

// The opening's checkpoints, each read at its time.
struct Checkpoint {
  // Seconds of scene time. The table must be in ascending order, as waiting can only go forward;
  // rows with equal times are read at the same moment.
  double at;
  const char* what;
  // Called when its time is reached, not when the table is built, so it sees the truck as it is
  // then.
  std::function<bool(const ph8_truckView*)> holds;
};

TEST_F(TruckSceneTest, OpeningTimeline) {
  const Checkpoint checkpoints[] = {
      {1, "the pump waits above the stage", [](auto* t) { return t->parts().pump->getPositionY() > 1024; }},
      {2, "the crane truck drives right", [](auto* t) { return t->parts().craneTruck->getPositionX() > 512; }},
      {11.05, "the crane truck rests at (1050, 500)",
       [](auto* t) {
         return near(t->parts().craneTruck->getPosition(), {1050, 500});
       }},
      {15.5, "... and stays there",
       [](auto* t) {
         // Read again 4.45 s after the first check, to tell a truck at rest from one passing
         // through the point.
         return near(t->parts().craneTruck->getPosition(), {1050, 500});
       }},
      {15.5, "the front fireman still hidden", [](auto* t) { return !t->parts().firemanFront->isVisible(); }},
      {16.1, "the front fireman shown, at z 4",
       [](auto* t) { return t->parts().firemanFront->isVisible() && t->parts().firemanFront->getLocalZOrder() == 4; }},
      {16.1, "the side fireman hidden, at z 4",
       [](auto* t) { return !t->parts().firemanSide->isVisible() && t->parts().firemanSide->getLocalZOrder() == 4; }},
      {20.1, "the front fireman idles", [](auto* t) { return frontAnimation(t) == "Idle_Eb"; }},
      {20.55, "the pump at (343, 642)",
       [](auto* t) {
         return near(t->parts().pump->getPosition(), {343, 642});
       }},
      {20.55, "... not pulsing yet", [](auto* t) { return t->parts().pump->getScale() == 1; }},
      {21.25, "the pump pulsing", [](auto* t) { return t->parts().pump->getScale() < 1; }},
      {24, "the fireman at his place",
       [](auto* t) {
         return near(t->parts().firemanFront->getPosition(), {706, 241});
       }},
      {28.4, "the hand not shown yet", [](auto* t) { return !t->parts().hintHand->isVisible(); }},
      {28.75, "the hand shown next to the pump, fading in",
       [](auto* t) {
         // Opacity strictly between 0 and 255 catches the hand in the middle of its fade, 0.35 s
         // after the row that finds it hidden.
         return t->parts().hintHand->isVisible() && near(t->parts().hintHand->getPosition(), {380, 559}) &&
                t->parts().hintHand->getOpacity() > 0 && t->parts().hintHand->getOpacity() < 255;
       }},
      {29.25, "... fading out again", [](auto* t) { return t->parts().hintHand->getOpacity() < 200; }},
  };
  for (const Checkpoint& c : checkpoints) {
    waitUntil(c.at);
    // A missed checkpoint is reported and the later ones are still read.
    EXPECT_TRUE(c.holds(truck)) << "at " << c.at << " s: " << c.what;
  }
  EXPECT_EQ(timesPlayed("fire truck idle.mp3"), 2);
  EXPECT_EQ(timesPlayed("FILL SOME AIR IN THE TIRES .mp3"), 1);
}

TEST_F(TruckSceneTest, OneHappyMoveEverySixSecondsWhileNothingIntervenes) {
  std::vector<double> starts;
  // Later than the last checkpoint of the opening, so only the idle routine is being watched.
  waitUntil(30.5);
  std::string last = frontAnimation(truck);
  while (sceneTime() < 50) {
    h().step();
    const std::string now = frontAnimation(truck);
    // Records only the frame where a move begins. A move already under way when watching starts is
    // not counted, since its start was not seen.
    if (isHappyMove(now) && !isHappyMove(last)) starts.push_back(sceneTime());
    last = now;
  }
  // The window of 19.5 s has room for three starts 6 s apart even if the first comes a full 6 s
  // in, at 36.5, 42.5 and 48.5.
  ASSERT_GE(starts.size(), 3u);
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], 6.0, 0.1) << i;
}

TEST_F(TruckSceneTest, ClappingReplacesAHappyMoveAndItsLoopStopsTwoSecondsLater) {
  waitUntil(30.5);
  while (!isHappyMove(frontAnimation(truck)) && sceneTime() < 40) h().step();
  // The search gives up at 40 s, so this tells a found move from a timeout.
  ASSERT_TRUE(isHappyMove(frontAnimation(truck)));
  // Puts the clapping in the middle of the happy move, whose end then falls due while he claps.
  wait(0.5);
  truck->jsonClapping();
  // Taken from the harness clock, to be compared with the sound's stopTime below.
  const double clappedAt = h().now();
  EXPECT_EQ(frontAnimation(truck), "Clapping");
  ASSERT_EQ(timesPlayed("clap.mp3"), 1);
  // A looping sound does not end by itself, so the clapping has to stop it through the stored id.
  EXPECT_TRUE(effectsOf("clap.mp3")[0].loop);
  EXPECT_NE(truck->state().clapSoundId, 0u);

  wait(1.9);
  EXPECT_EQ(frontAnimation(truck), "Clapping");  // the happy move's own end does not cut it
  // A negative stopTime means the sound has not been stopped.
  EXPECT_LT(effectsOf("clap.mp3")[0].stopTime, 0);
  // Now 2.1 s after the clap began, just past its 2 s.
  wait(0.2);
  EXPECT_EQ(frontAnimation(truck), "Idle_Eb");
  EXPECT_NEAR(effectsOf("clap.mp3")[0].stopTime - clappedAt, 2.0, 0.05);
  // The id goes back to 0 once the loop is stopped, so it cannot be stopped twice.
  EXPECT_EQ(truck->state().clapSoundId, 0u);
}

TEST_F(TruckSceneTest, TwoPraisesASecondApartPlayOneVoice) {
  truck->correctAppreciationVocal();
  wait(1);
  truck->correctAppreciationVocal();
  EXPECT_EQ(praiseVoices(), 1);
  EXPECT_TRUE(truck->praise().isBusy());
  wait(2.1);  // 3 s after the first
  EXPECT_FALSE(truck->praise().isBusy());
  // Saved before the next praise puts its own id in its place.
  const unsigned first = truck->praise().voiceId();
  truck->correctAppreciationVocal();
  EXPECT_EQ(praiseVoices(), 2);
  // The new voice stops the old one, so two never overlap.
  EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(first));
}

TEST_F(TruckSceneTest, TheBackKeyDoesNothingAndEarlyTouchesChangeNothing) {
  // All before 20 s, from the first moments to just before the pump comes down.
  for (double at : {0.5, 2.0, 10.0, 19.5}) {
    waitUntil(at);
    h().backKey();
    tap(TruckTest::kPumpRest);
    h().step();
    EXPECT_EQ(h().runningLayerName(), "ph8_truckView") << at;
    // No scene change has even begun, which the layer's name alone would not show.
    EXPECT_EQ(transition(), nullptr) << at;
  }
  // Before 20 s the pump is above the stage: the tap at its rest point was no pump tap.
  EXPECT_EQ(truck->state().tyreState, 0);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 0);
}

}  // namespace
