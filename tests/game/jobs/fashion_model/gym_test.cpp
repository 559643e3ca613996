// Level 19, the gym, played with a finger on the scene layer: the machine of each visit, the
// valid taps (left and right in turn), the bar and its win, the clock and its time-out, the
// cheers, the nag and the round decided once.
#include "jobs/fashion_model/Phase19_GymView.h"

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

using Scene = Phase19_GymView;

// Seconds since the scene was made. The clock covers 60 s, so it ends at 69.5. The tests stand a
// tenth or so to either side of these marks, so that a frame more or less decides nothing.
constexpr double kTouchOn = 5.5, kClockStart = 9.5, kClockEnd = kClockStart + 60;
// The nag has clips from this list too ("come on" and "i am feeling tired"), so a count of cheers
// also takes in nags. Tests compare with a count taken beforehand or keep the waits between
// touches short.
constexpr const char* kCheers[] = {"come on.mp3", "Doing great.mp3", "Push your limits.mp3", "fantastic.mp3",
                                   "i am feeling tired.mp3"};
constexpr const char* kTreadmillVoice = "Tap on the alternate buttons for the walking on the treadmill.mp3";
constexpr const char* kBikeVoice = "Tap on the alternate buttons for the cycling.mp3";

// Which cheer plays is left to chance, so tests count the sum over the list instead of one clip.
// The sum starts from zero at each `openGym`.
int cheersPlayed() {
  int n = 0;
  for (const char* c : kCheers) n += timesPlayed(c);
  return n;
}

// Each `openGym` replaces the scene, and the machine alternates from visit to visit. A test that
// opens several visits therefore depends on their order: the first is the treadmill, the second
// the bike.
class GymTest : public FashionTest {
 protected:
  // A new visit; the sounds counted from here.
  Scene* openGym(uint32_t seed = 1) {
    // Both the reset and the seed come before the scene is made: sounds played on entry must be
    // counted, and random choices made while it is built must follow the seed.
    engine::AudioPlayer::instance().resetForTesting();
    engine::seedRandom(seed);
    scene = open<Scene>(Scene::createScene());
    return scene;
  }
  // Game time since the scene was made.
  double sinceStart() const { return harness->now() - builtAt; }
  // A time already passed is left alone, because `validTaps` moves the game on by itself and may
  // have gone beyond the target.
  void advanceTo(double t) {
    if (t > sinceStart()) h().advance(t - sinceStart());
  }
  // Takes points in the scene's own space, so the position of a button can be passed as it is.
  LayerFinger finger() { return LayerFinger(h(), scene); }
  // ---- the scene's pictures, found by image name ----
  static engine::Sprite* leftButton() {
    // The button is looked up on each call, so no pointer from an earlier visit is kept. A missing
    // picture gives null, which the helpers below do not check for.
    return dynamic_cast<engine::Sprite*>(engine::testing::findImage("Phase19_Treadmill_button2.png", false));
  }
  static engine::Sprite* rightButton() {
    return dynamic_cast<engine::Sprite*>(engine::testing::findImage("Phase19_Treadmill_button1.png", false));
  }
  static engine::ProgressTimer* clock() {
    return dynamic_cast<engine::ProgressTimer*>(engine::testing::findImage("Phase19_Timelapse1.png", false));
  }
  static engine::ProgressTimer* bar() {
    return dynamic_cast<engine::ProgressTimer*>(engine::testing::findImage("Common_Progressbar.png", false));
  }
  // The scene's own hand (the hint layer has hands of its own).
  engine::Node* hand() const {
    // Only a hand that is a direct child of the scene counts; the first picture of that name may
    // belong to the hint layer.
    for (engine::Node* n : engine::testing::findAllImages("Common_Indication_Hand.png"))
      if (n->getParent() == scene) return n;
    return nullptr;
  }
  // The exercising girl (the parked guide is a skeleton too).
  engine::SkeletonNode* girl() const {
    // She is told from the guide by owning an animation called "Random", which both machines'
    // skeletons need for this search to work.
    for (engine::Node* child : scene->getChildren())
      if (auto* s = dynamic_cast<engine::SkeletonNode*>(child); s && s->findAnimation("Random")) return s;
    return nullptr;
  }
  const Scene::State& state() const { return scene->state(); }
  void tapLeft() { finger().tap(leftButton()->getPosition()); }
  void tapRight() { finger().tap(rightButton()->getPosition()); }
  // `n` valid taps from the live button on, in turn, `perFrame` of them in each frame (a
  // child's taps never come that fast, but the round must hold however they come).
  void validTaps(int n, int perFrame = 1) {
    // Opacity tells the state of a button: 255 is live, 200 is spent. With both live the left goes
    // first. For 248 taps at 3 a frame the loop makes 83 frames, the last with 2 taps; for 0 taps
    // it makes no frame at all.
    bool left = leftButton()->getOpacity() == 255;
    for (int i = 0; i < n;) {
      for (int k = 0; k < perFrame && i < n; ++k, ++i, left = !left) {
        // The harness takes touches in world space, unlike `finger()`, so the position must pass
        // through the scene's transform, squash included.
        const Vec2 p = scene->convertToWorldSpace((left ? leftButton() : rightButton())->getPosition());
        h().touchDown(p);
        h().touchUp(p);
      }
      h().step();
    }
  }
  // The timer is moved by an action, so an action on it means that the clock is running. A clock
  // not yet started and one that was stopped look the same here.
  bool clockRuns() const { return clock()->getNumberOfRunningActions() > 0; }
  // The pulse of the next button is read the same way, from its running actions.
  bool nextPulses() const { return scene->panel->nextButton->getNumberOfRunningActions() > 0; }

  Scene* scene = nullptr;
};

// ---- the machine and the timeline ----------------------------------------------------------------

TEST_F(GymTest, VisitsTakeTheTreadmillAndTheBikeInTurn) {
  // Three visits are needed to see the turn come round again: treadmill, bike, treadmill. The
  // treadmill rows name two different animations, so both are checked.
  const struct {
    bool treadmill;
    const char* skeleton;  // an animation only that machine has
    const char* voice;
  } kVisits[] = {{true, "Run_EB", kTreadmillVoice}, {false, "Tired", kBikeVoice}, {true, "Run", kTreadmillVoice}};
  int visit = 1;
  for (const auto& v : kVisits) {
    SCOPED_TRACE(visit);
    ASSERT_NE(openGym(), nullptr);
    // The global holds the machine of the visit now open, 1 for the treadmill and 2 for the bike,
    // and carries the turn over to the next visit.
    EXPECT_EQ(Character_Direction, v.treadmill ? 1 : 2);
    EXPECT_EQ((state().machine == Scene::kTreadmill), v.treadmill);
    ASSERT_NE(girl(), nullptr);
    EXPECT_NE(girl()->findAnimation(v.skeleton), nullptr);
    // The machine's voice comes with the start of the clock, so it is looked for just after 9.5 s.
    advanceTo(kClockStart + 0.1);
    EXPECT_EQ(timesPlayed(v.voice), 1);
    ++visit;
  }
}

TEST_F(GymTest, TheSceneTakesTapsFromFiveAndAHalfSecondsAndStartsTheClockAtNineAndAHalf) {
  ASSERT_NE(openGym(), nullptr);
  h().step();
  EXPECT_EQ(timesPlayed("Gyming is must to stay fit ,can you help me in workout.mp3"), 1);
  EXPECT_EQ(scene->panel->previousButton->getPosition(), Vec2(60, 996));
  // At 5.4 s the tap must change neither the count nor the opacity; at 5.6 s the same tap is
  // taken.
  advanceTo(kTouchOn - 0.1);
  tapLeft();
  EXPECT_EQ(state().tapCount, 0) << "the listener is still off";
  EXPECT_EQ(leftButton()->getOpacity(), 255);
  advanceTo(kTouchOn + 0.1);
  tapLeft();
  EXPECT_EQ(state().tapCount, 1);
  // One tap adds 0.4 to the bar, so 250 steps would make a full 100.
  EXPECT_FLOAT_EQ(bar()->getPercentage(), 0.4f);
  // The clock shows the time left: 100 is the full minute, and it falls towards 0.
  EXPECT_FLOAT_EQ(clock()->getPercentage(), 100) << "the warm-up does not run the clock";
  advanceTo(kClockStart + 0.6);
  EXPECT_TRUE(clockRuns());
  EXPECT_EQ(hand()->getPosition(), Vec2(148, 128)) << "the hand came to the left button";
  // The left button was spent during the warm-up, so the right one is live now. A count of 2 shows
  // that the start of the clock resets nothing.
  tapRight();
  EXPECT_EQ(state().tapCount, 2) << "warm-up taps count towards the total";
  EXPECT_EQ(hand()->getPosition(), Vec2(100000, 100000)) << "parked by the tap";
  advanceTo(kClockStart + 30);
  // Half of the 60 s is gone, so 50 is left; the tolerance of 0.5 stands for 0.3 s of clock.
  EXPECT_NEAR(clock()->getPercentage(), 50, 0.5);
}

// ---- valid taps ----------------------------------------------------------------------------------

TEST_F(GymTest, OnlyTheLiveButtonTakesAPress) {
  ASSERT_NE(openGym(), nullptr);
  advanceTo(kClockStart + 1);
  tapRight();  // either button may come first
  EXPECT_EQ(state().tapCount, 1);
  EXPECT_EQ(rightButton()->getOpacity(), 200);
  EXPECT_EQ(leftButton()->getOpacity(), 255);
  // Taken after the first press, so the final check for one more sound covers the left press
  // alone, with the spent press and the miss in between adding none.
  const int taps = timesPlayed("other button.mp3");
  const float barBefore = bar()->getPercentage();
  h().advance(0.3);
  tapRight();  // spent
  EXPECT_EQ(state().tapCount, 1);
  EXPECT_EQ(timesPlayed("other button.mp3"), taps) << "a spent button plays nothing";
  EXPECT_EQ(bar()->getPercentage(), barBefore);
  finger().tap({384, 500});  // beside both
  EXPECT_EQ(state().tapCount, 1);
  tapLeft();
  EXPECT_EQ(state().tapCount, 2);
  EXPECT_EQ(timesPlayed("other button.mp3"), taps + 1);
  EXPECT_EQ(leftButton()->getOpacity(), 200);
  EXPECT_EQ(rightButton()->getOpacity(), 255);
}

TEST_F(GymTest, CheersComeAtMostOncePerFourSecondsAndNeverTiredUpToFortyPercent) {
  // The cheer is drawn at random, so several seeds are played to make it unlikely that the tired
  // one was missed by luck.
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    ASSERT_NE(openGym(seed), nullptr);
    advanceTo(kClockStart + 0.5);
    const int before = cheersPlayed();
    // Counted from this tap, the others fall at 1.0, 3.8 and 4.1 s. Only the last is past the 4 s
    // window, and the taps in between must not extend it.
    tapLeft();
    EXPECT_EQ(cheersPlayed(), before + 1);
    h().advance(1.0);
    tapRight();
    h().advance(2.8);
    tapLeft();
    EXPECT_EQ(cheersPlayed(), before + 1) << "within 4 s of the first";
    h().advance(0.3);
    tapRight();
    EXPECT_EQ(cheersPlayed(), before + 2) << "4 s on";
    // The bar is far below 40 %: never the tired cheer.
    validTaps(90);
    // Waits out the window so that the next tap may cheer again. With 4 + 90 + 1 = 95 taps the bar
    // is then at 38, still within the 40 that rules the tired cheer out.
    h().advance(4.1);
    validTaps(1);
    EXPECT_LE(bar()->getPercentage(), 40);
    EXPECT_EQ(timesPlayed("i am feeling tired.mp3"), 0);
  }
}

TEST_F(GymTest, TheTallyIsShownAboveTheGirlAndRisesAsItFades) {
  const struct {
    bool treadmill;
    Vec2 at;
  } kMachines[] = {{true, {384, 860}}, {false, {374, 746}}};
  // The rows follow the turn of the machines, so swapping them would break the check of the
  // machine below.
  for (const auto& m : kMachines) {
    ASSERT_NE(openGym(), nullptr);
    ASSERT_EQ((state().machine == Scene::kTreadmill), m.treadmill);
    advanceTo(kClockStart + 0.5);
    validTaps(3);
    engine::Label* count = nullptr;
    // The tally is a label holding the number of taps as text. Several may be among the children,
    // so the text "3" picks the one of the third tap.
    for (engine::Node* child : scene->getChildren())
      if (auto* label = dynamic_cast<engine::Label*>(child); label && label->getString() == "3") count = label;
    ASSERT_NE(count, nullptr);
    h().advance(0.35);
    EXPECT_NEAR(count->getPositionX(), m.at.x, 0.01);
    // In 0.35 s the label has finished its rise of 100, for the treadmill from 860 to 960.
    EXPECT_NEAR(count->getPositionY(), m.at.y + 100, 0.01);
    EXPECT_EQ(count->getOpacity(), 0) << "faded, and kept in the scene";
    EXPECT_EQ(count->getParent(), scene);
  }
}

// ---- the end of the round ------------------------------------------------------------------------

TEST_F(GymTest, TheFullBarWinsAtOnceHoweverMuchClockIsLeft) {
  // The starts cover a normal round, one with 15 s left, and one in the warm-up before the clock
  // runs. More taps per frame let the later cases finish in time.
  const struct {
    double start;  // of the 249 taps
    int perFrame;
  } kCases[] = {{kClockStart + 0.5, 1}, {kClockStart + 45, 2}, {kTouchOn + 0.1, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.start);
    ASSERT_NE(openGym(), nullptr);
    advanceTo(c.start);
    validTaps(248, c.perFrame);
    // 248 taps at 0.4 each make 99.2, one short of the win. The next would make 99.6, yet the bar
    // must then read exactly 100.
    EXPECT_NEAR(bar()->getPercentage(), 99.2, 0.01);
    EXPECT_FALSE(state().decided);
    // Read before the winning tap. That tap stops the clock before the frame after it is played,
    // so the value must still hold a minute later.
    const float clockLeft = clock()->getPercentage();
    validTaps(1);
    EXPECT_TRUE(state().decided);
    EXPECT_EQ(bar()->getPercentage(), 100);
    EXPECT_FALSE(clockRuns());
    EXPECT_FALSE(scene->panel->homeButton->isVisible()) << "hidden until the win step";
    EXPECT_EQ(timesPlayed("welldone.mp3"), 0);
    // The win step follows the decision by 0.3 s; until then the voice, the pulse and the home
    // button are held back.
    h().advance(0.35);
    EXPECT_EQ(timesPlayed("welldone.mp3"), 1);
    EXPECT_TRUE(nextPulses());
    EXPECT_TRUE(scene->panel->homeButton->isVisible());
    EXPECT_EQ(leftButton()->getOpacity(), 200);
    EXPECT_EQ(rightButton()->getOpacity(), 200);
    h().advance(1.0);
    EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
    // Whatever comes next, the round stays won: no clock from ViewStart, no time-out.
    advanceTo(kClockEnd + 1);
    EXPECT_FLOAT_EQ(clock()->getPercentage(), clockLeft);
    EXPECT_EQ(timesPlayed("welldone.mp3"), 1);
    EXPECT_FALSE(scene->panel->isPopupOpen());
    EXPECT_EQ(state().tapCount, 249);
    // A visit has one of the two voices, so the sum serves either machine. The warm-up win comes
    // before 9.5 s and must leave it at 0.
    EXPECT_EQ(timesPlayed(kTreadmillVoice) + timesPlayed(kBikeVoice), c.start < kClockStart ? 0 : 1)
        << "ViewStart after a win starts nothing";
  }
}

// The limit lies between 129 and 130 taps, a bar of 51.6 and 52, so both neighbours are played
// along with a plain loss and a plain win.
TEST_F(GymTest, AtTheTimeOutMoreThan129TapsWinAndFewerLose) {
  const struct {
    int taps;
    bool wins;
  } kCases[] = {{0, false}, {129, false}, {130, true}, {200, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.taps);
    ASSERT_NE(openGym(), nullptr);
    advanceTo(kClockStart + 1);
    validTaps(c.taps);
    advanceTo(kClockEnd + 0.05);
    EXPECT_TRUE(state().decided);
    EXPECT_FALSE(scene->panel->homeButton->isVisible());
    // Long enough for the 0.3 s between decision and outcome and for the popup to open.
    h().advance(0.7);
    if (c.wins) {
      EXPECT_EQ(timesPlayed("welldone.mp3"), 1);
      EXPECT_TRUE(nextPulses());
      EXPECT_FALSE(scene->panel->isPopupOpen());
      EXPECT_NE(scene->panel->wellDoneSprite->getTag(), SettingPanelNew::kBusyTag);
    } else {
      EXPECT_TRUE(scene->panel->isPopupOpen());
      // A loss reuses the well-done sprite: it gets the try-again picture and the busy tag, which
      // a win must not leave on it.
      EXPECT_EQ(scene->panel->wellDoneSprite->getTag(), SettingPanelNew::kBusyTag);
      EXPECT_EQ(scene->panel->wellDoneSprite->imageName(), "Phase19_tryagain_Text.png");
      EXPECT_EQ(timesPlayed("try again.mp3"), 1);
      EXPECT_EQ(timesPlayed("welldone.mp3"), 0);
      EXPECT_FALSE(nextPulses());
      // The scene's callbacks are stopped: no more idle counting or nagging.
      const int idle = state().idleCounter;
      // Longer than the 20 s of the nag, so a counter still running would show itself.
      h().advance(25);
      EXPECT_EQ(state().idleCounter, idle);
      ASSERT_NE(girl(), nullptr);
      ASSERT_NE(girl()->getCurrent(1), nullptr);
      EXPECT_EQ(girl()->getCurrent(1)->getAnimationName(), "Idle") << "she ends in the looping idle";
    }
    EXPECT_EQ(state().tapCount, c.taps);
  }
}

TEST_F(GymTest, NoTapCountsOnceTheRoundIsDecided) {
  // The 0.3 s between a winning time-out and its win step, and between a losing one and the popup.
  for (int taps : {130, 10}) {
    SCOPED_TRACE(taps);
    ASSERT_NE(openGym(), nullptr);
    advanceTo(kClockStart + 1);
    validTaps(taps);
    advanceTo(kClockEnd + 0.05);
    const float barBefore = bar()->getPercentage();
    // Six taps in turn try both buttons, whichever of them the opacity suggests is live.
    validTaps(6);
    EXPECT_EQ(state().tapCount, taps);
    EXPECT_EQ(bar()->getPercentage(), barBefore);
    h().advance(2);
    // Exactly one outcome may be voiced, whether the round was won with 130 taps or lost with 10.
    EXPECT_EQ(timesPlayed("welldone.mp3") + timesPlayed("try again.mp3"), 1);
    EXPECT_LE(timesPlayed("PhaseComplete.mp3"), 1);
  }
}

TEST_F(GymTest, TheNagComesOnTheTwentiethSecondWithoutATouch) {
  ASSERT_NE(openGym(), nullptr);
  advanceTo(kClockStart + 1);
  // Cheers use these clips too, so only the increase from here on is the nag's.
  const int before = timesPlayed("come on.mp3") + timesPlayed("i am feeling tired.mp3");
  finger().tap({384, 500});  // any accepted touch restarts the count
  // 18.9 s is short of the twentieth second; the further 1.2 s makes 20.1 and passes it.
  h().advance(18.9);
  EXPECT_EQ(timesPlayed("come on.mp3") + timesPlayed("i am feeling tired.mp3"), before);
  h().advance(1.2);
  EXPECT_EQ(timesPlayed("come on.mp3"), before + 1) << "below 40 %: always come on";
  EXPECT_EQ(timesPlayed("i am feeling tired.mp3"), 0);
}

TEST_F(GymTest, TheIdleMovesWaitForEachOther) {
  ASSERT_NE(openGym(), nullptr);
  engine::SkeletonNode* exerciser = girl();
  ASSERT_NE(exerciser, nullptr);
  h().advance(0.3);
  ASSERT_NE(exerciser->getCurrent(1), nullptr);
  const std::string first = exerciser->getCurrent(1)->getAnimationName();
  // The moves play on track 1. With the bar empty only the two side moves may be drawn.
  EXPECT_TRUE(first == "Left" || first == "Right") << first << ": no Random at 0 %";
  EXPECT_GT(exerciser->getNumberOfRunningActions(), 0) << "the move's delay";
}

TEST_F(GymTest, LeavingThroughNextStopsTheClock) {
  ASSERT_NE(openGym(), nullptr);
  // Next is tapped 0.3 s before the time-out, and the second that follows runs past it, so a clock
  // left running would have called the loss.
  advanceTo(kClockEnd - 0.3);
  tapNode(h(), scene->panel->nextButton);
  h().advance(1.0);
  EXPECT_EQ(timesPlayed("try again.mp3"), 0);
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
}

TEST_F(GymTest, ShareAfterALossWritesThePicture) {
  ASSERT_NE(openGym(), nullptr);
  // With no taps the round is lost at 69.5 s, and 0.8 s later the popup with its share button is
  // open.
  advanceTo(kClockEnd + 0.8);
  ASSERT_TRUE(scene->panel->isPopupOpen());
  tapNode(h(), scene->panel->GetPopupShareButton());
  h().advance(0.5);
  EXPECT_TRUE(std::filesystem::exists(engine::FileUtils::instance().getWritablePath() + SettingPanelNew::kShareFile));
}

}  // namespace
