#pragma once
// A node that shows part of a sprite's picture by a percentage: a bar growing from a midpoint, or
// a pie sweeping clockwise from twelve o'clock (counter-clockwise when reversed).
//
// The percentage is a 32-bit float, clamped to 0..100 whenever it is set, so scenes that add and
// subtract points read back exactly what a float holds.
#include "engine/nodes/Sprite.h"
#include "engine/scene/Action.h"

namespace engine {

class ProgressTimer : public Node {
 public:
  enum class Type { Radial, Bar };

  // Null when `sprite` is null.
  static ProgressTimer* create(Sprite* sprite) { return createObject<ProgressTimer>(sprite); }
  bool init(Sprite* sprite);

  std::string className() const override { return "ProgressTimer"; }
  std::string imageName() const override { return sprite_ ? sprite_->imageName() : std::string(); }

  void setType(Type type) { type_ = type; }
  Type getType() const { return type_; }
  void setPercentage(float percentage);
  float getPercentage() const { return percentage_; }
  // Radial: the pie's centre. Bar: the point the bar grows from (both in 0..1 of the picture).
  void setMidpoint(const Vec2& midpoint);
  const Vec2& getMidpoint() const { return midpoint_; }
  // Bar: how much each axis follows the percentage (1 = fully, 0 = always whole).
  void setBarChangeRate(const Vec2& rate);
  const Vec2& getBarChangeRate() const { return barChangeRate_; }
  void setReverseDirection(bool reverse) { reverse_ = reverse; }
  bool isReverseDirection() const { return reverse_; }

  Sprite* getSprite() const { return sprite_.get(); }
  // The content size follows the new sprite.
  void setSprite(Sprite* sprite);

  // The part of the picture shown by a bar, in 0..1 of the content rectangle (y up).
  Rect barRect() const;

  void draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) override;

 private:
  void drawBar(Canvas& canvas, const AffineTransform& toWorld, float alpha);
  void drawRadial(Canvas& canvas, const AffineTransform& toWorld, float alpha);

  SpritePtr sprite_;
  Type type_ = Type::Radial;
  float percentage_ = 0;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 barChangeRate_{1, 1};
  bool reverse_ = false;
};

// Takes a progress timer from its percentage at the start to `percent`.
class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(float duration, float percent) { return createObject<ProgressTo>(duration, percent); }
  bool init(float duration, float percent);
  void start(Node* target) override;
  void update(float t) override;
  ProgressTo* clone() const override { return create(getDuration(), to_); }

 private:
  float to_ = 0;
  float from_ = 0;
};

// Takes a progress timer from `fromPercent` to `toPercent`.
class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float duration, float fromPercent, float toPercent) {
    return createObject<ProgressFromTo>(duration, fromPercent, toPercent);
  }
  bool init(float duration, float fromPercent, float toPercent);
  void update(float t) override;
  ProgressFromTo* clone() const override { return create(getDuration(), from_, to_); }
  ProgressFromTo* reverse() const override { return create(getDuration(), to_, from_); }

 private:
  float from_ = 0;
  float to_ = 0;
};

}  // namespace engine
