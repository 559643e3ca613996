// Pictures carried by a skeleton and following one of its bones (toolkit_doll.json: bone "hand"
// at (100, 200), rotated 30 degrees, scale (1, 0.5); its child "finger" 10 units along it).
#include "toolkit/SkeletonSprite.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonNode.h"
#include "helpers/ToolkitScene.h"

using namespace engine;

namespace {

// Hangs sprites on the bones of a skeleton that stands on a scene layer, steps the scene, and
// compares each sprite's position, scale and rotation with the bone's. stick() creates a sprite
// and attaches it. A harness step must then run before anything is read, because the sprite takes
// the bone's values in the per-frame update and not when it is attached. boneAt() gives the
// expected position while an animation moves the bone.
class SkeletonSpriteTest : public ::testing::Test {
 protected:
  ToolkitScene s;
  SkeletonNode* doll = nullptr;

  void SetUp() override {
    doll = SkeletonNode::createWithFile("toolkit_doll.json", "toolkit_doll.atlas");
    // A fatal failure in SetUp() makes gtest skip the test body, so the tests can use doll without
    // checking it.
    ASSERT_NE(doll, nullptr);
    doll->setPosition(300, 300);
    s.layer->addChild(doll);
  }
  // Reports a failed create with EXPECT_NE because the fatal ASSERT form compiles only in
  // functions returning void; null then goes back to the caller with nothing attached.
  SkeletonSprite* stick(const char* bone, float ox = 0, float oy = 0) {
    SkeletonSprite* sprite = SkeletonSprite::create("frame_0.png", doll);
    EXPECT_NE(sprite, nullptr);
    if (sprite) sprite->AttachBone(bone, ox, oy);
    return sprite;
  }
  // The doll's own place at (300, 300) does not enter this value, so it compares directly with the
  // position of a sprite that is the doll's child. The bone must exist, as the result of
  // findBone() is used at once.
  Vec2 boneAt(const char* bone) const {
    SkeletonBone* b = doll->findBone(bone);
    return {b->getWorldX(), b->getWorldY()};
  }
};

TEST_F(SkeletonSpriteTest, BecomesAChildOfTheSkeletonShowingTheWholeImage) {
  SkeletonSprite* sprite = SkeletonSprite::create("frame_0.png", doll);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getParent(), doll);
  EXPECT_EQ(sprite->getLocalZOrder(), 0);
  EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
  EXPECT_EQ(sprite->imageName(), "frame_0.png");
  // Unattached, its update leaves it alone.
  sprite->setPosition(5, 6);
  s.harness.step(3);
  EXPECT_EQ(sprite->getPosition(), Vec2(5, 6));
  EXPECT_EQ(sprite->getScaleX(), 1.0f);
}

TEST_F(SkeletonSpriteTest, FollowsTheBonePlusOffsetFrameByFrame) {
  SkeletonSprite* sprite = stick("hand", 30, 15);
  s.harness.step();
  EXPECT_EQ(sprite->getPosition(), Vec2(130, 215));  // in the skeleton's own space
  doll->setAnimation(0, "slide", false);
  for (int frame = 1; frame <= 70; ++frame) {
    s.harness.step();
    SCOPED_TRACE(frame);
    // The skeleton advances before the per-frame updates: the sprite sits on this frame's pose.
    EXPECT_EQ(sprite->getPosition(), boneAt("hand") + Vec2(30, 15));
  }
  // Less the offset this is 190 - 30 = 160 and 175 - 15 = 160, so the slide has carried the hand
  // from (100, 200) to (160, 160).
  EXPECT_NEAR(sprite->getPositionX(), 190, 1e-3);
  EXPECT_NEAR(sprite->getPositionY(), 175, 1e-3);
}

TEST_F(SkeletonSpriteTest, TakesTheBonesOwnRotationNegatedAndItsScaleCrossed) {
  SkeletonSprite* onHand = stick("hand");
  SkeletonSprite* onFinger = stick("finger");
  s.harness.step();
  // The hand's y scale of 0.5 arrives as the sprite's x scale and its x scale of 1 as the sprite's
  // y. Only a bone with unequal axes can show the crossing.
  EXPECT_FLOAT_EQ(onHand->getScaleX(), 0.5f);
  EXPECT_FLOAT_EQ(onHand->getScaleY(), 1.0f);
  EXPECT_FLOAT_EQ(onHand->getRotation(), -30.0f);
  // The finger's own values, not those accumulated over the hand; its position is accumulated.
  EXPECT_FLOAT_EQ(onFinger->getRotation(), 0.0f);
  EXPECT_FLOAT_EQ(onFinger->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(onFinger->getScaleY(), 1.0f);
  // Ten units along a hand turned 30 degrees add about 8.66 to x and 5 to y, which puts the finger
  // near (108.66, 205).
  EXPECT_NEAR(onFinger->getPositionX(), 100 + 10 * std::cos(30 * M_PI / 180), 1e-3);
  EXPECT_NEAR(onFinger->getPositionY(), 200 + 10 * std::sin(30 * M_PI / 180), 1e-3);
  // An animated rotation follows as well.
  doll->setAnimation(0, "turn", false);
  s.harness.advance(0.5);
  EXPECT_NEAR(onHand->getRotation(), -60.0f, 1e-3);
}

struct FollowCase {
  // Becomes the suffix of the generated test name, where gtest wants unique names of letters and
  // digits.
  const char* name;
  bool scale, rotation;
};
constexpr FollowCase kFollowCases[] = {
    {"Both", true, true}, {"ScaleOff", false, true}, {"RotationOff", true, false}, {"Neither", false, false}};

class FollowSwitches : public SkeletonSpriteTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowSwitches, WhatTheSceneSetsStaysOnlyWhereFollowingIsOff) {
  const FollowCase& c = GetParam();
  SkeletonSprite* sprite = stick("hand");
  sprite->CanUpdateScaling(c.scale);
  sprite->CanUpdateRotation(c.rotation);
  // Scale and rotation are set again before each step, so a followed value has to be overwritten
  // in each frame and not just once after attaching.
  for (int i = 0; i < 3; ++i) {
    sprite->setScale(3);
    sprite->setRotation(45);
    s.harness.step();
    EXPECT_FLOAT_EQ(sprite->getScaleX(), c.scale ? 0.5f : 3.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), c.scale ? 1.0f : 3.0f);
    EXPECT_FLOAT_EQ(sprite->getRotation(), c.rotation ? -30.0f : 45.0f);
    EXPECT_EQ(sprite->getPosition(), Vec2(100, 200));  // the position always follows
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, FollowSwitches, ::testing::ValuesIn(kFollowCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SkeletonSpriteTest, LoweringTheOffsetEachStepSlidesItDown) {
  SkeletonSprite* sprite = stick("hand", 30, 15);
  for (int k = 1; k <= 5; ++k) {
    // The first round lowers the offset from 15 to 14, so the sprite moves from y 215 to 214.
    // After five rounds the offset is 10, the value the re-attached sprite must still carry below.
    sprite->SetOffsetPosition(30, sprite->GetOffsetY() - 1);
    s.harness.step();
    EXPECT_EQ(sprite->GetOffsetY(), 15.0f - static_cast<float>(k));
    EXPECT_EQ(sprite->getPosition(), Vec2(130, 215.0f - static_cast<float>(k)));
  }
  // Re-attaching keeps the offset unless one is given.
  sprite->AttachBone("finger");
  s.harness.step();
  EXPECT_EQ(sprite->getPosition(), boneAt("finger") + Vec2(30, 10));
}

TEST_F(SkeletonSpriteTest, AnUnknownBoneLeavesItWhereItIs) {
  SkeletonSprite* sprite = stick("hand");
  s.harness.step();
  // The sprite was following the hand until now, so the failed lookup has to end that as well. If
  // the old bone were kept, the next step would pull the sprite back to the hand.
  sprite->AttachBone("no such bone", 7, 7);
  sprite->setPosition(1, 2);
  sprite->setScale(2);
  s.harness.step(3);
  EXPECT_EQ(sprite->getPosition(), Vec2(1, 2));
  EXPECT_EQ(sprite->getScaleX(), 2.0f);
}

TEST_F(SkeletonSpriteTest, MissingImageOrSkeletonMakesNothing) {
  EXPECT_EQ(SkeletonSprite::create("no_such_picture.png", doll), nullptr);
  // The failed create must not leave a half-made child on the skeleton.
  EXPECT_EQ(doll->getChildrenCount(), 0u);
  EXPECT_EQ(SkeletonSprite::create("frame_0.png", nullptr), nullptr);
  bool logged = false;
  for (const LogLine& line : LogRecorder::lines())
    logged |= line.priority == LogPriority::Error && line.text.find("no skeleton") != std::string::npos;
  EXPECT_TRUE(logged);
}

// A sprite taken off its skeleton, which then goes away, must not read the dead bone.
TEST_F(SkeletonSpriteTest, TakenOffItsSkeletonItStopsFollowing) {
  SkeletonSprite* sprite = stick("hand");
  s.harness.step();
  // Between the two parents nothing else is sure to hold the sprite, so this reference keeps it
  // alive until the layer has taken it.
  sprite->retain();
  sprite->removeFromParentAndCleanup(false);
  doll->removeFromParent();
  s.layer->addChild(sprite);
  sprite->release();
  // Asks for the per-frame update outright, so that a sprite staying at (9, 9) cannot be put down
  // to an update that no longer runs.
  sprite->scheduleUpdate();
  sprite->setPosition(9, 9);
  s.harness.step(3);
  EXPECT_EQ(sprite->getPosition(), Vec2(9, 9));
}

}  // namespace
