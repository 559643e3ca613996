#pragma once
// The end of a fire mission as its tests check it, from the moment its times count from (the
// truck's start, the finale's): no award screen until `awardAt`, then the screen at its z-order
// with the panel hidden; its layers parked at `parkedAt`; the panel back with its item pulsing
// from `pulseAt`, not a frame before.
//
//   ExpectMissionEnd(h(), *scene, scene->missionEnd(), truckAt, {10, 10000, 16, 17});
#include <gtest/gtest.h>

#include "engine/testing/Harness.h"
#include "jobs/fire_missions/Achiment_screen.h"
#include "jobs/fire_missions/MissionEnd.h"
#include "screens/PanelScene.h"
#include "screens/SettingPanel.h"

struct MissionEndTimes {
  double awardAt;
  int z;
  double parkedAt;
  double pulseAt;
  int pulsingTag = SettingPanel::kNextTag;
};

inline void ExpectMissionEnd(engine::testing::Harness& h, PanelScene& scene, const MissionEnd& end, double from,
                             const MissionEndTimes& t) {
  constexpr double kFrame = 1.0 / 60;
  h.advance(from + t.awardAt - kFrame - h.now());
  EXPECT_EQ(end.screen(), nullptr) << "no award yet";
  h.advance(2 * kFrame);
  Achiment_screen* award = end.screen();
  ASSERT_NE(award, nullptr);
  EXPECT_EQ(award->getLocalZOrder(), t.z);
  EXPECT_FALSE(scene.panel()->isVisible()) << "the panel is hidden during the award";

  engine::Node* item = scene.panelItem(t.pulsingTag);
  const double first = t.parkedAt < t.pulseAt ? t.parkedAt : t.pulseAt;
  h.advance(from + first - kFrame - h.now());
  EXPECT_NE(award->popupLayer->getPosition(), engine::Vec2(MissionEnd::kParkedAt, MissionEnd::kParkedAt));
  EXPECT_FALSE(engine::testing::runsRepeatingAction(item));
  h.advance(from + t.parkedAt + kFrame - h.now());
  EXPECT_EQ(award->popupLayer->getPosition(), engine::Vec2(MissionEnd::kParkedAt, MissionEnd::kParkedAt));
  EXPECT_EQ(award->boardLayer->getPosition(), engine::Vec2(MissionEnd::kParkedAt, MissionEnd::kParkedAt));
  if (t.pulseAt > t.parkedAt + kFrame) {
    h.advance(from + t.pulseAt - kFrame - h.now());
    EXPECT_FALSE(engine::testing::runsRepeatingAction(item));
  }
  h.advance(from + t.pulseAt + kFrame - h.now());
  EXPECT_TRUE(scene.panel()->isVisible());
  EXPECT_TRUE(engine::testing::runsRepeatingAction(item));
}
