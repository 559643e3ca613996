#pragma once
// The engine's actions. Property changes are thin wrappers over one generic tween
// (PropertyTween): an absolute tween goes from the value at its start to the target value; a
// relative one applies the change since its previous step, so two running at once add up.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/scene/Action.h"

namespace engine {

class Node;

// ---- generic property tween ------------------------------------------------------------------
// Prop: struct { using Value = ...; static Value get(Node*); static void set(Node*, Value); }
// Value needs +, - and * float.
template <class Prop, bool Relative>
class PropertyTween : public ActionInterval {
 public:
  using Value = typename Prop::Value;
  bool init(float duration, Value value) {
    setDuration(duration);
    value_ = value;
    return true;
  }
  void start(Node* target) override {
    ActionInterval::start(target);
    from_ = last_ = Prop::get(target);
  }
  void update(float t) override {
    if (!target_) return;
    if constexpr (Relative) {
      // Sets base + change: alone it lands exactly, and a colour keeps the fractions an 8-bit
      // store would drop step by step. Whatever else changed the property since the previous
      // step (another tween, the game) moves the base, so changes add up.
      Value now = Prop::get(target_);
      if (!(now == last_)) from_ = from_ + (now - last_);
      Prop::set(target_, from_ + value_ * t);
      last_ = Prop::get(target_);
    } else {
      Prop::set(target_, t >= 1.0f && t <= 1.0f ? value_ : from_ + (value_ - from_) * t);
    }
  }

 protected:
  Value value_{};
  Value from_{};  // the start value; for a relative tween the base, moved by outside changes
  Value last_{};  // what the property read right after this tween's previous step
};

namespace props {
struct Position {
  using Value = Vec2;
  static Vec2 get(Node* n);
  static void set(Node* n, Vec2 v);
};
struct Scale {
  using Value = Vec2;
  static Vec2 get(Node* n);
  static void set(Node* n, Vec2 v);
};
struct Rotation {
  using Value = float;
  static float get(Node* n);
  static void set(Node* n, float v);
};
// Opacity is set in whole steps with the fraction dropped, so a fade reaches its end value only at
// its end: a fade from 254 to 255 (the scenes' "ready again" latch) shows 255 only when it is over.
struct Opacity {
  using Value = float;
  static float get(Node* n);
  static void set(Node* n, float v);
};
struct Tint {
  struct Value {
    float r = 0, g = 0, b = 0;
    Value operator+(Value o) const { return {r + o.r, g + o.g, b + o.b}; }
    Value operator-(Value o) const { return {r - o.r, g - o.g, b - o.b}; }
    Value operator*(float s) const { return {r * s, g * s, b * s}; }
    bool operator==(const Value&) const = default;
  };
  static Value get(Node* n);
  static void set(Node* n, Value v);
};
}  // namespace props

#define ENGINE_TWEEN_CLASS(Name, Prop, Relative, ValueType)                    \
  class Name : public PropertyTween<props::Prop, Relative> {                   \
   public:                                                                     \
    static Name* create(float duration, ValueType value) {                     \
      return createObject<Name>(duration, typename props::Prop::Value(value)); \
    }                                                                          \
    Name* clone() const override { return create(getDuration(), value_); }     \
    FiniteTimeAction* reverse() const override;                                \
  };

ENGINE_TWEEN_CLASS(MoveTo, Position, false, Vec2)
ENGINE_TWEEN_CLASS(MoveBy, Position, true, Vec2)
ENGINE_TWEEN_CLASS(RotateTo, Rotation, false, float)
ENGINE_TWEEN_CLASS(RotateBy, Rotation, true, float)
#undef ENGINE_TWEEN_CLASS

class ScaleTo : public PropertyTween<props::Scale, false> {
 public:
  static ScaleTo* create(float duration, float s) { return createObject<ScaleTo>(duration, Vec2(s, s)); }
  static ScaleTo* create(float duration, float sx, float sy) { return createObject<ScaleTo>(duration, Vec2(sx, sy)); }
  ScaleTo* clone() const override { return create(getDuration(), value_.x, value_.y); }
};

// Multiplies the scale: the factor reached at t is applied relative to the previous step.
class ScaleBy : public ActionInterval {
 public:
  static ScaleBy* create(float duration, float s) { return createObject<ScaleBy>(duration, s, s); }
  static ScaleBy* create(float duration, float sx, float sy) { return createObject<ScaleBy>(duration, sx, sy); }
  bool init(float duration, float sx, float sy);
  void start(Node* target) override;
  void update(float t) override;
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;

 private:
  float sx_ = 1, sy_ = 1, lastX_ = 1, lastY_ = 1;  // factors: total, and reached at the previous step
  float fromX_ = 1, fromY_ = 1, setX_ = 1, setY_ = 1;  // base scale, and as left by the previous step
};

class FadeTo : public PropertyTween<props::Opacity, false> {
 public:
  static FadeTo* create(float duration, uint8_t opacity) { return createObject<FadeTo>(duration, float(opacity)); }
  FadeTo* clone() const override { return create(getDuration(), static_cast<uint8_t>(value_)); }
};
class FadeIn : public PropertyTween<props::Opacity, false> {
 public:
  static FadeIn* create(float duration) { return createObject<FadeIn>(duration, 255.0f); }
  FadeIn* clone() const override { return create(getDuration()); }
  FiniteTimeAction* reverse() const override;
};
class FadeOut : public PropertyTween<props::Opacity, false> {
 public:
  static FadeOut* create(float duration) { return createObject<FadeOut>(duration, 0.0f); }
  FadeOut* clone() const override { return create(getDuration()); }
  FiniteTimeAction* reverse() const override;
};
class TintTo : public PropertyTween<props::Tint, false> {
 public:
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return createObject<TintTo>(duration, props::Tint::Value{float(r), float(g), float(b)});
  }
  TintTo* clone() const override;
};
class TintBy : public PropertyTween<props::Tint, true> {
 public:
  static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return createObject<TintBy>(duration, props::Tint::Value{float(dr), float(dg), float(db)});
  }
  TintBy* clone() const override;
  TintBy* reverse() const override;
};

// Jumps: a parabolic hop added on top of a straight move (relative, so jumps add up).
class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps) {
    return createObject<JumpBy>(duration, delta, height, jumps);
  }
  bool init(float duration, const Vec2& delta, float height, int jumps);
  void start(Node* target) override;
  void update(float t) override;
  JumpBy* clone() const override;
  JumpBy* reverse() const override;

 protected:
  Vec2 delta_;
  float height_ = 0;
  int jumps_ = 1;
  Vec2 from_, last_;  // base position (moved by outside changes), and as left by the previous step
};
class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps) {
    return createObject<JumpTo>(duration, position, height, jumps);
  }
  bool init(float duration, const Vec2& position, float height, int jumps);
  void start(Node* target) override;
  JumpTo* clone() const override;
  JumpTo* reverse() const override { return nullptr; }

 private:
  Vec2 endPosition_;
};

// Toggles visibility `blinks` times over the duration; restores the visibility it found at stop.
class Blink : public ActionInterval {
 public:
  static Blink* create(float duration, int blinks) { return createObject<Blink>(duration, blinks); }
  bool init(float duration, int blinks);
  void start(Node* target) override;
  void stop() override;
  void update(float t) override;
  Blink* clone() const override { return create(getDuration(), blinks_); }

 private:
  int blinks_ = 1;
  bool originalVisible_ = true;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration) {
    return createObjectWith<DelayTime>(&ActionInterval::initWithDuration, duration);
  }
  DelayTime* clone() const override { return create(getDuration()); }
  DelayTime* reverse() const override { return create(getDuration()); }
};

// ---- instants --------------------------------------------------------------------------------
class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& p) { return createObject<Place>(p); }
  bool init(const Vec2& p) {
    position_ = p;
    return true;
  }
  void update(float t) override;
  Place* clone() const override { return create(position_); }

 private:
  Vec2 position_;
};
class Show : public ActionInstant {
 public:
  static Show* create() { return createObject<Show>(); }
  bool init() { return true; }
  void update(float t) override;
  Show* clone() const override { return create(); }
  FiniteTimeAction* reverse() const override;
};
class Hide : public ActionInstant {
 public:
  static Hide* create() { return createObject<Hide>(); }
  bool init() { return true; }
  void update(float t) override;
  Hide* clone() const override { return create(); }
  FiniteTimeAction* reverse() const override;
};
class ToggleVisibility : public ActionInstant {
 public:
  static ToggleVisibility* create() { return createObject<ToggleVisibility>(); }
  bool init() { return true; }
  void update(float t) override;
  ToggleVisibility* clone() const override { return create(); }
};
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true) { return createObject<RemoveSelf>(cleanup); }
  bool init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
  }
  void update(float t) override;
  RemoveSelf* clone() const override { return create(cleanup_); }

 private:
  bool cleanup_ = true;
};
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn) { return createObject<CallFunc>(std::move(fn)); }
  bool init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
  }
  void update(float t) override;
  CallFunc* clone() const override { return create(fn_); }

 private:
  std::function<void()> fn_;
};
// A call-back that receives the target node.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> fn) { return createObject<CallFuncN>(std::move(fn)); }
  bool init(std::function<void(Node*)> fn) {
    fn_ = std::move(fn);
    return true;
  }
  void update(float t) override;
  CallFuncN* clone() const override { return create(fn_); }

 private:
  std::function<void(Node*)> fn_;
};

// ---- containers ------------------------------------------------------------------------------
// The children of a sequence or spawn: retained, each idle, running or finished within one run.
class ActionGroup : public ActionInterval {
 public:
  void start(Node* target) override;
  // Stops only the children that have started and not finished.
  void stop() override;
  bool isRepeating() const override;

 protected:
  enum ChildState : uint8_t { kIdle = 0, kRunning = 1, kFinished = 2 };
  // Holds the non-null entries, in order.
  void adopt(const std::vector<FiniteTimeAction*>& actions);
  // A clone of every child, in order, appended to `copies`; false when one cannot be cloned.
  bool cloneChildren(std::vector<FiniteTimeAction*>& copies) const;
  std::vector<RefPtr<FiniteTimeAction>> actions_;
  std::vector<uint8_t> state_;
};

// Children run one after another; time left over when one ends is carried into the next, and
// zero-duration children after a finished one run in the same step. Null entries are skipped.
class Sequence : public ActionGroup {
 public:
  template <class... A>
  static Sequence* create(FiniteTimeAction* first, A*... rest) {
    return createWithVector({first, static_cast<FiniteTimeAction*>(rest)...});
  }
  static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
  bool init(const std::vector<FiniteTimeAction*>& actions);
  void updateTo(double t) override;
  Sequence* clone() const override;
  Sequence* reverse() const override;

 private:
  std::vector<int64_t> starts_;  // start of each child, in microseconds
};

// Children run at the same time; each is stopped when it finishes while the others go on.
class Spawn : public ActionGroup {
 public:
  template <class... A>
  static Spawn* create(FiniteTimeAction* first, A*... rest) {
    return createWithVector({first, static_cast<FiniteTimeAction*>(rest)...});
  }
  static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
  bool init(const std::vector<FiniteTimeAction*>& actions);
  void updateTo(double t) override;
  Spawn* clone() const override;
  Spawn* reverse() const override;
};

// The cycles of a repeat (Repeat and RepeatForever): the inner action started and stopped once
// per cycle. A cycle's calls may stop the whole repeat (a call-back, a stop that stops the
// node's actions): `next` then returns false and the owner goes no further in this step.
class RepeatCycles {
 public:
  explicit RepeatCycles(FiniteTimeAction* inner) : inner_(inner) {}
  FiniteTimeAction* inner() const { return inner_.get(); }
  uint64_t cycle() const { return cycle_; }
  bool isInnerRunning() const { return innerRunning_; }
  // Cycle 0 starts.
  void begin(Node* target);
  // The cycle in progress (if any) is stopped.
  void end();
  // Brings the cycle in progress to its end, stops it and starts the next; false once `owner`
  // was stopped meanwhile.
  bool next(const Action& owner);
  // The cycle in progress at local time t.
  void place(double t) { inner_->updateTo(t); }

 private:
  RefPtr<FiniteTimeAction> inner_;
  Node* target_ = nullptr;
  uint64_t cycle_ = 0;
  bool innerRunning_ = false;  // between the inner action's start and its stop
};

// Runs the inner action `times` times (up to 4294967295), starting and stopping it once per cycle.
// The largest count is "forever": of an action that takes no time it runs one cycle per step, as
// RepeatForever does; a smaller count of such an action runs all its cycles in its first step.
class Repeat : public ActionInterval {
 public:
  static constexpr unsigned kForever = 4294967295u;
  static Repeat* create(FiniteTimeAction* inner, unsigned times) { return createObject<Repeat>(inner, times); }
  bool init(FiniteTimeAction* inner, unsigned times);
  void start(Node* target) override;
  void stop() override;
  void updateTo(double t) override;
  bool isRepeating() const override { return true; }
  Repeat* clone() const override;
  Repeat* reverse() const override;
  FiniteTimeAction* getInnerAction() const { return cycles_ ? cycles_->inner() : nullptr; }

 private:
  std::optional<RepeatCycles> cycles_;
  unsigned times_ = 1;
  bool spent_ = false;  // an instant's cycles all ran
};

class RepeatForever : public Action {
 public:
  static RepeatForever* create(ActionInterval* inner) { return createObject<RepeatForever>(inner); }
  bool init(ActionInterval* inner);
  void start(Node* target) override;
  void stop() override;
  void step(int64_t dtMicros) override;
  bool isDone() const override { return false; }
  bool isRepeating() const override { return true; }
  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  ActionInterval* getInnerAction() const { return inner_; }

 private:
  ActionInterval* inner_ = nullptr;  // held by cycles_
  std::optional<RepeatCycles> cycles_;
  int64_t cycleElapsed_ = 0;
};

}  // namespace engine

// Scenes ease these actions: one include gives them the whole action vocabulary.
#include "engine/actions/Ease.h"
