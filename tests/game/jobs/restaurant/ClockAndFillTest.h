#pragma once
// The fixture of the levels played against the clock (8 and 10): the launched game with the
// level's scene running, and what every such level shows once its clock has run out.
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/KeyValueStore.h"
#include "helpers/GameFixture.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "state/Globals.h"

template <class Level>
class ClockAndFillTest : public GameTest {
 protected:
  Level* openLevel() {
    scene = open<Level>(Level::createScene());
    hud = scene ? scene->hud() : nullptr;
    return scene;
  }
  // Frames until the level's end has run; false after `limit` seconds.
  bool runToTheEnd(double limit = 100) {
    const double end = h().now() + limit;
    while (!scene->hasEnded() && h().now() < end) h().step();
    return scene->hasEnded();
  }
  float clock() const { return scene->GetClockHand()->getPercentage(); }

  // Right after the end: with no star the failure popup at once and nothing stored under
  // `starsKey`; with stars the phase burst, the result popup 1.0 s later with that many, kept.
  void expectTheClocksResult(int stars, const std::string& starsKey) {
    auto& store = engine::KeyValueStore::instance();
    EXPECT_EQ(hud->GetStars(), stars);
    if (stars == 0) {
      EXPECT_FALSE(hud->areTasksDone());
      EXPECT_TRUE(hud->hasResult());
      EXPECT_FALSE(isLevlCompleted);
      h().advance(1.5);
      EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 0);
      EXPECT_EQ(store.getInt(starsKey, -1), -1) << "a failure stores nothing";
      return;
    }
    EXPECT_FALSE(hud->hasResult());
    // Won: the last second before the popup cannot fail it.
    EXPECT_TRUE(hud->areTasksDone());
    hud->LevelFailed();
    EXPECT_FALSE(hud->hasResult());
    h().step();
    EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
    h().advance(0.95);
    EXPECT_FALSE(hud->hasResult());
    h().advance(0.1);
    ASSERT_TRUE(hud->hasResult());
    EXPECT_TRUE(isLevlCompleted);
    EXPECT_EQ(NoOfStar, stars);
    EXPECT_EQ(store.getInt(starsKey, -1), stars);
  }

  Level* scene = nullptr;
  HUDProgressLayer* hud = nullptr;
};

// One line of a level's table of thresholds: so many good picks, so many stars (0: failure).
struct ClockStarsCase {
  const char* name;
  int picks;
  int stars;
};
inline std::string clockStarsCaseName(const testing::TestParamInfo<ClockStarsCase>& param) { return param.param.name; }
