#pragma once
// The truck wash opened by its class name, with a finger on its layer (squashed for the tall
// phone, so the finger works in the layer's own points) and the stage's places.
#include <gtest/gtest.h>

#include "engine/core/Types.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_workshop/ph3_wash_view.h"

class WashTest : public GameTest {
 protected:
  using W = ph3_wash_view;
  using Stage = ph3_wash_view::Stage;

  bool launchesGame() override { return false; }
  void SetUp() override {
    GameTest::SetUp();
    setLaunchValues();
  }

  W* openWash() {
    wash = open<W>(createSceneNamed("ph3_wash_view"));
    return wash;
  }
  LayerFinger finger() { return LayerFinger(h(), wash); }
  void tap(engine::Vec2 p) { finger().tap(p); }
  // Seconds since the scene was built.
  double sinceBuilt() const { return harness->now() - builtAt; }
  void advanceTo(double sceneSeconds) { h().advance(sceneSeconds - sinceBuilt()); }

  const W::State& state() const { return wash->state(); }
  const W::Parts& parts() const { return wash->parts(); }
  const W::Spots& spots() const { return wash->spots(); }

  // The stage a finger can reach, in the layer's points: the whole window, seen through the
  // layer's squash.
  engine::Rect reachable() const {
    const engine::Vec2 low = wash->convertToNodeSpace({0, 0});
    const engine::Vec2 high = wash->convertToNodeSpace({768, 1024});
    return {low.x, low.y, high.x - low.x, high.y - low.y};
  }

  W* wash = nullptr;
};
