// Progress timers: the stored percentage, the progress actions, and which part of the picture
// a bar or a pie shows.
#include "engine/nodes/ProgressTimer.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/graphics/Canvas.h"
#include "engine/scene/Director.h"
#include "media_fixture.h"

using namespace engine;

namespace {

// Each test gets a fresh scene with one timer at 0 percent. The timer's anchor is its centre, so
// position (24, 16), half of 48 x 32, puts its lower-left corner on the canvas origin, and the
// sample points in quadrants() depend on that.
class ProgressTest : public engine_test::MediaTest {
 protected:
  ProgressTest() {
    scene = Scene::create();
    Director::instance().runWithScene(scene);
    harness.step();
    timer = ProgressTimer::create(Sprite::create("quadrants_48x32.png"));
    timer->setPosition(Vec2(24, 16));  // on a 48 x 32 canvas, node space is canvas space
    scene->addChild(timer);
  }

  // Whether the canvas pixel at node point (x, y) was drawn.
  bool drawnAt(const Canvas& c, int x, int y) const { return c.pixel(x, 31 - y).a > 200; }
  // Draws the timer and reports which of its four quadrants (tl, tr, bl, br) show.
  std::string quadrants() {
    Canvas c(48, 32);
    timer->draw(c, timer->getNodeToWorldTransform(), 1.0f);
    std::string out;
    // Each sample is the centre of a quadrant, so an edge running along the middle of the picture
    // never touches it. Node y grows upwards and canvas rows grow downwards: y 24 reads row 7, y 8
    // reads row 23. The names are joined in this fixed order, each with a trailing space, and the
    // expected strings must match that exactly.
    out += drawnAt(c, 12, 24) ? "tl " : "";
    out += drawnAt(c, 36, 24) ? "tr " : "";
    out += drawnAt(c, 12, 8) ? "bl " : "";
    out += drawnAt(c, 36, 8) ? "br " : "";
    return out;
  }

  Scene* scene = nullptr;
  ProgressTimer* timer = nullptr;
};

TEST_F(ProgressTest, TakesItsSpritesSizeAndNeedsASprite) {
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->getContentSize(), Size(48, 32));
  EXPECT_EQ(timer->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(timer->imageName(), "quadrants_48x32.png");
  EXPECT_EQ(timer->getPercentage(), 0.0f);
  EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTest, PercentageIsClampedWheneverItIsSet) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float set, expected;
  };
  // NaN compares false with everything, so what a clamp makes of it depends on how its comparisons
  // are written; this row pins the result to 0.
  const Case cases[] = {{-5, 0},    {0, 0},     {42.5f, 42.5f}, {100, 100},
                        {150, 100}, {inf, 100}, {-inf, 0},      {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    timer->setPercentage(c.set);
    EXPECT_EQ(timer->getPercentage(), c.expected);
  }
}

TEST_F(ProgressTest, PercentageKeepsThePrecisionOfAFloat) {
  timer->setPercentage(100.0f / 3.0f);
  // The comparison is exact, so storing the percentage as an integer or rounding it to hundredths
  // would fail here.
  EXPECT_EQ(timer->getPercentage(), 33.333332f);
  // A countdown that takes 0.3 points off per tick reads back exactly what float arithmetic gives.
  timer->setPercentage(100);
  float expected = 100;
  // 100 / 0.3 is about 333.3, so the bar runs out near tick 334 and the remaining ticks check that
  // it stays at 0.
  for (int i = 0; i < 400; ++i) {
    timer->setPercentage(timer->getPercentage() - 0.3f);
    expected = std::max(0.0f, expected - 0.3f);
    // Stops at the first mismatch, because every later tick starts from the value read back here.
    ASSERT_EQ(timer->getPercentage(), expected) << "tick " << i;
  }
  EXPECT_EQ(timer->getPercentage(), 0.0f);
}

TEST_F(ProgressTest, ProgressActionsLandExactlyOnTheirEnd) {
  struct Case {
    const char* name;
    float start;
    std::function<FiniteTimeAction*()> make;
    float middle, end;
  };
  // Targets outside the range are clipped on the way into the timer: 50 to 150 is at 100 by half
  // time and still reads 100 at the end.
  const Case cases[] = {
      {"to, up", 20, [] { return ProgressTo::create(1.0f, 80); }, 50, 80},
      {"to, down to empty", 100, [] { return ProgressTo::create(1.0f, 0); }, 50, 0},
      {"to, beyond the range", 50, [] { return ProgressTo::create(1.0f, 150); }, 100, 100},
      {"from-to ignores the start", 70, [] { return ProgressFromTo::create(1.0f, 100, 0); }, 50, 0},
      {"from-to reversed", 0, [] { return ProgressFromTo::create(1.0f, 100, 0)->reverse(); }, 50, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed EXPECT does not end the loop, so an action left over from the previous case could
    // still be writing the percentage.
    timer->stopAllActions();
    timer->setPercentage(c.start);
    timer->runAction(c.make());
    harness.advance(0.5);
    // The fastest cases move 100 points in a second, so a tolerance of 2 points allows about 0.02
    // s of timing error.
    EXPECT_NEAR(timer->getPercentage(), c.middle, 2.0f);
    // Brings the total to 1.1 s, past the 1 s duration, so the action must have set its exact end
    // value and been removed.
    harness.advance(0.6);
    EXPECT_EQ(timer->getPercentage(), c.end);
    EXPECT_EQ(timer->getNumberOfRunningActions(), 0u);
  }
}

TEST_F(ProgressTest, EasedProgressFollowsTheCurveBeyondItsEndAndLandsOnIt) {
  struct Case {
    const char* name;
    std::function<ActionInterval*()> make;
  };
  const Case cases[] = {
      {"to", [] { return ProgressTo::create(1.0f, 60); }},
      {"from-to", [] { return ProgressFromTo::create(1.0f, 20, 60); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    timer->stopAllActions();
    timer->setPercentage(20);
    timer->runAction(EaseBackOut::create(c.make()));
    harness.advance(0.6);  // back-out is past its end here: the bar overshoots 60
    // From 20 to 60, reading 61 takes an eased progress of 41 / 40 = 1.025. An action that capped
    // progress at 1 would stop at 60 and fail.
    EXPECT_GT(timer->getPercentage(), 61.0f);
    harness.advance(0.5);
    EXPECT_EQ(timer->getPercentage(), 60.0f);
  }
}

TEST_F(ProgressTest, BarShowsThePartThatGrowsFromTheMidpoint) {
  timer->setType(ProgressTimer::Type::Bar);
  struct Case {
    const char* name;
    Vec2 midpoint, rate;
    float percent;
    const char* shown;
  };
  // A rate of 1 makes that axis scale with the percentage, while 0 keeps it at full size. At 40
  // percent bottom up, 12.8 of 32 rows show, which covers the samples at y 8 but not those at y
  // 24. With both axes at 50 percent the visible part is 24 x 16, a single quadrant.
  const Case cases[] = {
      {"left to right, half", {0, 0}, {1, 0}, 50, "tl bl "},
      {"right to left, half", {1, 0}, {1, 0}, 50, "tr br "},
      {"bottom up, a quarter", {1, 0}, {0, 1}, 40, "bl br "},
      {"top down, half", {0, 1}, {0, 1}, 50, "tl tr "},
      {"both axes from the corner", {0, 0}, {1, 1}, 50, "bl "},
      {"empty", {0, 0}, {1, 0}, 0, ""},
      {"full", {0, 0}, {1, 0}, 100, "tl tr bl br "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three settings are written for every case because the cases share one timer.
    timer->setMidpoint(c.midpoint);
    timer->setBarChangeRate(c.rate);
    timer->setPercentage(c.percent);
    EXPECT_EQ(quadrants(), c.shown);
  }
}

TEST_F(ProgressTest, RadialSweepsClockwiseFromTwelveOrReversed) {
  timer->setType(ProgressTimer::Type::Radial);
  struct Case {
    float percent;
    bool reversed;
    const char* shown;
  };
  // Each 25 percent is a quarter turn, so the sweep's edge stops on a boundary between quadrants
  // and each sample is either fully in or fully out.
  const Case cases[] = {
      {0, false, ""},           {25, false, "tr "},           {50, false, "tr br "},
      {75, false, "tr bl br "}, {100, false, "tl tr bl br "}, {25, true, "tl "},
      {50, true, "tl bl "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.percent << (c.reversed ? " reversed" : ""));
    timer->setReverseDirection(c.reversed);
    timer->setPercentage(c.percent);
    EXPECT_EQ(quadrants(), c.shown);
  }
}

}  // namespace
