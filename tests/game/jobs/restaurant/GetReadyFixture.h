#pragma once
// The fixture of level 6's tests: the scene built and its panel slid in, a finger on the scene's
// own points (the layer is squashed for the tall phone), tools picked from their icons.
#include <string>

#include "engine/skeleton/SkeletonNode.h"
#include "helpers/GameFixture.h"
#include "jobs/restaurant/Phase1_GetReady.h"

inline constexpr engine::Vec2 kAwayFromHer = {250, 600};
inline constexpr engine::Vec2 kGlassSlot = {62, 417};

class GetReadyTest : public GameTest {
 protected:
  // The scene built and its panel slid in.
  Phase1_GetReady* openScene(double settle = 1.0) {
    scene = open<Phase1_GetReady>(Phase1_GetReady::createScene());
    if (scene && settle > 0) h().advance(settle);
    return scene;
  }
  LayerFinger finger() { return {h(), scene}; }
  // The animation the girl plays on her track.
  std::string playing() const {
    const engine::TrackEntry* entry = scene->girl()->getCurrent(1);
    return entry ? entry->getAnimationName() : std::string();
  }
  engine::Vec2 iconAt(int tool) const { return scene->toolIcon(tool)->getPosition(); }
  // Picks a tool up from its icon (the finger stays down).
  void pick(int tool) { finger().down(iconAt(tool)); }
  // `n` moves to and fro between `p` and a point one unit beside it (a move goes somewhere).
  void rubAt(engine::Vec2 p, int n) {
    for (int i = 0; i < n; ++i) finger().move(p + engine::Vec2(static_cast<float>(++moves_ % 2), 0));
  }
  // The towel's touch point that puts its lower edge 10 below `spot` (it hangs above the finger).
  static engine::Vec2 towelUnder(engine::Vec2 spot) { return spot - engine::Vec2(0, 10); }
  // The finger lifted and the 1.0 s pause over.
  void letGo(engine::Vec2 at) {
    finger().up(at);
    h().advance(1.05);
  }
  // The centre of a node's box, in the scene layer's space (where the finger works).
  engine::Vec2 centreOf(const engine::Node* node) const {
    const engine::Vec2 c = node->getBoundingBox().center();
    return scene->convertToNodeSpace(node->getParent()->convertToWorldSpace(c));
  }
  void tapOn(const engine::Node* node) { finger().tap(centreOf(node)); }

  Phase1_GetReady* scene = nullptr;

 private:
  int moves_ = 0;
};
