// The hint layer driven through the director: where each of its sprites is, what it shows and
// how it moves at given times after a hint call, and what the hide operations leave behind.
#include "toolkit/HintAnimation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/Texture.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {

// Positions are compared to a hundredth of a point, which still catches a hint that is off by one
// frame: the slowest slide here covers 300 points in 3 s, about 1.7 points in a 60th of a second.
constexpr float kPosEps = 0.01f;
constexpr float kScaleEps = 1e-3f;
// Opacity is a byte: a fade lands on one side or the other of the exact value.
constexpr int kOpacityEps = 2;
// The window of 1152 x 2048 gives distinct factors: 1.5 across, 2 up, 1.75 mean.
constexpr Size kWideFactors{1152, 2048};
// Worked out against the default frame of 768 x 1024, where each factor is 1: 1152 / 768 = 1.5,
// 2048 / 1024 = 2 and (1.5 + 2) / 2 = 1.75. As all three differ, a check fails if the code under
// test used the wrong one.
constexpr float kFx = 1.5f, kFy = 2.0f, kM = 1.75f;

// A separate function because the harness is a member of HintScene and needs its options complete
// in the initializer list. Without assets the directory keeps its default value.
engine::testing::HarnessOptions hintOptions(Size frame, bool withAssets) {
  engine::testing::HarnessOptions o;
  if (withAssets) o.assetsDir = TEST_ASSETS_DIR;
  o.frameSize = frame;
  return o;
}

// A running scene whose layer holds a hint layer, as the scenes add it.
class HintScene {
 public:
  explicit HintScene(Size frame = {768, 1024}, bool withAssets = true) : h(hintOptions(frame, withAssets)) {
    // Textures cached by an earlier test would otherwise still be found here, and the run without
    // assets would not really be without images.
    engine::TextureCache::instance().removeAllTextures();
    auto* scene = engine::Scene::create();
    layer = engine::Layer::create();
    scene->addChild(layer);
    hints = HintAnimation::create();
    layer->addChild(hints, 1000000);
    engine::Director::instance().runWithScene(scene);
    // One frame passes before the mark, so that the times in the tests count from a scene that is
    // already running.
    h.step();
    mark();
  }
  // The body of a destructor runs before the members are destroyed, so the textures and the
  // autoreleased nodes go while the harness still exists.
  ~HintScene() {
    engine::TextureCache::instance().removeAllTextures();
    engine::AutoreleasePool::drain();
  }
  // Times count from here: call it right before the hint call.
  void mark() { t0 = h.now(); }
  // Steps frame by frame until `t` seconds have passed since the mark.
  void at(double t) {
    while (h.now() - t0 < t - 1e-7) h.step();
  }

  // Built in the initializer list, ahead of the nodes made in the constructor body. Moving its
  // creation after them would break that order.
  engine::testing::Harness h;
  engine::Layer* layer = nullptr;
  HintAnimation* hints = nullptr;
  // Harness time of the last mark. A test that calls mark() again restarts the count, and every
  // later at() is relative to the new hint call.
  double t0 = 0;
};

// What one sprite shows at a time after the mark; opacity -1 and scale 0 mean "not checked".
struct Look {
  double t;
  Vec2 position;
  bool visible;
  int opacity = -1;
  float scale = 0;
};

// Looks must be listed in rising time, because at() only steps forward: a time already passed
// takes no step and the sprite is checked as it is now. Tests use this to check the effect of a
// call at once, by repeating the current time in the first look.
void expectLooks(HintScene& s, Sprite* sprite, const std::vector<Look>& looks) {
  for (const Look& l : looks) {
    s.at(l.t);
    SCOPED_TRACE("at " + std::to_string(l.t) + " s");
    EXPECT_NEAR(sprite->getPositionX(), l.position.x, kPosEps);
    EXPECT_NEAR(sprite->getPositionY(), l.position.y, kPosEps);
    EXPECT_EQ(sprite->isVisible(), l.visible);
    // Zero is a real opacity to check, so the mark for "not checked" is negative. Scale uses zero
    // instead, which means that a sprite shrunk to nothing cannot be checked through a Look; the
    // delayed blink test has its own rows for that.
    if (l.opacity >= 0) {
      EXPECT_NEAR(sprite->getOpacity(), l.opacity, kOpacityEps);
    }
    if (l.scale > 0) {
      EXPECT_NEAR(sprite->getScaleX(), l.scale, kScaleEps);
      EXPECT_NEAR(sprite->getScaleY(), l.scale, kScaleEps);
    }
  }
}

// Takes the axes apart, for sprites whose scale is not uniform; a Look holds one factor for both.
void expectScale(Sprite* sprite, float sx, float sy) {
  EXPECT_NEAR(sprite->getScaleX(), sx, kScaleEps);
  EXPECT_NEAR(sprite->getScaleY(), sy, kScaleEps);
}

// ---- creation ----------------------------------------------------------------------------------

TEST(HintLayerTest, CreatedWithEverySpriteOffStageAndScaledByTheScreenFactor) {
  // The uneven frame is needed here: on the default one the mean factor and the factors per axis
  // are all 1, and the scale checks could not tell them apart.
  HintScene s(kWideFactors);
  HintAnimation* hints = s.hints;
  EXPECT_EQ(hints->HandRotation, 0);
  EXPECT_EQ(hints->getChildrenCount(), 4u);

  Sprite* hand = hints->getHand();
  EXPECT_EQ(hand->imageName(), "Common_Indication_Hand.png");
  EXPECT_EQ(hand->getPosition(), Vec2(1000000, 1000000));
  EXPECT_EQ(hand->getOpacity(), 0);
  EXPECT_EQ(hand->getLocalZOrder(), 0);
  expectScale(hand, kM, kM);

  Sprite* ring = hints->getRing();
  EXPECT_EQ(ring->imageName(), "Common_Indication_Round.png");
  EXPECT_EQ(ring->getPosition(), Vec2(1000000, 1000000));
  EXPECT_EQ(ring->getOpacity(), 0);
  EXPECT_EQ(ring->getLocalZOrder(), 0);
  expectScale(ring, kM, kM);

  Sprite* tap = hints->getTapHand();
  // Both hands show the same texture object, not just the same picture, while anchor, visibility
  // and scale belong to each sprite.
  EXPECT_EQ(tap->getTexture(), hand->getTexture());
  EXPECT_EQ(tap->getAnchorPoint(), Vec2(0, 1));
  EXPECT_FALSE(tap->isVisible());
  EXPECT_EQ(tap->getLocalZOrder(), 0);
  expectScale(tap, kM, kM);

  // The arrow is made like any scene sprite: the factor per axis.
  Sprite* arrow = hints->getArrow();
  EXPECT_EQ(arrow->imageName(), "Common_ArrowIndication.png");
  EXPECT_EQ(arrow->getPosition(), Vec2(10000, 10000));
  EXPECT_EQ(arrow->getLocalZOrder(), 20);
  expectScale(arrow, kFx, kFy);
}

TEST(HintLayerTest, WithoutItsImagesTheLayerStillRunsEveryHint) {
  HintScene s({768, 1024}, /*withAssets=*/false);
  ASSERT_NE(s.hints, nullptr);
  s.hints->OneWayHintAnimation(0, 100, 200, 400, 200, 1, 1);
  s.hints->RoundHint({300, 300}, 0);
  s.hints->ShowTapHintHand({300, 300}, 0, 0);
  s.hints->ShowArrowHint({300, 300}, 0, 0, 1);
  s.at(0.5);
  // Even with no picture the action runs: the slide goes from 150 to 450 in 1 s, so halfway the
  // hand is at 300.
  EXPECT_NEAR(s.hints->getHand()->getPositionX(), 300, kPosEps);
  s.hints->HideHint();
  s.at(1);
  // The hand and the ring are parked at a y of 100000, the arrow and the tap hand at 10000. A drag
  // that ends by itself parks the hand at (10000, 10000), so the position tells which way it
  // stopped.
  EXPECT_EQ(s.hints->getHand()->getPosition(), Vec2(10000, 100000));
}

// ---- one-way drag ------------------------------------------------------------------------------

TEST(HintLayerTest, OneWayDragSlidesTwiceThenParks) {
  HintScene s;
  Sprite* hand = s.hints->getHand();
  // The arguments are delay, start x and y, end x and y, number of passes, and seconds per slide.
  // Each pass takes 3 + 0.2 s, so the two end at 1 + 2 * 3.2 = 7.4 s, and the look at 7.45 s finds
  // the hand parked. At 1.05 s it has gone 0.05 / 3 of 300 points, which is 5.
  s.hints->OneWayHintAnimation(1, 100, 200, 400, 200, 2, 3);
  // Drawn 50 right of the points given; 1 s delay, 3 s slides, 0.2 s hidden between them.
  expectLooks(s, hand,
              {
                  {0.0, {150, 200}, true, 0},
                  {0.5, {150, 200}, true, 0},
                  {1.05, {155, 200}, true, 255},
                  {2.5, {300, 200}, true, 255},
                  {4.1, {150, 200}, false, 255},
                  {4.25, {155, 200}, true, 255},
                  {5.7, {300, 200}, true, 255},
                  {7.3, {150, 200}, false, 255},
                  {7.45, {10000, 10000}, true, 255},
              });
  // Parking is the last step of the action, so nothing is left running, and the hand is still
  // there seconds later.
  EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
  s.at(10);
  EXPECT_EQ(hand->getPosition(), Vec2(10000, 10000));
}

TEST(HintLayerTest, OneWayDragWithoutEndGoesOnUntilHidden) {
  HintScene s;
  Sprite* hand = s.hints->getHand();
  // A count of -1 repeats without end. 100 passes take 120 s; 0.1 s later the hand has covered a
  // tenth of 300 points, from 150 to 180. At 121.15 s it is in the pause, hidden and already back
  // at the start.
  s.hints->OneWayHintAnimation(0, 100, 200, 400, 200, -1, 1);
  // 1.2 s a pass: after 100 passes it is 0.1 s into the next slide.
  expectLooks(s, hand, {{120.1, {180, 200}, true, 255}, {121.15, {150, 200}, false, 255}});
  s.hints->HideHint();
  // The hide came during the pause, and it sets position and opacity but leaves the visible flag
  // as it was, hence false. The look at 130 s shows that no repeat brings the hand back.
  expectLooks(s, hand, {{121.2, {10000, 100000}, false, 0}, {130, {10000, 100000}, false, 0}});
  EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
}

TEST(HintLayerTest, OneWayDragKeepsTheHandRotationAndTheScreenFactorOffset) {
  HintScene s(kWideFactors);
  Sprite* hand = s.hints->getHand();
  s.hints->HandRotation = 90;
  // With the factor 1.5 the offset is 75, so the slide runs from x 175 to 475 and is at 325
  // halfway. The offset applies to x only: y goes from 200 to 500 and passes 350.
  s.hints->OneWayHintAnimation(0, 100, 200, 400, 500, 1, 1);
  // The offset is 50 times the horizontal factor.
  for (const Look& l : std::vector<Look>{
           {0, {175, 200}, true}, {0.5, {325, 350}, true}, {1.1, {175, 200}, false}, {1.3, {10000, 10000}, true}}) {
    // One look per call, so that the rotation can be checked at each of the times and not just
    // after the last.
    expectLooks(s, hand, {l});
    EXPECT_EQ(hand->getRotation(), 90);
  }
}

// ---- arrow -------------------------------------------------------------------------------------

struct ArrowCase {
  int direction;
  // Offset from the given point at the far end of the bob, in points; zero means that the arrow is
  // placed but does not move.
  Vec2 bob;
};

class ArrowDirectionTest : public ::testing::TestWithParam<ArrowCase> {};

// A bob is 0.5 s out and 0.5 s back, starting when the delay of 0.5 s ends. So 0.75 s is halfway
// out, 1.0 s the far end and 1.5 s home again; 100.75 s is 100 bobs after the first look at the
// halfway point, which would show any drift.
TEST_P(ArrowDirectionTest, BobsTowardItsDirectionOncePerSecond) {
  const ArrowCase c = GetParam();
  HintScene s;
  Sprite* arrow = s.hints->getArrow();
  const Vec2 p(300, 300);
  s.hints->ShowArrowHint(p, 45, 0.5f, c.direction);
  // The rotation is set by the call itself, while the position waits for the end of the delay.
  EXPECT_EQ(arrow->getRotation(), 45);
  expectLooks(s, arrow,
              {
                  {0.25, {10000, 10000}, true},  // waits where it was through the delay
                  {0.75, p + c.bob * 0.5f, true},
                  {1.0, p + c.bob, true},
                  {1.25, p + c.bob * 0.5f, true},
                  {1.5, p, true},
                  {100.75, p + c.bob * 0.5f, true},
              });
}

// Directions 0 to 3 move along one axis and 4 to 7 along both, by 15 points on each. The values 8,
// 9 and -1 have no direction: the arrow still goes to its point, and stays there.
INSTANTIATE_TEST_SUITE_P(HintLayer, ArrowDirectionTest,
                         ::testing::Values(ArrowCase{0, {0, -15}}, ArrowCase{1, {0, 15}}, ArrowCase{2, {15, 0}},
                                           ArrowCase{3, {-15, 0}}, ArrowCase{4, {-15, -15}}, ArrowCase{5, {15, 15}},
                                           ArrowCase{6, {15, -15}}, ArrowCase{7, {-15, 15}}, ArrowCase{8, {0, 0}},
                                           ArrowCase{9, {0, 0}}, ArrowCase{-1, {0, 0}}));

TEST(HintLayerTest, ArrowCalledAgainStopsWhereItIsUntilTheNewDelayEnds) {
  HintScene s;
  Sprite* arrow = s.hints->getArrow();
  s.hints->ShowArrowHint({300, 300}, 0, 0, 2);
  expectLooks(s, arrow, {{0.25, {307.5, 300}, true}});
  // Called at 0.25 s with a delay of 1 s, so the new bob starts at 1.25 s. At 1.3 s it is 0.05 s
  // into an upward half of 0.5 s, a tenth of 15 points, which gives y 601.5.
  s.hints->ShowArrowHint({500, 600}, 0, 1, 1);
  expectLooks(s, arrow, {{0.75, {307.5, 300}, true}, {1.2, {307.5, 300}, true}, {1.3, {500, 601.5}, true}});
}

TEST(HintLayerTest, HideArrowParksItAndKeepsItsLook) {
  HintScene s(kWideFactors);
  Sprite* arrow = s.hints->getArrow();
  s.hints->ShowTapHintArrow({200, 300}, 10, 0);
  s.at(0.15);
  // Taken in the middle of a pulse, so the check at the end proves that hiding leaves the scale
  // where the action had brought it and does not reset it.
  const float sx = arrow->getScaleX(), sy = arrow->getScaleY();
  s.hints->HideArrowHint();
  s.at(1);
  EXPECT_EQ(arrow->getPosition(), Vec2(10000, 10000));
  EXPECT_EQ(arrow->getNumberOfRunningActions(), 0u);
  EXPECT_TRUE(arrow->isVisible());
  // The top-centre anchor set by the tap hint also survives HideArrowHint. HideHint differs: it
  // puts the anchor back to the middle.
  EXPECT_EQ(arrow->getAnchorPoint(), Vec2(0.5f, 1));
  EXPECT_EQ(arrow->getRotation(), 10);
  expectScale(arrow, sx, sy);
}

// ---- tap hints ---------------------------------------------------------------------------------

TEST(HintLayerTest, TapHandShowsAfterItsDelayAndTapsEverySecond) {
  HintScene s(kWideFactors);
  Sprite* tap = s.hints->getTapHand();
  const Vec2 p(385, 225);
  // The steps add up to a period of 1 s, counted from the end of the delay. At 1.15 s the shrink
  // is half done, at 0.9; at 1.55 s the growth is half done, at 0.9 again; 101.55 s is the same
  // point 100 taps later.
  s.hints->ShowTapHintHand(p, -180, 1);
  EXPECT_EQ(tap->getRotation(), -180);
  EXPECT_EQ(tap->getAnchorPoint(), Vec2(0, 1));
  // Down to 0.8 in 0.3 s, hold 0.1 s, up in 0.3 s, hold 0.3 s.
  expectLooks(s, tap,
              {
                  {0.0, p, false, -1, kM},
                  {0.95, p, false, -1, kM},
                  {1.15, p, true, -1, 0.9f * kM},
                  {1.35, p, true, -1, 0.8f * kM},
                  {1.55, p, true, -1, 0.9f * kM},
                  {1.85, p, true, -1, kM},
                  {2.35, p, true, -1, 0.8f * kM},
                  {101.55, p, true, -1, 0.9f * kM},
              });
}

TEST(HintLayerTest, TapHandHiddenByHideHintStaysVisibleUntilTheNextTapHint) {
  HintScene s;
  Sprite* tap = s.hints->getTapHand();
  s.hints->ShowTapHintHand({100, 100}, 0, 0);
  s.at(0.5);
  ASSERT_TRUE(tap->isVisible());
  s.hints->HideHint();
  // The first look takes no frame, so it shows that the hide acts at once. The tap hand is only
  // moved away; it is not made invisible.
  expectLooks(s, tap, {{0.5, {10000, 10000}, true}, {3, {10000, 10000}, true}});
  EXPECT_EQ(tap->getNumberOfRunningActions(), 0u);
  // Starting at 3 s with a delay of 1 s, the call must itself hide the hand left visible by
  // HideHint, or it would show at the new point before 4 s.
  s.hints->ShowTapHintHand({200, 200}, 0, 1);
  expectLooks(s, tap, {{3, {200, 200}, false}, {3.95, {200, 200}, false}, {4.05, {200, 200}, true}});
}

TEST(HintLayerTest, TapArrowPulsesFromItsTopCentre) {
  HintScene s(kWideFactors);
  Sprite* arrow = s.hints->getArrow();
  const Vec2 p(200, 300);
  // The first shrink ends at 0.5 + 0.3 = 0.8 s and takes the scale from 1.5 by 2 to an even 1.4.
  // From then on both axes follow the mean factor. 60.5 s is the end of pulse 100, back at the
  // full 1.75.
  s.hints->ShowTapHintArrow(p, 10, 0.5f);
  EXPECT_EQ(arrow->getAnchorPoint(), Vec2(0.5f, 1));
  EXPECT_EQ(arrow->getRotation(), 10);
  // From its own per-axis scale down to 0.8 of the mean factor, then 0.6 s a pulse.
  expectLooks(s, arrow,
              {{0.25, p, false},
               {0.8, p, true, -1, 0.8f * kM},
               {1.1, p, true, -1, kM},
               {1.4, p, true, -1, 0.8f * kM},
               {60.5, p, true, -1, kM}});
}

// ---- blinks ------------------------------------------------------------------------------------

TEST(HintLayerTest, BlinkThreeTimesThenStayTransparentInPlace) {
  HintScene s;
  Sprite* hand = s.hints->getHand();
  const Vec2 p(450, 700);
  // A blink lasts 1.5 s, so three end at 4.5 s. The looks at 0.25, 1.75 and 3.25 s are the middle
  // of the fade in of each; the one at 4.6 s comes after the end, with the hand still in its
  // place.
  s.hints->BlinkHint(p, 3);
  // Fade in 0.5 s, hold 0.5 s, fade out 0.3 s, wait 0.2 s.
  expectLooks(s, hand,
              {
                  {0.0, p, true, 0},
                  {0.25, p, true, 128},
                  {0.75, p, true, 255},
                  {1.15, p, true, 128},
                  {1.4, p, true, 0},
                  {1.75, p, true, 128},
                  {3.25, p, true, 128},
                  {4.45, p, true, 0},
                  {4.6, p, true, 0},
              });
  EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
}

TEST(HintLayerTest, BlinkWithoutEndStillBlinksMinutesLater) {
  HintScene s;
  s.hints->BlinkHint({450, 700}, -1);
  // 100 blinks take 150 s, so these looks fall 0.75 s and 1.4 s into the next one: in the hold and
  // in the wait.
  expectLooks(s, s.hints->getHand(), {{150.75, {450, 700}, true, 255}, {151.4, {450, 700}, true, 0}});
}

TEST(HintLayerTest, DelayedBlinkWaitsAtScaleZeroThenBlinksAtTheScreenFactor) {
  HintScene s(kWideFactors);
  Sprite* hand = s.hints->getHand();
  const Vec2 p(200, 720);
  s.hints->HandRotation = 180;
  // This overload takes a delay before the count, and its blink is shorter, 1.2 s. Starting at 2
  // s, the second begins at 3.2 s and ends at 4.4 s, before the last row.
  s.hints->BlinkHint(p, 2.0f, 2);
  EXPECT_EQ(hand->getRotation(), 180);
  // Fade in 0.3 s, hold 0.5 s, fade out 0.2 s, wait 0.2 s.
  struct Row {
    double t;
    float sx, sy;
    int opacity;
  };
  for (const Row& r : std::vector<Row>{{0, 0, 0, 0},
                                       {1.9, 0, 0, 0},
                                       {2.15, kFx, kFy, 128},
                                       {2.5, kFx, kFy, 255},
                                       {2.9, kFx, kFy, 128},
                                       {3.1, kFx, kFy, 0},
                                       {3.35, kFx, kFy, 128},
                                       {4.45, kFx, kFy, 0}}) {
    s.at(r.t);
    SCOPED_TRACE("at " + std::to_string(r.t) + " s");
    // During the delay both axes are 0. Afterwards the hand has the factors per axis, 1.5 and 2,
    // and not the mean of 1.75 it was created with.
    expectScale(hand, r.sx, r.sy);
    EXPECT_NEAR(hand->getOpacity(), r.opacity, kOpacityEps);
    EXPECT_EQ(hand->getPosition(), p);
    EXPECT_TRUE(hand->isVisible());
  }
  EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
}

TEST(HintLayerTest, SceneTurnsTheHandAfterStartingABlink) {
  HintScene s;
  Sprite* hand = s.hints->getHand();
  s.hints->BlinkHint({450, 700}, 1.0f, -1);
  // The blink must not touch the rotation after its start, or the angle chosen by the scene would
  // be lost when the delay ends.
  hand->setRotation(-95);
  expectLooks(s, hand, {{1.5, {450, 700}, true, 255}});
  EXPECT_EQ(hand->getRotation(), -95);
}

// ---- ring --------------------------------------------------------------------------------------

TEST(HintLayerTest, RingPulsesAtOnceAndBecomesVisibleAfterTheDelay) {
  HintScene s(kWideFactors);
  Sprite* ring = s.hints->getRing();
  const Vec2 p(200, 300);
  s.hints->HandRotation = 30;
  // The pulse and the delay run side by side: the scale already moves while the opacity is 0.
  // Growth starts at 0.51 s, so at 0.9 s the scale is 0.3 + 0.39 = 0.69; the second pulse starts
  // at 1.02 s and at 1.05 s has come down from 0.8 to 0.77.
  s.hints->RoundHint(p, 1);
  EXPECT_EQ(ring->getLocalZOrder(), 100000);
  EXPECT_EQ(ring->getRotation(), 30);
  // The first pulse starts from the factor; later ones from 0.8 of it. 1.02 s a pulse.
  expectLooks(s, ring,
              {
                  {0.0, p, true, 0, kM},
                  {0.25, p, true, 0, 0.65f * kM},
                  {0.9, p, true, 0, 0.69f * kM},
                  {1.05, p, true, 255, 0.77f * kM},
                  {10.45, p, true, 255, 0.55f * kM},
              });
  // Above every other child of the layer.
  EXPECT_EQ(s.hints->getChildren().back(), ring);
}

TEST(HintLayerTest, RingCalledAgainMovesAndRestartsItsPulse) {
  HintScene s;
  Sprite* ring = s.hints->getRing();
  s.hints->RoundHint({100, 100}, 0);
  // Growth from 0.3 to 0.8 takes 0.5 s and starts at 0.51 s, so at 0.75 s it has run for 0.24 s
  // and the scale is 0.54.
  expectLooks(s, ring, {{0.75, {100, 100}, true, 255, 0.3f + 0.5f * 0.24f / 0.5f}});
  s.hints->RoundHint({400, 500}, 0);
  // Without a delay the ring is at 0.8 when the new pulse takes its first step.
  expectLooks(
      s, ring,
      {{0.75, {400, 500}, true, 255, 1.0f}, {1.0, {400, 500}, true, 255, 0.55f}, {1.25, {400, 500}, true, 255, 0.3f}});
}

TEST(HintLayerTest, HideRingParksItTransparentAndIsHarmlessTwice) {
  HintScene s;
  Sprite* ring = s.hints->getRing();
  s.hints->RoundHint({100, 100}, 0);
  s.at(0.3);
  // The second round hides a ring that is already parked; its times are shifted by 1 s so that
  // they stay ahead of the clock.
  for (int i = 0; i < 2; ++i) {
    s.hints->HideRoundHint();
    expectLooks(s, ring, {{0.3 + i, {10000, 100000}, true, 0}, {0.9 + i, {10000, 100000}, true, 0}});
    EXPECT_EQ(ring->getNumberOfRunningActions(), 0u);
  }
}

// ---- hide everything ---------------------------------------------------------------------------

TEST(HintLayerTest, HideHintParksAllFourSpritesAndStopsThem) {
  HintScene s;
  HintAnimation* hints = s.hints;
  hints->OneWayHintAnimation(0, 100, 200, 400, 200, -1, 2);
  hints->RoundHint({300, 300}, 0);
  hints->ShowTapHintArrow({500, 500}, 20, 0);
  hints->ShowTapHintHand({600, 600}, 0, 0);
  s.at(1.5);
  // Independent sprites: all four run at once.
  for (engine::Node* child : hints->getChildren()) EXPECT_EQ(child->getNumberOfRunningActions(), 1u);

  hints->HideHint();
  // The look at 1.5 s checks the calls themselves; the one at 5 s checks that nothing left behind
  // moves or shows a sprite later.
  for (double t : {1.5, 5.0}) {
    s.at(t);
    SCOPED_TRACE("at " + std::to_string(t) + " s");
    EXPECT_EQ(hints->getHand()->getPosition(), Vec2(10000, 100000));
    EXPECT_EQ(hints->getHand()->getOpacity(), 0);
    EXPECT_EQ(hints->getRing()->getPosition(), Vec2(10000, 100000));
    EXPECT_EQ(hints->getRing()->getOpacity(), 0);
    EXPECT_EQ(hints->getArrow()->getPosition(), Vec2(10000, 10000));
    EXPECT_EQ(hints->getArrow()->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(hints->getTapHand()->getPosition(), Vec2(10000, 10000));
    for (engine::Node* child : hints->getChildren()) EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
  }
}

}  // namespace

// A hint cut short must not leave the hand unseen for the next one.
TEST(HintHandRecovery, DragAfterAnInterruptedDelayedBlinkIsSeen) {
  HintScene s;
  Sprite* hand = s.hints->getHand();
  // Until its 2 s delay ends this blink holds the hand at scale 0, and the hide comes after 1 s.
  s.hints->BlinkHint(Vec2(200, 200), 2.0f, 3);
  s.at(1.0);
  s.hints->HideHint();  // still at scale 0: the delay had not run out
  s.mark();
  s.hints->OneWayHintAnimation(0.5f, 100, 200, 400, 200, 1, 2);
  s.at(1.0);
  EXPECT_TRUE(hand->isVisible());
  // The drag has to set the scale itself, since the hide leaves it at 0. At 1.0 s the delay of 0.5
  // s is over and the slide of 2 s is under way.
  EXPECT_NEAR(hand->getScaleX(), 1.0f, kScaleEps);
  EXPECT_EQ(hand->getOpacity(), 255);
}

TEST(HintHandRecovery, DragAfterOneHiddenInItsPauseIsSeen) {
  HintScene s;
  Sprite* hand = s.hints->getHand();
  s.hints->OneWayHintAnimation(0, 100, 200, 400, 200, 3, 1);
  s.at(1.1);  // in the 0.2 s pause after the first slide: the hand is hidden
  ASSERT_FALSE(hand->isVisible());
  s.hints->HideHint();
  s.mark();
  // Neither the end of the pause nor the hide has made the hand visible, so this call must do it.
  // The look at 0.5 s falls in the middle of the slide, clear of any pause.
  s.hints->OneWayHintAnimation(0, 100, 200, 400, 200, 1, 1);
  s.at(0.5);
  EXPECT_TRUE(hand->isVisible());
  EXPECT_EQ(hand->getOpacity(), 255);
}

TEST(HintHandRecovery, BlinkAfterAnInterruptedDelayedBlinkIsSeen) {
  HintScene s;
  Sprite* hand = s.hints->getHand();
  s.hints->BlinkHint(Vec2(200, 200), 2.0f, 3);
  s.at(0.5);
  s.mark();
  // No hide in between: the new blink replaces the waiting one directly and must bring the scale
  // back from 0 to 1.
  s.hints->BlinkHint(Vec2(300, 300), 2);
  s.at(0.5);
  EXPECT_NEAR(hand->getScaleX(), 1.0f, kScaleEps);
  // At 0.5 s the fade in is just ending, so a frame more or less may leave it a little under 255;
  // the limit is loose for that reason.
  EXPECT_GT(hand->getOpacity(), 200);
}

TEST(HintHandRecovery, ArrowHintAfterAnInterruptedTapArrowHintIsSeen) {
  HintScene s;
  Sprite* arrow = s.hints->getArrow();
  s.hints->ShowTapHintArrow(Vec2(300, 300), 0, 2.0f);
  s.at(0.5);  // still hidden: its delay has not run out
  ASSERT_FALSE(arrow->isVisible());
  s.mark();
  // The tap hint hides the arrow for its own delay and would show it only at its end, which this
  // call cuts off. The arrow hint must therefore show it.
  s.hints->ShowArrowHint(Vec2(400, 400), 0, 0.2f, 2);
  s.at(0.5);
  EXPECT_TRUE(arrow->isVisible());
  EXPECT_TRUE(engine::testing::isShown(arrow));
}
