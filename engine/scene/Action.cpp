#include "engine/scene/Action.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Action::start(Node* target) {
  target_ = target;
  running_ = true;
}

// The target stays readable after stop; the action manager owns the reference to it.
void Action::stop() { running_ = false; }

void FiniteTimeAction::setDuration(float seconds) {
  const double us = static_cast<double>(seconds) * 1e6;
  // Negative, NaN and absurd durations become 0 or a bounded value instead of overflowing.
  if (!(us > 0)) {
    setDurationMicros(0);
  } else {
    setDurationMicros(std::llround(std::min(us, 4e18)));
  }
}

void FiniteTimeAction::start(Node* target) {
  Action::start(target);
  elapsedMicros_ = 0;
  stepped_ = false;
}

void FiniteTimeAction::step(int64_t dtMicros) {
  elapsedMicros_ += std::max<int64_t>(dtMicros, 0);
  stepped_ = true;
  const double t = durationMicros_ > 0
                       ? std::min(1.0, static_cast<double>(elapsedMicros_) / static_cast<double>(durationMicros_))
                       : 1.0;
  updateTo(t);
}

bool FiniteTimeAction::isDone() const { return stepped_ && elapsedMicros_ >= durationMicros_; }

int64_t FiniteTimeAction::positionAt(double t) const {
  if (t == 1.0) return durationMicros_;
  const double total = static_cast<double>(durationMicros_);
  // t was computed from elapsed / duration by step(): take the integer itself.
  if (stepped_ && durationMicros_ > 0 && elapsedMicros_ < durationMicros_ &&
      t == static_cast<double>(elapsedMicros_) / total) {
    return elapsedMicros_;
  }
  const double pos = t * total;
  // Eased times stay within a few durations; anything wilder is clamped, never overflowed.
  constexpr double kLimit = 4e18;
  if (!(pos > -kLimit)) return pos != pos ? 0 : -static_cast<int64_t>(kLimit);
  if (pos > kLimit) return static_cast<int64_t>(kLimit);
  return std::llround(pos);
}

}  // namespace engine
