#pragma once
// The layer that shows the player what to do next: a hand that drags from a tool to its target
// or blinks on a spot, a hand that taps, a ring that pulses around a spot and an arrow that bobs
// toward a spot or pulses above it. Every hint is a set of actions on one of the four sprites,
// started by its call and replaced by the next call on that sprite or by a hide; the sprites are
// independent, so a ring and an arrow can show at once. Positions are in the layer's own space.
#include "engine/core/Types.h"
#include "engine/scene/Scene.h"

namespace engine {
class Sprite;
}  // namespace engine

class HintAnimation : public engine::Layer {
 public:
  static HintAnimation* create();
  bool init() override;
  ~HintAnimation() override;
  std::string className() const override { return "HintAnimation"; }

  // Repeat counts are unsigned: -1 repeats practically forever.
  void OneWayHintAnimation(float delay, float x1, float y1, float x2, float y2, int repeat, int seconds);
  // Direction 0..7 picks the bob (see the table in the .cpp); any other stands still.
  void ShowArrowHint(engine::Vec2 position, float rotation, float delay, int direction);
  void HideArrowHint();
  // The position is the tap hand's top-left corner.
  void ShowTapHintHand(engine::Vec2 position, float rotation, float delay);
  // The position is the arrow's top centre.
  void ShowTapHintArrow(engine::Vec2 position, float rotation, float delay);
  void BlinkHint(engine::Vec2 position, int count);
  // The hand waits at scale 0 through the delay.
  void BlinkHint(engine::Vec2 position, float delay, int count);
  void RoundHint(engine::Vec2 position, float delay);
  void HideRoundHint();
  void HideHint();

  // The sprites, for scenes that turn or move them themselves.
  engine::Sprite* getHand() const { return hand_; }
  engine::Sprite* getRing() const { return ring_; }
  engine::Sprite* getTapHand() const { return tapHand_; }
  engine::Sprite* getArrow() const { return arrow_; }

  // Degrees given to the hand and the ring by their hints; a scene may set it before a hint.
  int HandRotation = 0;

 private:
  void readyHand();
  // Children of the layer, which keeps them alive.
  engine::Sprite* hand_ = nullptr;
  engine::Sprite* ring_ = nullptr;
  engine::Sprite* tapHand_ = nullptr;
  engine::Sprite* arrow_ = nullptr;
};
