// Level 14, the burning building, played with a finger: the street panned until a person at a
// window lies over the bucket (and the clamp that keeps the street on the screen), the four
// rescues with their jump voices, the hose aimed at the fires and the ticks that put them out,
// and the finale with the award and the pulsing next item.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fire_missions/MissionEndChecks.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_missions/ph9_buildingView.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"

namespace {

using engine::Vec2;
constexpr int kPeople = ph9_buildingView::kPeople;
constexpr int kFires = ph9_buildingView::kFires;
constexpr double kFrame = 1.0 / 60;

constexpr double kPanFrom = 9.1;  // the bucket has grown
constexpr double kLockAfterCatch = 9;
constexpr Vec2 kParked = {100000, 100000};
// The world's place after the zoom in, and the places that bring each person over the bucket
// (the catch zone's centre (384, 342.4) in the scene layer's space).
constexpr Vec2 kZoomedAt = {0, -180};
constexpr Vec2 kOverBucket[kPeople] = {{179, -340}, {-196, -80}, {309, -80}, {-331, -340}};
constexpr const char* kJumpVoice[kPeople] = {"GIRL JUMP.mp3", "GIRL JUMP.mp3", "BOY JUMP.mp3", "BOY JUMP.mp3"};
constexpr Vec2 kFireAt[kFires] = {{75, 660}, {580, 660}, {200, 400}, {710, 400},
                                  {70, 145}, {215, 145}, {575, 145}, {720, 145}};
constexpr Vec2 kHoseAt = {384, 100};

// A fire's place on the screen with the whole street shown (0.625 about the centre), squashed.
Vec2 FireOnScreen(int k) {
  const Vec2 layer = (kFireAt[k] - Vec2(384, 512)) * 0.625f + Vec2(384, 512);
  return {layer.x, 512 + 0.8f * (layer.y - 512)};
}

class BuildingTest : public GameTest {
 public:
  void openScene(uint32_t seed = 1) {
    engine::seedRandom(seed);
    engine::LogRecorder::clear();
    scene = open<ph9_buildingView>(ph9_buildingView::createScene());
    ASSERT_NE(scene, nullptr);
  }
  LayerFinger finger() { return LayerFinger(h(), scene); }
  const ph9_buildingView::Parts& parts() const { return scene->parts(); }
  const ph9_buildingView::State& state() const { return scene->state(); }
  void runTo(double t) { h().advance(builtAt + t - h().now()); }
  Vec2 world() const { return parts().world->getPosition(); }

  // One drag moving the street by `by`, from a point in the middle; the finger stays down.
  void panBy(Vec2 by) {
    const Vec2 from = {384, 600};
    finger().down(from);
    finger().move(from + by);
  }
  void panTo(Vec2 at) { panBy(at - world()); }
  void catchPerson(int k) {
    panTo(kOverBucket[k]);
    finger().up({384, 600});
  }
  // Every person saved in turn, the view zoomed out and touch back on.
  void toFires(uint32_t seed = 1) {
    openScene(seed);
    runTo(kPanFrom + 0.05);
    for (int k = 0; k < kPeople; ++k) {
      catchPerson(k);
      h().advance(kLockAfterCatch + 0.05);
    }
    h().advance(0.7 + 11 + 3.5 - kLockAfterCatch + 0.3);  // the landing, the zoom out, its lock
  }
  // The hose taken and moved so that its aim covers fire k; the finger stays down.
  void aimAt(int k) {
    const Vec2 hose = parts().hose->getPosition();
    finger().down(hose);
    const Vec2 target = FireOnScreen(k) - Vec2(0, 350);
    finger().move(hose + (target - hose));  // the aim follows one move behind the hose
    finger().move(hose + (target - hose) + Vec2(1, 0));
  }
  float fireScale(int k) const { return parts().fires[static_cast<std::size_t>(k)]->getScale(); }

  ph9_buildingView* scene = nullptr;
};

// ---- the opening ------------------------------------------------------------------------------

TEST_F(BuildingTest, OpensOnTheWholeStreetAndZoomsInOnTheHouse) {
  openScene();
  EXPECT_EQ(Which_level, 14);
  EXPECT_EQ(ph9particle, scene->particles());
  EXPECT_EQ(h().screens().back(), "Ostrebind : kalvorin_ph9_buildingView");
  EXPECT_EQ(scene->panelItem(SettingPanel::kPreviousTag)->getPosition(), Vec2(50, 884 + 2.9f * 44));
  EXPECT_FLOAT_EQ(parts().world->getScale(), 0.625f);
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.8f);
  const auto ambience = effectsOf("Fire Ambiance.mp3");
  ASSERT_EQ(ambience.size(), 1u);
  EXPECT_TRUE(ambience[0].loop);

  runTo(5.05);
  EXPECT_FALSE(parts().rescueBar->isVisible());
  runTo(5.15);
  EXPECT_TRUE(parts().rescueBar->isVisible()) << "the zoom in at 5.1 s";
  runTo(7.2);
  EXPECT_EQ(world(), kZoomedAt);
  EXPECT_FLOAT_EQ(parts().world->getScale(), 1);
  EXPECT_EQ(parts().bucket->getScale(), 0.0f);
  runTo(kPanFrom + 0.05);
  EXPECT_EQ(parts().ladder->getPosition(), Vec2(384, 200 - 2.9f * 44)) << "risen";
  EXPECT_EQ(parts().bucket->getScale(), 1.0f);
  EXPECT_EQ(timesPlayed("fire truck crane up.mp3"), 1);
}

// ---- panning and catching ---------------------------------------------------------------------

TEST_F(BuildingTest, PanningIsRefusedUntilTheBucketHasGrownAndForNineSecondsAfterACatch) {
  openScene();
  runTo(kPanFrom - 0.1);
  panBy({50, 50});
  EXPECT_EQ(world(), kZoomedAt);
  finger().up({434, 650});
  runTo(kPanFrom + 0.05);
  panBy({50, 50});
  EXPECT_EQ(world(), kZoomedAt + Vec2(50, 50));
  finger().up({434, 650});

  catchPerson(0);
  ASSERT_EQ(state().currentPerson, 0);
  const Vec2 caughtAt = world();
  h().advance(kLockAfterCatch - 0.1);
  panBy({-50, 30});
  EXPECT_EQ(world(), caughtAt) << "no pan while the catch plays out";
  finger().up({334, 630});
  h().advance(0.2);
  panBy({-50, 30});
  EXPECT_EQ(world(), caughtAt + Vec2(-50, 30));
  finger().up({334, 630});
}

struct ClampCase {
  const char* name;
  Vec2 by;
  Vec2 endsAt;
};

class BuildingClampTest : public BuildingTest, public testing::WithParamInterface<ClampCase> {};

TEST_P(BuildingClampTest, ALongDragEndsOnTheClamp) {
  const ClampCase& c = GetParam();
  openScene();
  runTo(kPanFrom + 0.05);
  finger().down({384, 500});
  // Many small moves, past the edge and on.
  for (int n = 1; n <= 40; ++n) finger().move(Vec2(384, 500) + c.by * (static_cast<float>(n) / 40));
  EXPECT_NEAR(world().x, c.endsAt.x, 0.01f);
  EXPECT_NEAR(world().y, c.endsAt.y, 0.01f);
  finger().up(Vec2(384, 500) + c.by);
}

INSTANTIATE_TEST_SUITE_P(Edges, BuildingClampTest,
                         testing::Values(ClampCase{"left", {-900, 0}, {-384, -180}},
                                         ClampCase{"right", {900, 0}, {384, -180}},
                                         ClampCase{"down", {0, -900}, {0, -384.4f}},
                                         ClampCase{"up", {0, 900}, {0, -27.6f}},
                                         ClampCase{"corner", {-900, 900}, {-384, -27.6f}}),
                         [](const testing::TestParamInfo<ClampCase>& param) { return std::string(param.param.name); });

// Two people over the bucket at once: the lower index is caught, the other still waits.
TEST_F(BuildingTest, OneMoveCatchesTheLowerIndexOnly) {
  openScene();
  parts().people[3]->setPosition(parts().people[0]->getPosition());
  runTo(kPanFrom + 0.05);
  catchPerson(0);
  EXPECT_EQ(state().personState[0], ph9_buildingView::kCaught);
  EXPECT_EQ(state().personState[3], ph9_buildingView::kWaiting);
  EXPECT_EQ(state().currentPerson, 0);
  EXPECT_FALSE(scene->getTouchListener()->isEnabled());
}

// A saved person's skeleton is gone: bringing the window back over the bucket catches nobody.
TEST_F(BuildingTest, ASavedPersonIsNotCaughtAgain) {
  openScene();
  runTo(kPanFrom + 0.05);
  catchPerson(1);
  h().advance(1);
  EXPECT_EQ(state().personState[1], ph9_buildingView::kRescued);
  EXPECT_EQ(parts().people[1], nullptr);
  ASSERT_NE(parts().rescued, nullptr);
  h().advance(kLockAfterCatch);
  panTo({0, -200});
  finger().up({384, 600});
  panTo(kOverBucket[1]);
  EXPECT_EQ(world(), kOverBucket[1]);
  EXPECT_TRUE(scene->getTouchListener()->isEnabled()) << "no catch";
  EXPECT_EQ(state().currentPerson, 1);
  finger().up({384, 600});
}

class BuildingJumpVoiceTest : public BuildingTest, public testing::WithParamInterface<int> {};

TEST_P(BuildingJumpVoiceTest, EachPersonJumpsWithTheirOwnVoiceTwice) {
  const int k = GetParam();
  openScene();
  runTo(kPanFrom + 0.05);
  catchPerson(k);
  EXPECT_EQ(state().personState[static_cast<std::size_t>(k)], ph9_buildingView::kCaught);
  h().advance(8);
  EXPECT_EQ(timesPlayed(kJumpVoice[k]), 2);
  const char* other = std::string(kJumpVoice[k]) == "GIRL JUMP.mp3" ? "BOY JUMP.mp3" : "GIRL JUMP.mp3";
  EXPECT_EQ(timesPlayed(other), 0);
  EXPECT_EQ(parts().rescueIcons[static_cast<std::size_t>(k)]->getScale(), 0.0f) << "crossed off";
}

INSTANTIATE_TEST_SUITE_P(People, BuildingJumpVoiceTest, testing::Range(0, kPeople));

TEST_F(BuildingTest, AfterTheFourthRescueTheViewZoomsOutToTheHose) {
  toFires();
  EXPECT_FLOAT_EQ(parts().world->getScale(), 0.625f);
  EXPECT_EQ(world(), Vec2(0, 0));
  EXPECT_GT(parts().hose->getScaleX(), 0.7f);
  EXPECT_EQ(parts().bucket->getPosition(), kParked);
  EXPECT_GE(effectsOf("Fire Ambiance.mp3")[0].stopTime, 0) << "the ambience stops";
  EXPECT_EQ(timesPlayed("LET'S EXTINGUISHED THE FIRE .mp3"), 1);
  EXPECT_TRUE(scene->getTouchListener()->isEnabled());
}

// ---- the fires ----------------------------------------------------------------------------------

// Held on a fire, a tick falls every second after the last move that found it: 0.67 at 170, 0.34
// at 85, then out.
TEST_F(BuildingTest, EachSecondOfAimingShrinksTheFireByAThird) {
  struct Step {
    float scale;
    int opacity;
    bool shown;
  };
  constexpr Step kAfterTick[] = {{0.67f, 170, true}, {0.34f, 85, true}, {0, 0, false}};
  toFires();
  aimAt(2);
  EXPECT_EQ(state().currentFire, 2);
  EXPECT_EQ(timesPlayed("fire water.mp3"), 1);
  const double lastMove = h().now();
  for (int tick = 1; tick <= 3; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    const Step& step = kAfterTick[tick - 1];
    engine::ParticleSystem* fire = parts().fires[2];
    // Each shrink takes a second from 0.1 s after its tick: looked at just before it ends.
    h().advance(lastMove + tick + (step.shown ? 1.1 - 2 * kFrame : 1.25) - h().now());
    if (step.shown) {
      EXPECT_NEAR(fire->getScale(), step.scale, 0.02f);
      EXPECT_NEAR(fire->getOpacity(), step.opacity, 4);
    }
    EXPECT_EQ(fire->isVisible(), step.shown);
  }
  EXPECT_EQ(state().fireOut[2], 1);
  for (int k = 0; k < kFires; ++k)
    if (k != 2) {
      EXPECT_FLOAT_EQ(fireScale(k), 1) << "fire " << k;
    }
  finger().up(kHoseAt);
}

TEST_F(BuildingTest, ALiftKeepsTheFireAsItIsAndTheNextHoldGoesOn) {
  toFires();
  aimAt(5);
  h().advance(1.5);
  finger().up({384, 100});
  EXPECT_EQ(state().currentFire, -1);
  EXPECT_EQ(parts().hose->getPosition(), kHoseAt) << "back at the bottom";
  EXPECT_GE(effectsOf("fire water.mp3").back().stopTime, 0);
  h().advance(3);
  EXPECT_NEAR(fireScale(5), 0.67f, 0.01f) << "no tick without the finger";
  aimAt(5);
  h().advance(1.2);
  EXPECT_NEAR(fireScale(5), 0.67f - 0.33f * 0.1f, 0.02f) << "the next tick shrinks it on";
  EXPECT_EQ(timesPlayed("fire water.mp3"), 2);
  finger().up(kHoseAt);
}

TEST_F(BuildingTest, ASweepToAndFroOverAFirePostponesTheTick) {
  toFires();
  aimAt(0);
  const Vec2 hose = parts().hose->getPosition();
  for (int f = 0; f < 120; ++f) finger().move(hose + Vec2(f % 2 ? 2.0f : -2.0f, 0));
  EXPECT_FLOAT_EQ(fireScale(0), 1) << "two seconds of moves over it, no tick";
  h().advance(1.2);
  EXPECT_LT(fireScale(0), 0.99f) << "the tick a second after the last move";
  finger().up(hose);
}

// Once aimed at, the fire goes on burning down while the aim wanders off it.
TEST_F(BuildingTest, TheAimMovedOffKeepsDamagingThatFire) {
  toFires();
  aimAt(7);
  const Vec2 hose = parts().hose->getPosition();
  finger().move(hose + Vec2(0, -120));  // the aim, a move behind, still over the fire
  const double lastOver = h().now();
  finger().move(hose + Vec2(0, -121));  // now over open street
  EXPECT_EQ(state().currentFire, 7);
  h().advance(lastOver + 3 + 1.25 - h().now());
  EXPECT_EQ(state().fireOut[7], 1);
  EXPECT_FALSE(parts().fires[7]->isVisible());
  finger().up(hose);
}

class BuildingFinaleTest : public BuildingTest, public testing::WithParamInterface<bool> {};

// The finale a second after the eighth fire, finger down or up; the award at 10 s and the next
// item pulsing from 15.1 s.
TEST_P(BuildingFinaleTest, TheFinaleFollowsTheEighthFire) {
  const bool fingerDown = GetParam();
  toFires();
  for (int k = 0; k < kFires - 1; ++k) {
    SCOPED_TRACE("fire " + std::to_string(k));
    aimAt(k);
    h().advance(3.05);
    ASSERT_EQ(state().fireOut[static_cast<std::size_t>(k)], 1);
    finger().up(parts().hose->getPosition());
    h().advance(1.2);  // its praise
  }
  aimAt(kFires - 1);
  while (state().fireOut[kFires - 1] == 0 && h().now() < builtAt + 300) h().step();
  const double outAt = h().now();
  if (!fingerDown) finger().up(parts().hose->getPosition());
  while (!state().finaleStarted && h().now() < outAt + 2) h().step();
  ASSERT_TRUE(state().finaleStarted);
  const double finaleAt = h().now();
  EXPECT_NEAR(finaleAt - outAt, 1, 2 * kFrame + 1e-6);
  EXPECT_EQ(parts().hose->getScale(), 0.0f);
  EXPECT_FALSE(scene->getTouchListener()->isEnabled());

  ExpectMissionEnd(h(), *scene, scene->missionEnd(), finaleAt, {10, 0, 15, 15.1});
  h().advance(20);
  EXPECT_EQ(timesPlayed("LOOK THE FIRE IS EXTINGUISHED .mp3"), 1) << "the finale ran once";
}

INSTANTIATE_TEST_SUITE_P(Finger, BuildingFinaleTest, testing::Bool(), [](const testing::TestParamInfo<bool>& param) {
  return std::string(param.param ? "finger_down" : "finger_up");
});

}  // namespace
