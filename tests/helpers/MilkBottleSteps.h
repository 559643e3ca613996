#pragma once
// The milk bottle made the way a child makes it, for the tests of the bottle and of the hubs it
// serves: a finger on the milk layer's own points (its squash, or its hub's, applied).
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"

namespace milk_steps {

inline constexpr engine::Vec2 kScoopRest = {550, 750};
inline constexpr engine::Vec2 kBox = {225, 785};
inline constexpr engine::Vec2 kBottleMouth = {385, 640};  // under the tap arrow over the bottle
inline constexpr engine::Vec2 kBottle = {385, 520};

// One scoop: picked up, filled at the box, poured into the bottle.
inline void scoopIntoBottle(LayerFinger finger) {
  finger.down(kScoopRest);
  finger.move(kBox);
  finger.move(kBottleMouth);
  finger.up(kBottleMouth);
}

// Both scoops poured; then the scoop is home and the jug in, waiting for the tilt.
inline void pourBothScoops(engine::testing::Harness& h, LayerFinger finger) {
  scoopIntoBottle(finger);
  h.advance(2.6);
  scoopIntoBottle(finger);
  h.advance(3.6);
}

// One reading far enough to the left pours at once; 2.2 s later the jug has gone.
inline void tiltToPour(engine::testing::Harness& h) {
  h.tilt(-0.6, 0, 0);
  h.step();
  h.tilt(0, 0, 0);
  h.advance(2.2);
}

// The whole bottle: both scoops, the water, the shake and the end of the layer.
inline void makeBottle(engine::testing::Harness& h, LayerFinger finger) {
  pourBothScoops(h, finger);
  tiltToPour(h);
  finger.tap(kBottle);
  h.advance(4.42 + 3.8 + 0.1);
}

}  // namespace milk_steps
