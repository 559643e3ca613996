// Easing curves and the one action that applies them to any interval action.
#include <cmath>
#include <numbers>

#include "engine/actions/Ease.h"

namespace engine {
namespace {

// Turns linear progress t into eased progress and drives a wrapped action with it. easeCurve picks
// a formula by kind and leaves the longer ones to the bounce and elastic helpers. Ease::updateTo
// sends its t through easeCurve, while start and stop are passed on to the inner action.
constexpr double kPi = std::numbers::pi;
constexpr double kBackOvershoot = 1.70158;
constexpr double kDefaultRate = 2.0;
constexpr double kDefaultPeriod = 0.3;

// Four equally steep parabolas, each reaching 1 where it meets the next: t = 1/2.75 gives 7.5625 /
// (2.75 * 2.75) = 1. The added constants are the low points, so t = 1.5/2.75 gives 0.75.
double bounceOut(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}

double elasticIn(double t, double period) {
  const double s = period / 4;
  t -= 1;
  return -std::pow(2.0, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}

// The swing has not quite died out at the end: with period 0.3, t = 1 gives about 1.0005, which is
// why easeCurve returns early there.
double elasticOut(double t, double period) {
  const double s = period / 4;
  return std::pow(2.0, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

}  // namespace

double easeCurve(EaseKind kind, double t, double param) {
  // Every curve starts at 0 and ends at 1 exactly, whatever its formula gives there.
  if (t == 0.0) return 0.0;
  if (t == 1.0) return 1.0;
  // The kind decides whether param is read as a rate or a period; zero, a negative number or NaN
  // selects the default.
  const double rate = param > 0 ? param : kDefaultRate;
  const double period = param > 0 ? param : kDefaultPeriod;
  switch (kind) {
    case EaseKind::In:
      return std::pow(t, rate);
    case EaseKind::Out:
      return std::pow(t, 1 / rate);
    case EaseKind::InOut:
      t *= 2;
      // With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
      return t < 1 ? 0.5 * std::pow(t, rate) : 1 - 0.5 * std::pow(2 - t, rate);
    case EaseKind::BackIn: {
      const double o = kBackOvershoot;
      // Runs below 0 first: t = 0.5 gives about -0.088.
      return t * t * ((o + 1) * t - o);
    }
    case EaseKind::BackOut: {
      const double o = kBackOvershoot;
      t -= 1;
      return t * t * ((o + 1) * t + o) + 1;
    }
    case EaseKind::BackInOut: {
      const double o = kBackOvershoot * 1.525;
      t *= 2;
      if (t < 1) return 0.5 * (t * t * ((o + 1) * t - o));
      t -= 2;
      return 0.5 * (t * t * ((o + 1) * t + o) + 2);
    }
    case EaseKind::ElasticIn:
      return elasticIn(t, period);
    case EaseKind::ElasticOut:
      return elasticOut(t, period);
    case EaseKind::ElasticInOut:
      return t < 0.5 ? 0.5 * elasticIn(2 * t, period) : 0.5 * elasticOut(2 * t - 1, period) + 0.5;
    case EaseKind::BounceIn:
      return 1 - bounceOut(1 - t);
    case EaseKind::BounceOut:
      return bounceOut(t);
    case EaseKind::BounceInOut:
      return t < 0.5 ? 0.5 * (1 - bounceOut(1 - 2 * t)) : 0.5 * bounceOut(2 * t - 1) + 0.5;
    case EaseKind::ExponentialIn:
      return std::pow(2.0, 10 * (t - 1)) - 0.001;
    case EaseKind::ExponentialOut:
      return 1 - std::pow(2.0, -10 * t);
    case EaseKind::ExponentialInOut:
      t *= 2;
      return t < 1 ? 0.5 * std::pow(2.0, 10 * (t - 1)) : 0.5 * (2 - std::pow(2.0, -10 * (t - 1)));
    case EaseKind::SineIn:
      return 1 - std::cos(t * kPi / 2);
    case EaseKind::SineOut:
      return std::sin(t * kPi / 2);
    case EaseKind::SineInOut:
      return -0.5 * (std::cos(kPi * t) - 1);
  }
  return t;
}

bool Ease::init(EaseKind kind, ActionInterval* inner, float param) {
  if (!inner) return false;
  kind_ = kind;
  inner_.reset(inner);
  param_ = param;
  // With equal durations, t is the same fraction of the wrapper and of the inner action.
  setDurationMicros(inner->getDurationMicros());
  return true;
}

void Ease::start(Node* target) {
  ActionInterval::start(target);
  inner_->start(target);
}

void Ease::stop() {
  inner_->stop();
  ActionInterval::stop();
}

void Ease::updateTo(double t) {
  // The last step lands on eased time 1 whatever the curve's rounding.
  inner_->updateTo(t == 1.0 ? 1.0 : easeCurve(kind_, t, param_));
}

// The inner action is cloned rather than shared; the result is null when that clone is not an
// ActionInterval.
Ease* Ease::clone() const {
  auto* inner = dynamic_cast<ActionInterval*>(inner_->clone());
  return inner ? create(kind_, inner, param_) : nullptr;
}

}  // namespace engine
