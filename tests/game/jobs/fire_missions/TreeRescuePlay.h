#pragma once
// Level 16's street played with a finger up to the scene's own task, for the tests of its scenes:
// the ladder taken in the street and leant against the tree, swiped up, and the climb waited out.
// Points are in the scene layer's space (LayerFinger carries them to the screen).
//
//   TreeRescuePlay play(h(), scene, builtAt);
//   const double top = play.toTheTop();  // the step call-back at the top has run
#include <gtest/gtest.h>

#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_missions/TreeRescueScene.h"

class TreeRescuePlay {
 public:
  static constexpr double kLadderReady = 30.7;  // slid in and pulsing, the hand blinking
  static constexpr double kClimb = 13.2;  // from the raise to the step call-back
  // A touch on the ladder leaning at the tree (its box is x 40 to 160, y 540 to 1180).
  static constexpr engine::Vec2 kOnLeaningLadder = {100, 600};
  static constexpr engine::Vec2 kByTheTree = {100, 700};  // the ladder taken there meets the marker

  TreeRescuePlay(engine::testing::Harness& h, TreeRescueScene* scene, double builtAt)
      : h_(h), scene_(scene), builtAt_(builtAt) {}

  LayerFinger finger() const { return LayerFinger(h_, scene_); }
  void runTo(double t) { h_.advance(builtAt_ + t - h_.now()); }
  int step() const { return scene_->state().rescueState; }

  // The ladder taken in the street and moved to `at`; the finger stays down.
  void dragLadderTo(engine::Vec2 at) {
    finger().down(TreeRescueScene::kLadderInStreet);
    finger().move(at);
  }
  // From the opening to the ladder leaning against the tree, the finger lifted.
  void leanLadder() {
    runTo(kLadderReady);
    dragLadderTo(kByTheTree);
    finger().up(kByTheTree);
    EXPECT_EQ(step(), TreeRescueScene::kLadderLeaning);
  }
  // The ladder leant and swiped up; returns the time of the raise.
  double raiseLadder() {
    leanLadder();
    const engine::Vec2 up = kOnLeaningLadder + engine::Vec2(0, 150);
    finger().down(kOnLeaningLadder);
    finger().move(up);
    EXPECT_EQ(step(), TreeRescueScene::kRaised);
    const double raisedAt = h_.now();
    finger().up(up);
    return raisedAt;
  }
  // Raised and climbed: the time of the step call-back at the top (it has run a frame ago).
  double toTheTop() {
    const double top = raiseLadder() + kClimb;
    h_.advance(top + 2.0 / 60 - h_.now());
    return top;
  }

 private:
  engine::testing::Harness& h_;
  TreeRescueScene* scene_;
  double builtAt_;
};
