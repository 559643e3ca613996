// Level 16's cat in the tree, played with a finger from the scene's start: the ladder laid and
// swiped, then the bowl at the top of the ladder, the fish taken (the lowest number where they
// overlap), carried to the cat's mouth or let go, the cat's blinks, the stroke and the way down,
// and the end with the award and the level item pulsing.
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fire_missions/MissionEndChecks.h"
#include "game/jobs/fire_missions/TreeRescuePlay.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_missions/Ph12_Cat_Saving.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/HintAnimation.h"

namespace {

using engine::Vec2;
// One frame of the clock. Tests stop one frame short of a moment, check the old state, then
// advance two frames and check the new one, so the moment itself lies inside the window.
constexpr double kFrame = 1.0 / 60;
constexpr int kFish = Ph12_Cat_Saving::kFish;

// Where the fish wait in the bowl (worldLayer's space), and their z-orders there.
constexpr Vec2 kFishAt[kFish] = {{380, 1350}, {375, 1380}, {385, 1365}};
// The drawing order runs opposite to the picking order. Fish 3 is drawn in front of the others,
// yet a touch where they overlap takes fish 1. All three stay below the bowl's front at 10.
constexpr int kFishZ[kFish] = {3, 4, 5};
// A point on each fish and on no other (the fish overlap in the bowl).
constexpr Vec2 kOnlyOnFish[kFish] = {{380, 1335}, {380, 1390}, {410, 1378}};
// Serves both halves of the level: the finger brings each fish here, and the stroke is measured to
// either side of it.
constexpr Vec2 kMouth = {245, 1465};
constexpr double kAtTheTop = 13.2;  // from the raise
constexpr double kBowlIn = 1.05;  // the bowl and the fish have slid in
// After a fish is eaten, touches are refused for this long, and the test whether any fish is left
// runs at the same moment. A test that feeds several fish has to wait it out between them.
constexpr double kLockAfterFish = 0.8;

// The helpers build on one another: toBowl opens the scene and raises the ladder, toStroke calls
// toBowl and feeds the fish, and stroke needs the state toStroke leaves. A test therefore enters
// at one stage and does not call openScene before toBowl or toStroke.
class CatTest : public GameTest {
 public:
  // The seed is set before createScene so that what the scene draws at random while it is built
  // repeats from run to run. ASSERT macros compile only in functions returning void, so the scene
  // is handed on through the member and not as a result.
  void openScene(uint32_t seed = 1) {
    engine::seedRandom(seed);
    engine::LogRecorder::clear();
    scene = open<Ph12_Cat_Saving>(Ph12_Cat_Saving::createScene());
    ASSERT_NE(scene, nullptr);
  }
  // Builds a new LayerFinger at every call, so the down, move and up of one gesture go through
  // different objects and nothing about the gesture may be kept in the finger itself.
  LayerFinger finger() { return LayerFinger(h(), scene); }
  const Ph12_Cat_Saving::CatParts& parts() const { return scene->catParts(); }
  int step() const { return scene->state().rescueState; }
  // Fish are numbered from 1, as in pickedFish where 0 means none, while the array starts at 0.
  // Passing 0 would index outside the array.
  engine::Sprite* fish(int n) const { return parts().fish[static_cast<std::size_t>(n - 1)]; }

  // A point of worldLayer as the scene layer sees it now (the fingers touch the scene layer).
  Vec2 layerPoint(Vec2 worldPoint) const { return worldPoint + scene->parts().worldLayer->getPosition(); }
  // The conversion uses worldLayer's position at the time of the call, so the same world point
  // gives another touch point once the camera has moved. With the layer at (0, -127.6), world
  // (100, 550) is touched at (100, 422.4).
  void downAt(Vec2 worldPoint) { finger().down(layerPoint(worldPoint)); }
  void moveTo(Vec2 worldPoint) { finger().move(layerPoint(worldPoint)); }
  void upAt(Vec2 worldPoint) { finger().up(layerPoint(worldPoint)); }

  // The ladder laid against the tree and swiped up; `raisedAt` is the time of the raise.
  void raiseLadder() {
    raisedAt = TreeRescuePlay(h(), scene, builtAt).raiseLadder();
    ASSERT_EQ(step(), Ph12_Cat_Saving::kBowlComing);
  }
  // The fireman at the top and the bowl slid in beside the cat.
  void toBowl(uint32_t seed = 1) {
    openScene(seed);
    raiseLadder();
    // advance takes a duration, so the absolute target of 14.25 s after the raise has the current
    // time taken off. Time already spent in raiseLadder then does not shift the target.
    h().advance(raisedAt + kAtTheTop + kBowlIn - h().now());
    ASSERT_EQ(step(), Ph12_Cat_Saving::kFeeding);
  }
  // Fish n carried into the cat's mouth; the finger is lifted.
  void feed(int n) {
    // Fish have to be fed in rising order. Fish 3's place is only 5 from (380, 1365), where all
    // three overlap and fish 1 wins, so this touch reaches fish 3 only once 1 and 2 are eaten.
    downAt(kFishAt[n - 1]);
    ASSERT_EQ(scene->catState().pickedFish, n);
    // The move alone gets the fish eaten, and the lift just ends the gesture. The fish rides 74
    // above the finger, so it is at (245, 1539) here and still counts as having reached the mouth.
    moveTo(kMouth);
    upAt(kMouth);
  }
  // Every fish eaten and the stroke hint shown.
  void toStroke(uint32_t seed = 1) {
    toBowl(seed);
    for (int n = 1; n <= kFish; ++n) {
      feed(n);
      // The extra 0.05 s carries the clock past the 0.8 s lock. After fish 1 and 2 this lets the
      // next touch in; after fish 3 it reaches the check that moves the scene on to the stroke.
      h().advance(kLockAfterFish + 0.05);
    }
    ASSERT_EQ(step(), Ph12_Cat_Saving::kStroking);
  }
  // A stroke from the left of the cat's mouth to its right; returns its time.
  double stroke() {
    downAt(kMouth - Vec2(30, 0));
    moveTo(kMouth + Vec2(30, 0));
    // Read between the move and the lift, because the move is what starts the way down. Later
    // times in the tests are counted from here.
    const double at = h().now();
    upAt(kMouth + Vec2(30, 0));
    return at;
  }

  Ph12_Cat_Saving* scene = nullptr;
  double raisedAt = 0;
};

// The animations that start on the cat's track 0 while the harness runs for `seconds`, frame by
// frame, counted by name.
std::map<std::string, int> BlinksOver(engine::testing::Harness& h, engine::SkeletonNode* cat, double seconds) {
  std::map<std::string, int> started;
  // The animation already running when the count begins is only remembered, not counted. Its time
  // is copied as well, so that later the old entry is merely compared by address and never read
  // after it may have ended.
  const engine::TrackEntry* last = cat->getCurrent(0);
  float lastTime = last ? last->getTrackTime() : 0;
  const double end = h.now() + seconds;
  while (h.now() < end) {
    h.step();
    const engine::TrackEntry* now = cat->getCurrent(0);
    // A start shows either as a different entry or as the same address with its time gone
    // backwards, which covers a reused or restarted entry. After an empty track last is null, so
    // the next entry counts as a start too.
    if (now && (now != last || now->getTrackTime() < lastTime)) ++started[now->getAnimationName()];
    last = now;
    lastTime = now ? now->getTrackTime() : 0;
  }
  return started;
}

// A case's description as a test name.
std::string CaseName(const char* what) {
  std::string name = what;
  // Test names may hold only letters, digits and underscores, so "on 2 alone" becomes
  // "on_2_alone". Two descriptions in one suite must still differ after this, since names have to
  // be unique. The cast is needed because isalnum is undefined for negative char values.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// ---- the cat's nodes and the bowl's arrival -------------------------------------------------------

TEST_F(CatTest, TheCatWaitsSadInTheTreeWithTheBowlOffScreen) {
  openScene();
  EXPECT_EQ(Which_level, 17);
  EXPECT_EQ(h().screens().back(), "Ostrebind : kalvorin_Ph12_Cat_Saving");
  ASSERT_NE(parts().cat, nullptr);
  EXPECT_EQ(parts().cat->getPosition(), Vec2(260, 1370));
  EXPECT_FLOAT_EQ(parts().cat->getScale(), 0.65f);
  EXPECT_EQ(parts().cat->getCurrent(0)->getAnimationName(), "sad_eye_blink");
  // Each blink plays once, so the cat goes on blinking only if the scene queues another. The count
  // over five seconds below depends on that.
  EXPECT_FALSE(parts().cat->getCurrent(0)->getLoop());
  EXPECT_FALSE(parts().catZone->isVisible());
  EXPECT_FLOAT_EQ(parts().catZone->getScale(), 1.25f);
  for (int n = 1; n <= kFish; ++n) {
    // The fish wait exactly 1500 to the right of their places in the bowl, the same distance the
    // empty bowl travels when it leaves.
    EXPECT_EQ(fish(n)->getPosition(), kFishAt[n - 1] + Vec2(1500, 0)) << "fish " << n;
    EXPECT_EQ(fish(n)->getLocalZOrder(), kFishZ[n - 1]);
    EXPECT_EQ(fish(n)->isFlippedX(), n == 3) << "fish 3 is mirrored";
  }
  EXPECT_EQ(parts().bowlFront->getLocalZOrder(), 10);
  for (float degrees : scene->catState().swayDegrees) {
    EXPECT_GE(degrees, 5);
    EXPECT_LE(degrees, 30);
  }
  // The idle poll queues a sad blink whenever the last has ended.
  const auto blinks = BlinksOver(h(), parts().cat, 5);
  // The map is const, so operator[] is not available, and at would throw for a name that never
  // started. Hence the count first, with 0 for a missing name.
  EXPECT_GE(blinks.count("sad_eye_blink") ? blinks.at("sad_eye_blink") : 0, 3);
  EXPECT_EQ(blinks.count("happy_eye_blink"), 0u);
}

TEST_F(CatTest, AtTheTopTheClimbAndItsHurryUpStopAndTheBowlSlidesIn) {
  openScene();
  raiseLadder();
  h().advance(raisedAt + kAtTheTop - kFrame - h().now());
  EXPECT_EQ(step(), Ph12_Cat_Saving::kBowlComing);
  EXPECT_FALSE(scene->getTouchListener()->isEnabled()) << "no touches during the climb";
  h().advance(2 * kFrame);
  EXPECT_EQ(step(), Ph12_Cat_Saving::kFeeding);
  EXPECT_TRUE(scene->getTouchListener()->isEnabled());
  const auto hurry = effectsOf("HURRY UP .mp3");
  ASSERT_EQ(hurry.size(), 1u);
  // A negative stopTime means the sound was never stopped, so this proves the cut, and the next
  // check that it came within 0.05 s of the start.
  EXPECT_GE(hurry[0].stopTime, 0) << "cut the moment the bowl step begins";
  EXPECT_LT(hurry[0].stopTime - hurry[0].startTime, 0.05);
  EXPECT_FALSE(scene->parts().firemanBack->isVisible());
  EXPECT_EQ(scene->hints()->HandRotation, -90);

  h().advance(kBowlIn);
  EXPECT_EQ(parts().bowlBack->getPosition(), Vec2(380, 1350));
  EXPECT_EQ(parts().bowlFront->getPosition(), Vec2(380, 1350));
  for (int n = 1; n <= kFish; ++n) {
    EXPECT_EQ(fish(n)->getPosition(), kFishAt[n - 1]);
    EXPECT_TRUE(engine::testing::runsRepeatingAction(fish(n))) << "fish " << n << " pulses";
  }
  const auto blinks = BlinksOver(h(), parts().cat, 3);
  EXPECT_GE(blinks.count("happy_eye_blink") ? blinks.at("happy_eye_blink") : 0, 2);
  EXPECT_EQ(blinks.count("sad_eye_blink"), 0u);
}

// ---- taking a fish --------------------------------------------------------------------------------

struct TakeCase {
  const char* what;
  Vec2 at;  // in worldLayer
  int taken;  // 0: none
};
class CatTakeTest : public CatTest, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(CatTakeTest, ATouchTakesTheLowestNumberedFishUnderIt) {
  const TakeCase& c = GetParam();
  toBowl();
  // The sound may have played before the bowl arrived, so only the difference made by this touch
  // is checked.
  const int taps = timesPlayed("Tap button.mp3");
  downAt(c.at);
  EXPECT_EQ(scene->catState().pickedFish, c.taken);
  EXPECT_EQ(step(), c.taken ? Ph12_Cat_Saving::kCarrying : Ph12_Cat_Saving::kFeeding);
  EXPECT_EQ(timesPlayed("Tap button.mp3") - taps, c.taken ? 1 : 0);
  if (c.taken) {
    EXPECT_EQ(fish(c.taken)->getLocalZOrder(), 50);
    EXPECT_FALSE(engine::testing::runsRepeatingAction(fish(c.taken))) << "its pulse stopped";
  }
}

// The points pin down the picking rule. At (375, 1375) fish 2 wins over fish 3 although 3 is drawn
// in front, and the rims and the cat show that only a fish can be taken.
INSTANTIATE_TEST_SUITE_P(
    Bowl, CatTakeTest,
    ::testing::Values(TakeCase{"on all three (3 drawn on top)", {380, 1365}, 1}, TakeCase{"on 2 and 3", {375, 1375}, 2},
                      TakeCase{"on 2 alone", {380, 1390}, 2}, TakeCase{"on 3 alone", {410, 1378}, 3},
                      TakeCase{"on the bowl's left rim", {330, 1325}, 0},
                      TakeCase{"on the bowl's right rim", {430, 1325}, 0}, TakeCase{"on the cat", {245, 1465}, 0}),
    [](const auto& test) { return CaseName(test.param.what); });

// ---- carrying, letting go, eating ----------------------------------------------------------------

TEST_F(CatTest, AFishLetGoBeforeTheCatGoesBackToItsPlaceAndPulsesAgainAfterASecond) {
  toBowl();
  for (int n = 1; n <= kFish; ++n) {
    // All three fish are still in the bowl throughout this test, so each touch must use a point
    // that no other fish covers; at its resting place a lower-numbered fish could be taken
    // instead.
    downAt(kOnlyOnFish[n - 1]);
    ASSERT_EQ(scene->catState().pickedFish, n);
    moveTo({300, 1200});
    EXPECT_EQ(fish(n)->getPosition(), Vec2(300, 1200 + 30 + 44)) << "carried above the finger";
    EXPECT_FALSE(scene->panel()->isVisible());
    upAt({300, 1200});
    EXPECT_EQ(step(), Ph12_Cat_Saving::kFeeding);
    EXPECT_TRUE(scene->panel()->isVisible());
    EXPECT_EQ(fish(n)->getPosition(), kFishAt[n - 1]);
    EXPECT_EQ(fish(n)->getLocalZOrder(), kFishZ[n - 1]);
    EXPECT_EQ(parts().bowlFront->getLocalZOrder(), 10);
    EXPECT_GT(fish(n)->getScaleX(), 0) << "not eaten";
    // 0.95 s and then 0.1 s more straddle the one second after which the pulse returns.
    h().advance(0.95);
    EXPECT_FALSE(engine::testing::runsRepeatingAction(fish(n)));
    h().advance(0.1);
    EXPECT_TRUE(engine::testing::runsRepeatingAction(fish(n))) << "fish " << n << " pulses again";
  }
  EXPECT_EQ(timesPlayed("eating.mp3"), 0);
}

TEST_F(CatTest, AFishThatReachesTheMouthIsEatenAndTouchesAreRefusedFor0point8Seconds) {
  toBowl();
  downAt(kFishAt[0]);
  moveTo(kMouth - Vec2(0, 30 + 44));  // the fish rides onto the mouth itself
  EXPECT_EQ(step(), Ph12_Cat_Saving::kFeeding);
  EXPECT_FALSE(scene->getTouchListener()->isEnabled());
  upAt(kMouth);
  h().advance(0.55);
  EXPECT_EQ(fish(1)->getPosition(), kMouth);
  EXPECT_EQ(fish(1)->getScaleX(), 0) << "eaten";
  EXPECT_EQ(timesPlayed("eating.mp3"), 1);

  downAt(kFishAt[1]);  // 0.55 s after: refused
  // pickedFish keeps its last value after the fish is eaten, so 1 here means the touch changed
  // nothing. Had it been accepted, the value would be 2.
  EXPECT_EQ(scene->catState().pickedFish, 1);
  upAt(kFishAt[1]);
  h().advance(kLockAfterFish - 0.55);
  EXPECT_TRUE(scene->getTouchListener()->isEnabled());
  downAt(kFishAt[1]);
  EXPECT_EQ(scene->catState().pickedFish, 2);
}

TEST_F(CatTest, EachFishQueuesOneEatingBlinkAndTheCatBlinksNoMoreOnItsOwn) {
  toBowl();
  std::map<std::string, int> blinks;
  for (int n = 1; n <= kFish; ++n) {
    feed(n);
    // Two seconds outlast the 0.8 s lock, so the next feed is accepted, and the counts from all
    // windows are added up by name.
    for (const auto& [name, count] : BlinksOver(h(), parts().cat, 2)) blinks[name] += count;
  }
  for (const auto& [name, count] : BlinksOver(h(), parts().cat, 5)) blinks[name] += count;
  EXPECT_EQ(blinks["eating_eye_blink"], 3);
  EXPECT_EQ(blinks["happy_eye_blink"], 0) << "no idle blink after the first fish";
  EXPECT_EQ(blinks["sad_eye_blink"], 0);
  EXPECT_EQ(parts().cat->getCurrent(0), nullptr) << "the last eating blink is over";
}

TEST_F(CatTest, TheThirdFishSendsTheBowlAwayAndShowsTheStroke) {
  toBowl();
  for (int n = 1; n <= 2; ++n) {
    feed(n);
    h().advance(kLockAfterFish + 0.05);
    EXPECT_EQ(step(), Ph12_Cat_Saving::kFeeding) << "fish left";
    EXPECT_EQ(timesPlayed("welldone.mp3"), 0);
  }
  feed(3);
  h().advance(kLockAfterFish - 0.05);
  EXPECT_EQ(step(), Ph12_Cat_Saving::kFeeding) << "the end of the feeding is tested 0.8 s after the fish";
  h().advance(0.1);
  EXPECT_EQ(step(), Ph12_Cat_Saving::kStroking);
  EXPECT_EQ(timesPlayed("welldone.mp3"), 1);
  h().advance(0.5);
  EXPECT_EQ(parts().bowlBack->getPosition(), Vec2(1880, 1350));
  EXPECT_EQ(parts().bowlFront->getPosition(), Vec2(1880, 1350));
  h().advance(0.6);
  HintAnimation* strokeHint = scene->strokeHint();
  ASSERT_NE(strokeHint, nullptr);
  EXPECT_TRUE(engine::testing::isShown(strokeHint->getHand())) << "the stroke hint";
  EXPECT_FALSE(engine::testing::isShown(scene->hints()->getHand())) << "the bowl's hint is gone";

  // The empty bowl's place takes nothing.
  const int taps = timesPlayed("Tap button.mp3");
  for (Vec2 at : kFishAt) {
    downAt(at);
    // A nudge of 5 is a real move but stays below the 20 a stroke needs, so the step must not
    // change.
    moveTo(at + Vec2(5, 0));
    upAt(at + Vec2(5, 0));
  }
  EXPECT_EQ(timesPlayed("Tap button.mp3"), taps);
  EXPECT_EQ(timesPlayed("eating.mp3"), 3);
  EXPECT_EQ(step(), Ph12_Cat_Saving::kStroking);
}

// ---- the stroke --------------------------------------------------------------------------------

struct StrokeCase {
  const char* what;
  Vec2 from;  // where the touch begins, in worldLayer
  std::vector<Vec2> moves;
  bool strokes;
};
class CatStrokeTest : public CatTest, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(CatStrokeTest, OnlyAMoveOnTheCatMoreThan20ToTheSideStrokesIt) {
  const StrokeCase& c = GetParam();
  toStroke();
  downAt(c.from);
  for (Vec2 at : c.moves) moveTo(at);
  // Checked before the finger is lifted, since the move itself has to decide.
  EXPECT_EQ(step(), c.strokes ? Ph12_Cat_Saving::kDescending : Ph12_Cat_Saving::kStroking);
  if (c.strokes) {  // stroking on does not start the way down twice
    moveTo(kMouth + Vec2(60, 0));
    moveTo(kMouth - Vec2(60, 0));
  }
  upAt(kMouth);
  h().advance(1);
  EXPECT_EQ(timesPlayed("THE CAT IS SAVED NOW .mp3"), c.strokes ? 1 : 0);
  EXPECT_EQ(parts().treeTop->isVisible(), !c.strokes);
}

// The limit is strict and only sideways distance counts: 20 does nothing even with 40 upwards,
// while 21 to either side strokes. A touch may begin off the cat as long as it moves onto it; the
// same sideways sweep at height 1300, 165 below the mouth, does not count.
INSTANTIATE_TEST_SUITE_P(
    Cat, CatStrokeTest,
    ::testing::Values(StrokeCase{"resting", kMouth, {kMouth, kMouth}, false},
                      StrokeCase{"up and down", kMouth, {kMouth + Vec2(0, 60), kMouth - Vec2(0, 60)}, false},
                      StrokeCase{"20 to the right", kMouth, {kMouth + Vec2(20, 0)}, false},
                      StrokeCase{"20 to the left and up", kMouth, {kMouth + Vec2(-20, 40)}, false},
                      StrokeCase{"21 to the right", kMouth, {kMouth + Vec2(21, 0)}, true},
                      StrokeCase{"21 to the left", kMouth, {kMouth + Vec2(-21, 0)}, true},
                      StrokeCase{"from off the cat onto it", {500, 1465}, {{400, 1465}, {300, 1465}}, true},
                      StrokeCase{"sideways beside the cat", {500, 1300}, {{420, 1300}, {360, 1300}}, false}),
    [](const auto& test) { return CaseName(test.param.what); });

// ---- the way down and the end -----------------------------------------------------------------------

TEST_F(CatTest, TheCatComesDownInTheFiremansArmsAndTheChildJumpsForJoy) {
  toStroke();
  const double at = stroke();
  // Advances to t seconds after the stroke, not by t, so the checks below must be in rising order
  // of time.
  auto run = [&](double t) { h().advance(at + t - h().now()); };
  const Ph12_Cat_Saving::Parts& frame = scene->parts();
  EXPECT_TRUE(frame.childSide->isVisible());
  EXPECT_FALSE(frame.childFront->isVisible());
  run(0.55);  // jumped into his arms; 0.05 s on its way down
  EXPECT_FLOAT_EQ(parts().cat->getPositionX(), 120);
  // The cat goes down 730 in 6.2 s, about 118 a second. In the 0.05 s since the jump ended that is
  // about 5.9, and 0.5 is added as slack.
  EXPECT_NEAR(parts().cat->getPositionY(), 1430, 730 * 0.05 / 6.2 + 0.5);
  EXPECT_FLOAT_EQ(parts().cat->getScale(), 0.5f);
  EXPECT_FLOAT_EQ(parts().cat->getRotation(), 30);
  EXPECT_EQ(parts().cat->getLocalZOrder(), 5);
  EXPECT_FALSE(frame.firemanTop->isVisible());
  EXPECT_TRUE(frame.firemanBack->isVisible());
  // One above the cat's 5, so the fireman's back is drawn over the cat he carries.
  EXPECT_EQ(frame.firemanBack->getLocalZOrder(), 6);
  run(6.75);
  EXPECT_EQ(frame.worldLayer->getPosition(), Vec2(0, -2.9f * 44)) << "the camera back in the street";
  EXPECT_FALSE(frame.firemanBack->isVisible());
  EXPECT_TRUE(frame.firemanTop->isVisible());
  EXPECT_EQ(frame.firemanTop->getPosition(), Vec2(100, 550)) << "at the foot of the ladder";
  run(7.25);
  EXPECT_EQ(parts().cat->getPosition(), Vec2(300, 675));
  EXPECT_FLOAT_EQ(parts().cat->getRotation(), 0);
  EXPECT_EQ(timesPlayed("cat.mp3"), 1);
  EXPECT_EQ(timesPlayed("foot step on stairs.mp3"), 6 + 6) << "the climb's and the way down's";
  EXPECT_EQ(timesPlayed("BRAVO.mp3"), 1);
  EXPECT_TRUE(frame.childSide->isVisible()) << "the child stays";
}

TEST_F(CatTest, TheEndBurstsAt7point5SecondsShowsTheAwardAt9AndPulsesTheLevelItemFrom16) {
  toStroke();
  const double at = stroke();
  h().advance(at + 7.45 - h().now());
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 0);
  h().advance(0.1);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  // 9 and 16 are seconds from the stroke, for the award and for the level item's pulse, so the
  // burst at 7.5 s has to be checked before this call.
  ExpectMissionEnd(h(), *scene, scene->missionEnd(), at, {9, 0, 14, 16, SettingPanel::kLevelTag});
  EXPECT_FLOAT_EQ(scene->missionEnd().screen()->getScaleX(), 1) << "unscaled";
  EXPECT_TRUE(scene->getTouchListener()->isEnabled()) << "left on; no step acts";
}

}  // namespace
