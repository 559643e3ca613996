// Easing curves: shapes that the scenes rely on (ends, overshoot, symmetry), and the rate and
// period parameters reaching the curve through the action.
#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using engine::easeCurve;
using engine::EaseKind;

namespace {

// Only the end-point test walks this list; the other tests name the kinds they cover, so a kind
// missing here escapes just that check.
const EaseKind kAllKinds[] = {
    EaseKind::In,
    EaseKind::Out,
    EaseKind::InOut,
    EaseKind::BackIn,
    EaseKind::BackOut,
    EaseKind::BackInOut,
    EaseKind::ElasticIn,
    EaseKind::ElasticOut,
    EaseKind::ElasticInOut,
    EaseKind::BounceIn,
    EaseKind::BounceOut,
    EaseKind::BounceInOut,
    EaseKind::ExponentialIn,
    EaseKind::ExponentialOut,
    EaseKind::ExponentialInOut,
    EaseKind::SineIn,
    EaseKind::SineOut,
    EaseKind::SineInOut,
};

// Samples the curve at 1001 evenly spaced times, both ends included, and returns the lowest and
// highest value seen. The limits start inverted, so the first sample replaces both. A peak between
// two samples is slightly underestimated.
std::pair<double, double> range(EaseKind k, double param) {
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i <= 1000; ++i) {
    const double v = easeCurve(k, i / 1000.0, param);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return {lo, hi};
}

TEST(EaseCurve, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  for (EaseKind k : kAllKinds) {
    // One parameter means a rate to some curves and a period to others, so each kind must hold its
    // ends with zero, a rate-like and a period-like value. The comparison is exact: a rounding
    // error at either end fails.
    for (double param : {0.0, 2.0, 0.45}) {
      EXPECT_EQ(easeCurve(k, 0.0, param), 0.0) << int(k);
      EXPECT_EQ(easeCurve(k, 1.0, param), 1.0) << int(k);
    }
  }
}

TEST(EaseCurve, BackAndElasticLeaveTheUnitRangeOthersStayInIt) {
  EXPECT_LT(range(EaseKind::BackIn, 0).first, -0.05);
  EXPECT_GT(range(EaseKind::BackOut, 0).second, 1.05);
  EXPECT_LT(range(EaseKind::BackInOut, 0).first, -0.05);
  EXPECT_GT(range(EaseKind::BackInOut, 0).second, 1.05);
  EXPECT_LT(range(EaseKind::ElasticIn, 0.3).first, -0.1);
  EXPECT_GT(range(EaseKind::ElasticOut, 0.3).second, 1.1);
  // The exponential kinds are not listed, since exponential-in dips slightly below 0 near its
  // start.
  for (EaseKind k : {EaseKind::In, EaseKind::Out, EaseKind::InOut, EaseKind::BounceIn, EaseKind::BounceOut,
                     EaseKind::BounceInOut, EaseKind::SineIn, EaseKind::SineOut, EaseKind::SineInOut}) {
    const auto [lo, hi] = range(k, 2);
    EXPECT_GE(lo, 0.0) << int(k);
    // Slack for rounding is given at the top only; the lower bound is strict.
    EXPECT_LE(hi, 1.0 + 1e-12) << int(k);
  }
}

// Out is In played backwards, and every in-out curve is point-symmetric about its middle.
TEST(EaseCurve, OutMirrorsInAndInOutIsSymmetric) {
  // At t = 0.25, for example, Out must equal 1 - In(0.75). The In/Out and exponential pairs are
  // not held to this.
  const std::pair<EaseKind, EaseKind> mirrored[] = {{EaseKind::BackIn, EaseKind::BackOut},
                                                    {EaseKind::ElasticIn, EaseKind::ElasticOut},
                                                    {EaseKind::BounceIn, EaseKind::BounceOut},
                                                    {EaseKind::SineIn, EaseKind::SineOut}};
  const EaseKind symmetric[] = {EaseKind::InOut,       EaseKind::BackInOut,        EaseKind::ElasticInOut,
                                EaseKind::BounceInOut, EaseKind::ExponentialInOut, EaseKind::SineInOut};
  // The ends are left out here because the end-point test covers them. The 0.3 also reaches InOut
  // as its rate, so its symmetry must hold for rates below 1.
  for (int i = 1; i < 100; ++i) {
    const double t = i / 100.0;
    for (auto [in, out] : mirrored)
      EXPECT_NEAR(easeCurve(out, t, 0.3), 1 - easeCurve(in, 1 - t, 0.3), 1e-9) << int(in) << " t=" << t;
    for (EaseKind k : symmetric)
      EXPECT_NEAR(easeCurve(k, t, 0.3) + easeCurve(k, 1 - t, 0.3), 1.0, 1e-9) << int(k) << " t=" << t;
  }
}

// The bounce is made of arcs: no jump where one meets the next, and it touches 1 there.
TEST(EaseCurve, BounceArcsJoinAndTouchTheTop) {
  // The arcs meet at about 0.364, 0.727 and 0.909. Probing 1e-9 to each side lets a joined curve
  // move only a tiny amount, well under the 1e-6 allowed, while a jump shows.
  for (double edge : {1 / 2.75, 2 / 2.75, 2.5 / 2.75}) {
    EXPECT_NEAR(easeCurve(EaseKind::BounceOut, edge - 1e-9, 0), easeCurve(EaseKind::BounceOut, edge + 1e-9, 0), 1e-6);
    EXPECT_NEAR(easeCurve(EaseKind::BounceOut, edge, 0), 1.0, 1e-9);
  }
}

TEST(EaseCurve, PlainAndExponentialCurvesNeverGoBack) {
  for (EaseKind k : {EaseKind::In, EaseKind::Out, EaseKind::InOut, EaseKind::ExponentialIn, EaseKind::ExponentialOut,
                     EaseKind::ExponentialInOut, EaseKind::SineIn, EaseKind::SineOut, EaseKind::SineInOut}) {
    // From just after 0: exponential-in starts a hair below 0 (its curve is offset by 0.001).
    double previous = easeCurve(k, 0.001, 2.5);
    // Starts at 2 because sample 1, t = 0.001, is already in previous. Equal neighbours pass, so a
    // flat stretch is allowed.
    for (int i = 2; i <= 1000; ++i) {
      const double v = easeCurve(k, i / 1000.0, 2.5);
      EXPECT_GE(v, previous) << int(k) << " at " << i;
      previous = v;
    }
  }
}

TEST(EaseCurve, RateShapesTheCurve) {
  // In falls as the rate grows: 0.5^3 = 0.125 against 0.5^2 = 0.25. Out moves the other way.
  EXPECT_LT(easeCurve(EaseKind::In, 0.5, 3), easeCurve(EaseKind::In, 0.5, 2));
  EXPECT_GT(easeCurve(EaseKind::Out, 0.5, 3), easeCurve(EaseKind::Out, 0.5, 2));
  // A missing rate falls back to 2 rather than flattening the curve.
  EXPECT_EQ(easeCurve(EaseKind::In, 0.5, 0), easeCurve(EaseKind::In, 0.5, 2));
}

TEST(EaseAction, InnerActionGetsTheEasedTimeWithItsParameter) {
  auto* node = engine::Node::create();
  auto* ease = engine::EaseIn::create(engine::MoveBy::create(1.0f, engine::Vec2(80, 0)), 3.0f);
  EXPECT_EQ(ease->getDurationMicros(), 1000000);
  ease->start(node);
  // Steps are increments in microseconds, so two of 500000 fill the one-second duration. Without
  // easing the node would stand at 40 after the first.
  ease->step(500000);
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);  // 80 * 0.5^3
  ease->step(500000);
  EXPECT_TRUE(ease->isDone());
  ease->stop();
  EXPECT_FLOAT_EQ(node->getPositionX(), 80);
  engine::AutoreleasePool::drain();
}

}  // namespace
