// Level 8, dress selection, played on the real scene: a finger taps the dresses as they ride down
// the rack. The stars the catches earn against the clock, wrong taps on the clock, the tap zone,
// the 254 latch, the praise cooldown, the clock's 90 s at any frame rate, the rack's recycling and
// a player who can no longer catch once the clock has run out.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ClockAndFillTest.h"
#include "jobs/restaurant/Phase8_DressSelection.h"
#include "state/Globals.h"

namespace {

using Dress = Phase8_DressSelection;
constexpr const char* kStarsKey = "Level_Star_7";
constexpr const char* kWrongSound = "wrong put.mp3";
constexpr double kTick = 0.09;
// Safely inside the tap zone (200 to 830, exclusive), so a dress stays there for the two frames
// of a tap.
constexpr float kReachLow = 240, kReachHigh = 790;

class DressSelectionTest : public ClockAndFillTest<Phase8_DressSelection> {
 protected:
  LayerFinger finger() { return LayerFinger(h(), scene); }

  // The first dress, in the pool's order, that a child could tap now and that `wanted` says is
  // one to tap.
  template <class Pick>
  engine::Sprite* inReach(Pick wanted) const {
    for (engine::Sprite* dress : scene->GetDresses()) {
      const float y = dress->getPositionY();
      if (dress->isVisible() && y > kReachLow && y < kReachHigh && wanted(dress)) return dress;
    }
    return nullptr;
  }
  engine::Sprite* wantedInReach() const {
    return inReach([](const engine::Sprite* d) { return Dress::IsWanted(d); });
  }
  engine::Sprite* readyUnwantedInReach() const {
    return inReach([](const engine::Sprite* d) { return !Dress::IsWanted(d) && d->getOpacity() == 255; });
  }

  // Taps wanted dresses as they come until `n` are caught (or the clock has run out).
  void catchDresses(int n) {
    while (scene->GetCaught() < n && scene->ClockRunning()) {
      if (engine::Sprite* dress = wantedInReach()) finger().tap(dress->getPosition());
      else h().step();
    }
    ASSERT_EQ(scene->GetCaught(), n);
  }
};

// ---- the stars the catches earn -----------------------------------------------------------------

class DressSelectionStarsTest : public DressSelectionTest, public testing::WithParamInterface<ClockStarsCase> {};

TEST_P(DressSelectionStarsTest, TheCatchesDecideTheResultWhenTheClockRunsOut) {
  const ClockStarsCase& c = GetParam();
  ASSERT_NE(openLevel(), nullptr);
  EXPECT_EQ(hud->GetStars(), 0);
  EXPECT_FLOAT_EQ(hud->GetProgress(), 0);
  catchDresses(c.picks);
  EXPECT_NEAR(hud->GetProgress(), 2.77 * c.picks, 0.01);
  EXPECT_EQ(timesPlayedStartingWith("tap sparkle "), c.picks);
  ASSERT_TRUE(runToTheEnd());
  expectTheClocksResult(c.stars, kStarsKey);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, DressSelectionStarsTest,
                         testing::Values(ClockStarsCase{"eighteen_fail", 18, 0}, ClockStarsCase{"nineteen_one", 19, 1},
                                         ClockStarsCase{"twenty_eight_two", 28, 2},
                                         ClockStarsCase{"thirty_six_three", 36, 3}),
                         clockStarsCaseName);

// ---- wrong taps -----------------------------------------------------------------------------------

TEST_F(DressSelectionTest, TenUnwantedTapsEmptyTheClockAndTheLevelEndsThatFrame) {
  ASSERT_NE(openLevel(), nullptr);
  int taps = 0;
  while (taps < 10 && h().now() - builtAt < 30) {
    engine::Sprite* dress = readyUnwantedInReach();
    if (!dress) {
      h().step();
      continue;
    }
    const float before = clock();
    finger().down(dress->getPosition());
    ++taps;
    EXPECT_EQ(dress->getOpacity(), 254) << taps;
    if (taps < 10) {
      EXPECT_NEAR(clock(), before - 10, 0.2) << taps;
      EXPECT_TRUE(scene->ClockRunning()) << taps;
    }
    finger().up(dress->getPosition());
  }
  ASSERT_EQ(taps, 10);
  EXPECT_EQ(timesPlayed(kWrongSound), 10);
  EXPECT_TRUE(scene->hasEnded());
  // No star: the failure popup at once.
  EXPECT_TRUE(hud->hasResult());
  EXPECT_FALSE(isLevlCompleted);
}

TEST_F(DressSelectionTest, TheSameUnwantedDressTwiceWithinTheLatchCostsTheClockOnce) {
  ASSERT_NE(openLevel(), nullptr);
  // An unwanted dress, and behind it in the pool a wanted one hung on the same spot.
  engine::Sprite* unwanted = nullptr;
  engine::Sprite* behind = nullptr;
  while (!behind && h().now() - builtAt < 20) {
    h().step();
    const auto& dresses = scene->GetDresses();
    for (std::size_t i = 0; i + 1 < dresses.size() && !behind; ++i) {
      if (dresses[i] != readyUnwantedInReach()) continue;
      unwanted = dresses[i];
      behind = dresses[i + 1];
    }
  }
  ASSERT_NE(behind, nullptr);
  behind->setPosition(unwanted->getPosition());
  behind->setTag(Dress::kDesignTag + 1);
  behind->setVisible(true);

  const float before = clock();
  finger().tap(unwanted->getPosition());
  EXPECT_EQ(timesPlayed(kWrongSound), 1);
  EXPECT_NEAR(clock(), before - 10, 0.2);
  h().advance(0.2);
  // Still at 254: the touch goes on to the wanted dress under the same point.
  ASSERT_EQ(unwanted->getOpacity(), 254);
  finger().tap(unwanted->getPosition());
  EXPECT_EQ(timesPlayed(kWrongSound), 1);
  EXPECT_NEAR(clock(), before - 10, 0.6) << "the clock paid once";
  EXPECT_FALSE(behind->isVisible());
  EXPECT_EQ(scene->GetCaught(), 1);
  EXPECT_EQ(timesPlayedStartingWith("tap sparkle "), 1);

  // Once the latch is over the unwanted dress costs the clock again.
  h().advance(0.4);
  ASSERT_EQ(unwanted->getOpacity(), 255);
  finger().tap(unwanted->getPosition());
  EXPECT_EQ(timesPlayed(kWrongSound), 2);
}

// ---- the tap zone ---------------------------------------------------------------------------------

TEST_F(DressSelectionTest, OnlyDressesStrictlyBetweenTwoHundredAndEightThirtyCanBeTapped) {
  struct Case {
    float y;
    bool counts;
  };
  const Case cases[] = {{830, false}, {900, false}, {200, false}, {120, false}, {829, true}, {201, true}};
  ASSERT_NE(openLevel(), nullptr);
  h().advance(3.0);  // dresses all along the stage
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    // The dress nearest to that height, moved onto it and made a wanted one: its neighbours stay
    // 100 or more away, clear of the point.
    engine::Sprite* dress = nullptr;
    for (engine::Sprite* d : scene->GetDresses())
      if (!dress || std::abs(d->getPositionY() - c.y) < std::abs(dress->getPositionY() - c.y)) dress = d;
    dress->setPositionY(c.y);
    dress->setTag(Dress::kDesignTag + 2);
    dress->setVisible(true);
    const int caught = scene->GetCaught();
    const float bar = hud->GetProgress();
    finger().down(dress->getPosition());  // the touch comes before the rack's step of the frame
    EXPECT_EQ(scene->GetCaught(), caught + (c.counts ? 1 : 0));
    EXPECT_EQ(dress->isVisible(), !c.counts);
    EXPECT_NEAR(hud->GetProgress(), bar + (c.counts ? 2.77f : 0.0f), 0.01);
    finger().up(dress->getPosition());
  }
  EXPECT_EQ(timesPlayedStartingWith("tap sparkle "), 2);
  EXPECT_EQ(timesPlayed(kWrongSound), 0);
}

// ---- praise ---------------------------------------------------------------------------------------

TEST_F(DressSelectionTest, CatchesWithinTwoSecondsShareOnePraiseVoice) {
  ASSERT_NE(openLevel(), nullptr);
  // The next dress a child can reach, made a wanted one and caught.
  auto catchOne = [&] {
    engine::Sprite* dress = nullptr;
    while (!(dress = inReach([](const engine::Sprite*) { return true; }))) h().step();
    dress->setTag(Dress::kDesignTag + 3);
    finger().tap(dress->getPosition());
  };
  h().advance(1.0);
  catchOne();
  EXPECT_EQ(timesPlayedStartingWith("Appr"), 0) << "no praise in the first 2 s of play";
  h().advance(1.2);
  catchOne();
  h().advance(0.5);
  catchOne();
  EXPECT_EQ(timesPlayedStartingWith("Appr"), 1) << "two catches within 2 s";
  h().advance(2.0);
  catchOne();
  EXPECT_EQ(timesPlayedStartingWith("Appr"), 2);
  EXPECT_EQ(timesPlayedStartingWith("tap sparkle "), 4) << "every catch sparkles";
  EXPECT_EQ(scene->GetCaught(), 4);
}

// ---- the clock ------------------------------------------------------------------------------------

TEST_F(DressSelectionTest, TheClockRunsNinetySecondsAtAnyFrameRate) {
  for (double fps : {60.0, 24.0}) {
    SCOPED_TRACE(fps);
    engine::Director::instance().setAnimationInterval(1.0 / fps);
    ASSERT_NE(openLevel(), nullptr);
    const double onStage = h().now();  // the clock counts from the first frame the scene is on
    EXPECT_FLOAT_EQ(clock(), 100);
    while (clock() > 0 && h().now() - onStage < 100) h().step();
    // 1000 ticks of 0.1 leave a float's crumb: the 1001st empties it.
    const double emptiedAt = h().now() - onStage;
    EXPECT_GE(emptiedAt, 90.0);
    EXPECT_LE(emptiedAt, 90.0 + kTick + 1.0 / fps);
    // The end comes with the next frame and stops the rack where it stands.
    EXPECT_FALSE(scene->hasEnded());
    h().step();
    EXPECT_TRUE(scene->hasEnded());
    const float beltY = scene->GetBelts()[0]->getPositionY();
    const float dressY = scene->GetDresses()[0]->getPositionY();
    h().advance(0.5);
    EXPECT_EQ(scene->GetBelts()[0]->getPositionY(), beltY);
    EXPECT_EQ(scene->GetDresses()[0]->getPositionY(), dressY);
    EXPECT_TRUE(hud->hasResult()) << "no catch: the failure popup";
  }
  engine::Director::instance().setAnimationInterval(1.0 / 60);
}

TEST_F(DressSelectionTest, NothingIsCaughtOrWobbledOnceTheClockHasRunOut) {
  ASSERT_NE(openLevel(), nullptr);
  catchDresses(19);
  // The frame the clock empties in, and the second before the popup: taps on wanted and unwanted
  // dresses change nothing.
  while (clock() > 0) h().step();
  auto tapEverything = [&] {
    for (engine::Sprite* dress : scene->GetDresses())
      if (dress->isVisible() && dress->getPositionY() > kReachLow && dress->getPositionY() < kReachHigh)
        finger().tap(dress->getPosition());
  };
  const int sparkles = timesPlayedStartingWith("tap sparkle ");
  tapEverything();
  ASSERT_TRUE(scene->hasEnded());
  h().advance(0.3);
  tapEverything();
  EXPECT_FALSE(hud->hasResult());
  EXPECT_EQ(scene->GetCaught(), 19);
  EXPECT_EQ(timesPlayedStartingWith("tap sparkle "), sparkles);
  EXPECT_EQ(timesPlayed(kWrongSound), 0);
  EXPECT_NEAR(hud->GetProgress(), 2.77 * 19, 0.01);
  for (engine::Sprite* dress : scene->GetDresses()) EXPECT_EQ(dress->getRotation(), 0);
  h().advance(1.0);
  EXPECT_TRUE(hud->hasResult());
  EXPECT_EQ(NoOfStar, 1);
}

// ---- the rack -------------------------------------------------------------------------------------

TEST_F(DressSelectionTest, TheRackStaysEvenlySpacedAndCaughtDressesComeBackRecycled) {
  ASSERT_NE(openLevel(), nullptr);
  // A caught dress stays hidden until it has left the bottom.
  catchDresses(1);
  engine::Sprite* caught = nullptr;
  for (engine::Sprite* dress : scene->GetDresses())
    if (!dress->isVisible()) caught = dress;
  ASSERT_NE(caught, nullptr);
  while (caught->getPositionY() > 0) {
    h().step();
    ASSERT_FALSE(caught->isVisible());
  }
  int recycled = 0, wanted = 0;
  std::vector<float> before(Dress::kDresses);
  auto notePositions = [&] {
    for (int k = 0; k < Dress::kDresses; ++k) before[k] = scene->GetDresses()[k]->getPositionY();
  };
  notePositions();
  while (h().now() - builtAt < 80) {
    h().step();
    for (int k = 0; k < Dress::kDresses; ++k) {
      engine::Sprite* dress = scene->GetDresses()[k];
      if (dress->getPositionY() <= before[k]) continue;  // moved up: recycled this frame
      ++recycled;
      if (Dress::IsWanted(dress)) ++wanted;
      EXPECT_TRUE(dress->isVisible());
      EXPECT_EQ(dress->getOpacity(), 255);
      EXPECT_EQ(dress->imageName(),
                "Phase8_Girl_Dress_" + std::to_string(dress->getTag() - Dress::kDesignTag) + ".png");
    }
    notePositions();
  }
  EXPECT_TRUE(caught->isVisible());
  EXPECT_GT(recycled, 60);
  EXPECT_GT(wanted, recycled * 3 / 4) << "seven in eight recycled dresses are wanted";

  // Twelve dresses 200 apart and three belts 825 apart, however many times they went round.
  std::vector<float> ys;
  for (engine::Sprite* dress : scene->GetDresses()) ys.push_back(dress->getPositionY());
  std::sort(ys.begin(), ys.end());
  for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], 200, 0.05);
  std::vector<float> belts;
  for (engine::Sprite* belt : scene->GetBelts()) belts.push_back(belt->getPositionY());
  std::sort(belts.begin(), belts.end());
  for (std::size_t i = 1; i < belts.size(); ++i) EXPECT_NEAR(belts[i] - belts[i - 1], 825, 0.05);
}

}  // namespace
