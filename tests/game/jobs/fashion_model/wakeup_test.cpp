// Level 17's wake-up, watched through the harness: the timeline of the cut-scene (the alarm from
// the clock's arrival to a second into her waking, the line that decides when the scene goes on,
// the round-fade into the teeth) and what leaving through the panel stops on the way.
#include "jobs/fashion_model/Wakeup.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Transition.h"
#include "engine/skeleton/SkeletonNode.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "jobs/fashion_model/SettingPanelNew.h"

namespace {

constexpr const char* kAlarm = "Clock Alarm.mp3";

class WakeupTest : public FashionTest {
 protected:
  Wakeup* openWakeup(uint32_t seed = 1) {
    engine::seedRandom(seed);
    scene = open<Wakeup>(Wakeup::createScene());
    return scene;
  }
  // Game time since the scene was made.
  double sinceBuilt() const { return harness->now() - builtAt; }
  void advanceTo(double seconds) { h().advance(builtAt + seconds - h().now()); }
  // The first start of `file` since the scene was made (seconds since then), or -1.
  double startOf(const std::string& file) const {
    for (const auto& r : effectsOf(file))
      if (r.startTime >= builtAt) return r.startTime - builtAt;
    return -1;
  }
  bool alarmRings() const {
    for (const auto& r : effectsOf(kAlarm))
      if (engine::AudioPlayer::instance().isEffectPlaying(r.id)) return true;
    return false;
  }
  // A seed whose first draw picks line r.
  static uint32_t seedForLine(int r) {
    for (uint32_t seed = 1;; ++seed) {
      engine::seedRandom(seed);
      if (static_cast<int>(engine::random32() % 3) == r) return seed;
    }
  }

  Wakeup* scene = nullptr;
};

TEST_F(WakeupTest, TheAlarmRingsFromTheClocksArrivalUntilASecondIntoHerWaking) {
  ASSERT_NE(openWakeup(), nullptr);
  ASSERT_NE(scene->alarmClock, nullptr);
  advanceTo(4.1);
  EXPECT_EQ(scene->alarmClock->getPositionX(), 926) << "off the right edge until the alarm step";
  EXPECT_NEAR(startOf("It's time to wake her up for a special day.mp3"), 0.5, 0.02);

  advanceTo(4.8);
  EXPECT_NEAR(startOf("sleep.mp3"), 2.5 + 1.6666, 0.02);
  EXPECT_EQ(scene->alarmClock->getPositionX(), 626) << "in view after 0.5 s";
  const std::vector<engine::EffectRecord> alarms = effectsOf(kAlarm);
  ASSERT_EQ(alarms.size(), 1u);
  EXPECT_TRUE(alarms[0].loop);
  EXPECT_NEAR(alarms[0].startTime - builtAt, 2.5 + 1.6666 + 0.5, 0.02);
  EXPECT_TRUE(alarmRings());

  advanceTo(8.45);
  EXPECT_TRUE(alarmRings()) << "she has been waking for less than a second";
  ASSERT_NE(scene->girl, nullptr);
  ASSERT_NE(scene->girl->getCurrent(1), nullptr);
  EXPECT_EQ(scene->girl->getCurrent(1)->getAnimationName(), "wakeup");
  advanceTo(8.6);
  EXPECT_FALSE(alarmRings());
  EXPECT_NEAR(effectsOf(kAlarm)[0].stopTime - builtAt, 2.5 + 1.6666 + 3.3332 + 1.0, 0.02);
  EXPECT_EQ(scene->alarmClock->getCurrent(1), nullptr) << "the ringing stopped with the sound";
  EXPECT_GT(scene->alarmClock->getPositionX(), 626) << "sliding out";
  advanceTo(8.9);
  EXPECT_EQ(scene->alarmClock->getPositionX(), 926);
  EXPECT_EQ(effectsOf(kAlarm).size(), 1u);
}

TEST_F(WakeupTest, HerLineDecidesWhenTheSceneGoesOnToTheTeeth) {
  for (int r = 0; r < 3; ++r) {
    const Wakeup::Line& line = Wakeup::kLines[r];
    SCOPED_TRACE(line.voice);
    ASSERT_NE(openWakeup(seedForLine(r)), nullptr);
    advanceTo(8.1);
    const double said = startOf(line.voice);
    EXPECT_NEAR(said, 2.5 + 1.6666 + 3.3332 + 0.5, 0.02);
    for (const Wakeup::Line& other : Wakeup::kLines)
      if (&other != &line) {
        EXPECT_EQ(startOf(other.voice), -1) << other.voice;
      }

    // The burst at the top centre after the line's delay, the round-fade a second later.
    advanceTo(said + line.sceneChangeDelay - 0.05);
    EXPECT_EQ(startOf("PhaseComplete.mp3"), -1);
    advanceTo(said + line.sceneChangeDelay + 0.05);
    EXPECT_NEAR(startOf("PhaseComplete.mp3"), said + line.sceneChangeDelay, 0.02);
    double changedAt = -1;
    while (sinceBuilt() < said + line.sceneChangeDelay + 1.5 && changedAt < 0) {
      h().step();
      if (transition()) changedAt = sinceBuilt();
    }
    EXPECT_NEAR(changedAt, said + line.sceneChangeDelay + 1.0, 0.02);
    ASSERT_NE(transition(), nullptr);
    EXPECT_EQ(transitionName(), "TransitionRoundFade");
    EXPECT_FLOAT_EQ(transition()->getDuration(), 1.0f);
    h().advance(1.05);
    EXPECT_EQ(h().runningLayerName(), "P2_TeethBrush");
  }
}

TEST_F(WakeupTest, LeavingThroughThePanelStopsTheAlarmAndTheTimeline) {
  // Moments of the cut-scene: asleep, the clock just in (its ring 0.2 s away, as the bounce
  // ends), ringing, waking, her line, the burst's second before the teeth.
  struct Case {
    bool next;  // else home
    double at;
  };
  const Case cases[] = {{true, 1.0},  {true, 4.45}, {true, 6.0},   {true, 8.2},
                        {true, 10.0}, {true, 12.7}, {false, 4.45}, {false, 12.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.next ? "next" : "home") + " at " + std::to_string(c.at));
    StandInLayer::created().clear();
    ASSERT_NE(openWakeup(seedForLine(2)), nullptr);  // the line with the shortest wait
    advanceTo(c.at);
    const double tappedAt = h().now();
    tapNode(h(), c.next ? scene->panel->nextButton : scene->panel->homeButton);
    advanceTo(18);
    EXPECT_FALSE(alarmRings());
    for (const auto& r : effectsOf(kAlarm)) EXPECT_LT(r.startTime, tappedAt) << "an alarm started after the tap";
    EXPECT_EQ(h().runningLayerName(), c.next ? "IntroductionScreen" : "LevelScreen");
    for (const std::string& entered : scenesEntered()) EXPECT_NE(entered, "P2_TeethBrush");
    ASSERT_FALSE(StandInLayer::created().empty());
    if (c.next) {
      EXPECT_EQ(StandInLayer::created().back().second, 18);
    }
  }
}

}  // namespace
