/*
 * Runs changes on a node over time and combines them into larger actions. Simple actions turn a
 * normalized time into a property value; containers turn their own time into a microsecond
 * position and pass each child its local time. A run goes start, then updates, then stop, and
 * containers keep that order for their children through per-child states or a cycle counter.
 * Relative tweens remember what they last left on the node, so a change made by others shifts
 * their base instead of being overwritten. Children can stop their container from inside a call,
 * so containers check again after calling out.
 */
#include "engine/actions/Actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/Node.h"

namespace engine {
namespace {

// Copies and reverses keep the exact duration (a float round trip could move it by a microsecond).
template <class T>
T* withDurationOf(T* action, const FiniteTimeAction& source) {
  // A null action is handed on unchanged, so callers can return the result of create directly. The
  // zero duration they pass to create is only a placeholder that this line replaces.
  if (action) action->setDurationMicros(source.getDurationMicros());
  return action;
}

// Rounds to the nearest step and clamps to 0..255, so 127.5 becomes 128. The range checks come
// before the cast, which would be undefined for a float outside the byte range.
uint8_t toByte(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 255) return 255;
  return static_cast<uint8_t>(std::lround(v));
}

// The whole steps below the value (an 8-bit store keeps no fraction).
uint8_t toWholeByte(float v) {
  // Written as a negated comparison because every comparison with NaN is false, so NaN ends up
  // here and not in the cast.
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

// Not clamped: a position before the start gives a value below 0, one past the end a value above
// 1. The duration must not be zero, so callers deal with instant children before they get here.
double localTime(int64_t pos, int64_t duration) { return static_cast<double>(pos) / static_cast<double>(duration); }

}  // namespace

// ---- properties --------------------------------------------------------------------------------
namespace props {
Vec2 Position::get(Node* n) { return n->getPosition(); }
void Position::set(Node* n, Vec2 v) { n->setPosition(v); }
Vec2 Scale::get(Node* n) { return {n->getScaleX(), n->getScaleY()}; }
void Scale::set(Node* n, Vec2 v) {
  n->setScaleX(v.x);
  n->setScaleY(v.y);
}
float Rotation::get(Node* n) { return n->getRotation(); }
void Rotation::set(Node* n, float v) { n->setRotation(v); }
float Opacity::get(Node* n) { return n->getOpacity(); }
// Cuts the fraction where Tint rounds: 254.9 is stored as 254 here, while a colour channel of
// 254.9 becomes 255.
void Opacity::set(Node* n, float v) { n->setOpacity(toWholeByte(v)); }
Tint::Value Tint::get(Node* n) {
  const Color3B& c = n->getColor();
  return {float(c.r), float(c.g), float(c.b)};
}
void Tint::set(Node* n, Value v) { n->setColor(Color3B{toByte(v.r), toByte(v.g), toByte(v.b)}); }
}  // namespace props

// ---- tweens ------------------------------------------------------------------------------------
FiniteTimeAction* MoveTo::reverse() const { return nullptr; }
FiniteTimeAction* MoveBy::reverse() const { return withDurationOf(create(0, -value_), *this); }
FiniteTimeAction* RotateTo::reverse() const { return nullptr; }
FiniteTimeAction* RotateBy::reverse() const { return withDurationOf(create(0, -value_), *this); }
// The reverse fades to 0, not to the opacity the fade-in began with: after a fade-in from 100, it
// still ends at 0.
FiniteTimeAction* FadeIn::reverse() const { return withDurationOf(FadeOut::create(0), *this); }
FiniteTimeAction* FadeOut::reverse() const { return withDurationOf(FadeIn::create(0), *this); }

TintTo* TintTo::clone() const {
  return withDurationOf(create(0, toByte(value_.r), toByte(value_.g), toByte(value_.b)), *this);
}
TintBy* TintBy::clone() const {
  return withDurationOf(create(0, int16_t(value_.r), int16_t(value_.g), int16_t(value_.b)), *this);
}
TintBy* TintBy::reverse() const {
  return withDurationOf(create(0, int16_t(-value_.r), int16_t(-value_.g), int16_t(-value_.b)), *this);
}

bool ScaleBy::init(float duration, float sx, float sy) {
  setDuration(duration);
  sx_ = sx;
  sy_ = sy;
  return true;
}

// The factor starts at 1 and the base at the current scale, so every run multiplies what it finds
// on the node.
void ScaleBy::start(Node* target) {
  ActionInterval::start(target);
  lastX_ = lastY_ = 1;
  fromX_ = setX_ = target->getScaleX();
  fromY_ = setY_ = target->getScaleY();
}

// One axis of a scale-by step: the base times the factor reached (exact at the end when alone);
// a change made meanwhile by anything else scales the base, so factors multiply.
static float scaleStep(float now, float set, float& from, float last, float factor) {
  // The scale differs from what the previous step left, so something else changed it. With base 2
  // and factor 1.5 the step left 3; if it now reads 6, the base becomes 2 * 6 / 3 = 4, and a
  // factor of 2 then gives 8.
  if (now != set) {
    if (set != 0) {
      from = static_cast<float>(static_cast<double>(from) * now / set);
    } else {
      // A scale left at 0 gives no ratio to work with, so the base is worked back from the new
      // scale and the last factor. If that factor was 0 too, the new scale itself becomes the
      // base.
      from = last != 0 ? now / last : now;
    }
  }
  return from * factor;
}

void ScaleBy::update(float t) {
  if (!target_) return;
  const bool end = t >= 1.0f && t <= 1.0f;
  // The factor moves in a straight line from 1: a total of 3 gives 2 at half time. At exactly 1
  // the total is used as given, free of float error, while an eased time outside 0..1 goes past
  // the ends.
  const float fx = end ? sx_ : 1 + (sx_ - 1) * t;
  const float fy = end ? sy_ : 1 + (sy_ - 1) * t;
  target_->setScaleX(scaleStep(target_->getScaleX(), setX_, fromX_, lastX_, fx));
  target_->setScaleY(scaleStep(target_->getScaleY(), setY_, fromY_, lastY_, fy));
  lastX_ = fx;
  lastY_ = fy;
  // Read back from the node instead of reusing the computed value, so that a difference in the
  // next step can only come from an outside change.
  setX_ = target_->getScaleX();
  setY_ = target_->getScaleY();
}

ScaleBy* ScaleBy::clone() const { return withDurationOf(create(0, sx_, sy_), *this); }

ScaleBy* ScaleBy::reverse() const {
  // Scaling to zero cannot be undone.
  if (sx_ == 0 || sy_ == 0) return nullptr;
  // Reciprocal factors undo the scaling: 2 is reversed by 0.5.
  return withDurationOf(create(0, 1 / sx_, 1 / sy_), *this);
}

// ---- jumps -------------------------------------------------------------------------------------
bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
  setDuration(duration);
  delta_ = delta;
  height_ = height;
  // A negative count becomes 0, which makes the hop vanish and leaves a straight move.
  jumps_ = std::max(jumps, 0);
  return true;
}

void JumpBy::start(Node* target) {
  ActionInterval::start(target);
  from_ = last_ = target->getPosition();
}

void JumpBy::update(float t) {
  if (!target_) return;
  Vec2 offset = delta_;
  if (!(t >= 1.0f && t <= 1.0f)) {
    // The fraction is the progress within the current hop, and 4 * frac * (1 - frac) is a parabola
    // that is 0 at both ends and 1 in the middle. With 2 jumps, t = 0.25 gives a fraction of 0.5:
    // full height on top of a quarter of the delta.
    const double frac = std::fmod(static_cast<double>(t) * jumps_, 1.0);
    offset = delta_ * t + Vec2(0, static_cast<float>(height_ * 4 * frac * (1 - frac)));
  }
  const Vec2 now = target_->getPosition();
  // An outside move shifts the base by the same amount: left at x = 10 and found at 15, the base
  // moves by 5 and the jump goes on from there.
  if (now != last_) from_ += now - last_;
  target_->setPosition(from_ + offset);
  last_ = target_->getPosition();
}

JumpBy* JumpBy::clone() const { return withDurationOf(create(0, delta_, height_, jumps_), *this); }
// Only the move is negated. The height keeps its sign, so the way back hops in the same direction.
JumpBy* JumpBy::reverse() const { return withDurationOf(create(0, -delta_, height_, jumps_), *this); }

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
  endPosition_ = position;
  // The delta stays zero for now, because it depends on where the node is when the action starts.
  return JumpBy::init(duration, Vec2(), height, jumps);
}

void JumpTo::start(Node* target) {
  JumpBy::start(target);
  // Worked out anew at each start. When repeated, later cycles begin at the end position, so their
  // delta is zero and the node hops in place.
  delta_ = endPosition_ - target->getPosition();
}

JumpTo* JumpTo::clone() const { return withDurationOf(create(0, endPosition_, height_, jumps_), *this); }

// ---- blink -------------------------------------------------------------------------------------
bool Blink::init(float duration, int blinks) {
  setDuration(duration);
  blinks_ = blinks;
  return true;
}

void Blink::start(Node* target) {
  ActionInterval::start(target);
  originalVisible_ = target->isVisible();
}

void Blink::stop() {
  // The blink may leave the node hidden at its last step, so the visibility found at the start is
  // put back. This needs target_ and therefore comes before the base stop.
  if (target_) target_->setVisible(originalVisible_);
  ActionInterval::stop();
}

void Blink::update(float t) {
  if (!target_ || blinks_ <= 0) return;
  const double slice = 1.0 / blinks_;
  const double m = std::fmod(static_cast<double>(t), slice);
  // Each slice is hidden in its first half and shown in its second. With 2 blinks a slice is 0.5:
  // t = 0.1 hides the node, t = 0.3 shows it.
  target_->setVisible(m > slice / 2);
}

// ---- instants ----------------------------------------------------------------------------------
void Place::update(float) {
  if (target_) target_->setPosition(position_);
}
void Show::update(float) {
  if (target_) target_->setVisible(true);
}
FiniteTimeAction* Show::reverse() const { return Hide::create(); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}
FiniteTimeAction* Hide::reverse() const { return Show::create(); }
void ToggleVisibility::update(float) {
  if (target_) target_->setVisible(!target_->isVisible());
}
void RemoveSelf::update(float) {
  if (target_) target_->removeFromParentAndCleanup(cleanup_);
}
void CallFunc::update(float) {
  // Calling an empty std::function throws, so an action made without a function does nothing.
  if (fn_) fn_();
}
void CallFuncN::update(float) {
  if (fn_) fn_(target_);
}

// ---- sequence ----------------------------------------------------------------------------------
Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
  return createObject<Sequence>(actions);
}

// ---- ActionGroup -----------------------------------------------------------------------------

void ActionGroup::adopt(const std::vector<FiniteTimeAction*>& actions) {
  for (FiniteTimeAction* a : actions)
    if (a) actions_.emplace_back(a);
  // Kept the same length as actions_, since both are read with the same index.
  state_.assign(actions_.size(), kIdle);
}

bool ActionGroup::cloneChildren(std::vector<FiniteTimeAction*>& copies) const {
  for (const auto& a : actions_) {
    FiniteTimeAction* c = a->clone();
    // The copies made so far stay in the vector; the callers drop them and return null.
    if (!c) return false;
    copies.push_back(c);
  }
  return true;
}

void ActionGroup::start(Node* target) {
  ActionInterval::start(target);
  // Resets the children but starts none of them. Each starts when updateTo reaches it, so in a
  // sequence an absolute tween reads its start value after the earlier children have done their
  // work. The reset also lets a repeat run the group again.
  std::fill(state_.begin(), state_.end(), kIdle);
}

void ActionGroup::stop() {
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (state_[i] != kRunning) continue;
    // Marked before the call, so that if the child's stop leads back into this method, the child
    // is not stopped twice.
    state_[i] = kFinished;
    actions_[i]->stop();
  }
  ActionInterval::stop();
}

bool ActionGroup::isRepeating() const {
  // Only the running children count: a sequence reports a repeat while that child is in progress,
  // not before or after.
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (state_[i] == kRunning && actions_[i]->isRepeating()) return true;
  return false;
}

// ---- Sequence --------------------------------------------------------------------------------

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
  adopt(actions);
  int64_t total = 0;
  for (const auto& a : actions_) {
    starts_.push_back(total);
    const int64_t d = a->getDurationMicros();
    // Adds with a ceiling, because a repeated child may already have the largest duration.
    // Children of 1 s, 0 s and 2 s get the starts 0, 1000000 and 1000000 and a total of 3000000.
    total = d > std::numeric_limits<int64_t>::max() - total ? std::numeric_limits<int64_t>::max() : total + d;
  }
  setDurationMicros(total);
  return true;
}

// The child whose span holds the time position runs; every child before it is brought to its
// end and stopped first, so leftover time carries over and zero-duration children between run in
// this very step. An eased time may move backwards: finished children are never run again.
void Sequence::updateTo(double t) {
  if (!running_ || actions_.empty()) return;
  RefPtr<Sequence> keep(this);  // a child may stop (and release) the sequence from inside
  const int64_t pos = positionAt(t);
  const std::size_t n = actions_.size();

  // Returns false when the sequence was stopped meanwhile.
  auto finish = [&](std::size_t i) {
    if (state_[i] == kIdle) {
      // Set before start, so that if the child stops the sequence from inside its start,
      // ActionGroup::stop finds it running and stops it.
      state_[i] = kRunning;
      actions_[i]->start(target_);
      if (!running_) return false;
    }
    actions_[i]->updateTo(1.0);
    if (!running_) return false;
    // Set before stop for the opposite reason: a stop of the sequence from inside this call must
    // not stop the child again.
    state_[i] = kFinished;
    actions_[i]->stop();
    return running_;
  };

  // Stays at the last child when the position is at or past the total, since no span then lies
  // beyond it.
  std::size_t cur = n - 1;
  for (std::size_t i = 0; i < n; ++i) {
    // The first child that ends after the position is current. With children of 1 s, 0 s and 2 s,
    // 1500000 skips the first two, which are then finished in order, and gives the third a local
    // time of 0.25.
    if (starts_[i] + actions_[i]->getDurationMicros() > pos) {
      cur = i;
      break;
    }
  }
  for (std::size_t i = 0; i < cur; ++i) {
    if (state_[i] != kFinished && !finish(i)) return;
  }

  FiniteTimeAction* a = actions_[cur].get();
  const int64_t d = a->getDurationMicros();
  if (state_[cur] != kFinished) {
    if (d == 0) {
      // An instant has no span to divide by, so it is finished at once. A position before its
      // start, as an easing below 0 gives, leaves it waiting.
      if (pos >= starts_[cur]) finish(cur);
      return;
    }
    if (state_[cur] == kIdle) {
      state_[cur] = kRunning;
      a->start(target_);
      if (!running_) return;
    }
    // The last child is stopped by stop() in the step the sequence ends.
    a->updateTo(localTime(pos - starts_[cur], d));
    return;
  }
  // Moved back into a finished child: the child still running follows the time.
  for (std::size_t i = cur + 1; i < n; ++i) {
    if (state_[i] == kRunning) {
      // The local time is negative here: a child that starts at 1 s and lasts 1 s gets -0.2 at 0.8
      // s.
      actions_[i]->updateTo(localTime(pos - starts_[i], actions_[i]->getDurationMicros()));
      return;
    }
  }
}

Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> copies;
  return cloneChildren(copies) ? createWithVector(copies) : nullptr;
}

Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> reversed;
  // Both the order and each child are reversed, so A then B becomes B reversed, then A reversed.
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
    FiniteTimeAction* r = (*it)->reverse();
    if (!r) return nullptr;
    reversed.push_back(r);
  }
  return createWithVector(reversed);
}

// ---- spawn -------------------------------------------------------------------------------------
Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) { return createObject<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
  adopt(actions);
  int64_t longest = 0;
  for (const auto& a : actions_) longest = std::max(longest, a->getDurationMicros());
  setDurationMicros(longest);
  return true;
}

// A child shorter than the spawn is brought to its end and stopped in the step it finishes; the
// longest ones follow the (possibly eased, unclamped) time and are stopped with the spawn.
void Spawn::updateTo(double t) {
  if (!running_) return;
  RefPtr<Spawn> keep(this);
  const int64_t pos = positionAt(t);
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (state_[i] == kFinished) continue;
    FiniteTimeAction* a = actions_[i].get();
    const int64_t d = a->getDurationMicros();
    if (d == 0 && pos < 0) continue;  // not reached yet
    if (state_[i] == kIdle) {
      state_[i] = kRunning;
      a->start(target_);
      if (!running_) return;
    }
    // With children of 1 s and 3 s, a position of 1.2 s brings the first to exactly 1.0 and stops
    // it, while the second gets 0.4. A finished child is skipped from then on, even if an eased
    // time moves back.
    const bool ends = d == 0 || (d < durationMicros_ && pos >= d);
    a->updateTo(ends ? 1.0 : localTime(pos, d));
    if (!running_) return;
    if (ends) {
      state_[i] = kFinished;
      a->stop();
      if (!running_) return;
    }
  }
}

Spawn* Spawn::clone() const {
  std::vector<FiniteTimeAction*> copies;
  return cloneChildren(copies) ? createWithVector(copies) : nullptr;
}

// Played backwards, a shorter child ends with the spawn, so its reverse waits first.
Spawn* Spawn::reverse() const {
  std::vector<FiniteTimeAction*> reversed;
  for (const auto& a : actions_) {
    FiniteTimeAction* r = a->reverse();
    if (!r) return nullptr;
    // In a 3 s spawn, the reverse of a 1 s child waits 2 s. The wait is set in microseconds, so
    // that the delay and the child together last exactly as long as the spawn.
    const int64_t wait = durationMicros_ - a->getDurationMicros();
    if (wait > 0) {
      DelayTime* delay = DelayTime::create(0);
      delay->setDurationMicros(wait);
      r = Sequence::create(delay, r);
    }
    reversed.push_back(r);
  }
  return createWithVector(reversed);
}

// ---- repeat cycles -----------------------------------------------------------------------------
void RepeatCycles::begin(Node* target) {
  target_ = target;
  cycle_ = 0;
  // Set before start, so that a stop coming from inside the inner action's start makes end() stop
  // it.
  innerRunning_ = true;
  inner_->start(target);
}

void RepeatCycles::end() {
  if (!innerRunning_) return;
  innerRunning_ = false;
  inner_->stop();
}

bool RepeatCycles::next(const Action& owner) {
  inner_->updateTo(1.0);
  if (!owner.isRunning()) return false;
  innerRunning_ = false;  // its stop may stop the repeat: that must not stop it again
  inner_->stop();
  if (!owner.isRunning()) return false;
  // Counted only after the previous cycle has stopped with the owner still running, so cycle() is
  // the index of the cycle about to start.
  ++cycle_;
  innerRunning_ = true;
  inner_->start(target_);
  return owner.isRunning();
}

// ---- repeat ------------------------------------------------------------------------------------
bool Repeat::init(FiniteTimeAction* inner, unsigned times) {
  if (!inner) return false;
  cycles_.emplace(inner);
  times_ = times;
  const int64_t d = inner->getDurationMicros();
  const int64_t maxTotal = std::numeric_limits<int64_t>::max();
  if (d == 0 && times == kForever) {
    setDurationMicros(maxTotal);  // never ends, as a repeat forever
  } else {
    // The zero check comes first because the overflow test divides by times. 3 cycles of 500000
    // last 1500000; a product too large for the type becomes the maximum.
    setDurationMicros(times == 0 ? 0 : (d > maxTotal / times ? maxTotal : d * times));
  }
  return true;
}

void Repeat::start(Node* target) {
  ActionInterval::start(target);
  spent_ = false;
  // With a count of 0 the inner action never starts, and updateTo returns early because no cycle
  // is running.
  if (times_ > 0) cycles_->begin(target);
}

void Repeat::stop() {
  cycles_->end();
  ActionInterval::stop();
}

void Repeat::updateTo(double t) {
  if (!running_ || !cycles_->isInnerRunning()) return;
  RefPtr<Repeat> keep(this);
  const int64_t d = cycles_->inner()->getDurationMicros();

  if (d == 0) {
    if (times_ == kForever) {
      cycles_->next(*this);  // one cycle per step
      return;
    }
    // All cycles in the one step; the last one is stopped by stop().
    if (spent_) return;
    // Each call to next finishes one cycle and starts another, so 3 cycles need two calls; the
    // third is then placed at its end and left running. spent_ keeps later steps of this run from
    // playing it again.
    while (cycles_->cycle() + 1 < times_) {
      if (!cycles_->next(*this)) return;
    }
    cycles_->place(1.0);
    spent_ = true;
    return;
  }

  const int64_t pos = positionAt(t);
  uint64_t want = pos <= 0 ? 0 : static_cast<uint64_t>(pos / d);
  // At the very end the division gives one cycle too many. With 3 cycles, a position of 3 * d
  // gives 3, which is cut to 2, so the last cycle is placed at 1.0 and no fourth one starts.
  if (want >= times_) want = times_ - 1;
  // An eased time that moves back stays in the current cycle (local time below 0).
  while (cycles_->cycle() < want) {
    // Cycles passed over in a long step are still played to their end one by one, so their calls
    // are not lost.
    if (!cycles_->next(*this)) return;
  }
  // With d = 500000 and a position of 1200000, cycle 2 starts at 1000000 and its local time is
  // 0.4.
  const int64_t cycleStart = static_cast<int64_t>(cycles_->cycle()) * d;
  cycles_->place(localTime(pos - cycleStart, d));
}

Repeat* Repeat::clone() const {
  FiniteTimeAction* c = cycles_->inner()->clone();
  return c ? create(c, times_) : nullptr;
}

Repeat* Repeat::reverse() const {
  FiniteTimeAction* r = cycles_->inner()->reverse();
  return r ? create(r, times_) : nullptr;
}

// ---- repeat forever ----------------------------------------------------------------------------
bool RepeatForever::init(ActionInterval* inner) {
  if (!inner) return false;
  inner_ = inner;
  cycles_.emplace(inner);
  return true;
}

void RepeatForever::start(Node* target) {
  Action::start(target);
  cycleElapsed_ = 0;
  cycles_->begin(target);
}

void RepeatForever::stop() {
  cycles_->end();
  Action::stop();
}

void RepeatForever::step(int64_t dtMicros) {
  if (!running_) return;
  RefPtr<RepeatForever> keep(this);
  const int64_t d = inner_->getDurationMicros();
  // Without this branch the loop below would never end, as taking away a zero duration makes no
  // progress.
  if (d <= 0) {
    cycles_->next(*this);  // one cycle per step
    return;
  }
  // A negative step counts as no time, so the repeat never runs backwards.
  cycleElapsed_ += std::max<int64_t>(dtMicros, 0);
  while (cycleElapsed_ >= d) {
    // The remainder is carried over, so no time is lost between cycles: a step of 2.5 cycles from
    // the start completes two and places the third at 0.5.
    cycleElapsed_ -= d;
    if (!cycles_->next(*this)) return;
  }
  cycles_->place(localTime(cycleElapsed_, d));
}

RepeatForever* RepeatForever::clone() const {
  // The cast turns a null copy into null, so an inner action that cannot be cloned leaves the
  // repeat without a clone as well.
  auto* c = dynamic_cast<ActionInterval*>(inner_->clone());
  return c ? create(c) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
  auto* r = dynamic_cast<ActionInterval*>(inner_->reverse());
  return r ? create(r) : nullptr;
}

}  // namespace engine
