/*
 * Checks sprites on three levels: the state they report, the pixels they draw on a small canvas,
 * and how actions change them while a scene runs. State tests create objects directly and read
 * their getters back. Pixel tests put a sprite under a plain node and pass that to renderScene, so
 * they start no scene. Action tests start a scene first and then advance the harness by a counted
 * number of steps, which makes the moment of a change exact. Textures come from the shared
 * TextureCache, so two users of one image can be compared by pointer.
 */
#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/graphics/Canvas.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "media_fixture.h"

using namespace engine;
using engine_test::kBlue;
using engine_test::kGreen;
using engine_test::kRed;
using engine_test::kWhite;
using engine_test::MediaTest;
using engine_test::near;

namespace {

class SpriteTest : public MediaTest {
 protected:
  // Takes one step with the scene still empty, before the caller adds anything. The steps a test
  // counts afterwards therefore begin with its own action.
  Scene* runScene() {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    harness.step();
    return scene;
  }
};

TEST_F(SpriteTest, CreationVariants) {
  // Loaded first so that each variant below, by name or by texture, must end up with this same
  // cached pointer.
  Texture* quad = TextureCache::instance().addImage("quadrants_48x32.png");
  ASSERT_NE(quad, nullptr);
  struct Case {
    const char* what;
    Sprite* sprite;
    Rect rect;
  };
  // The picture is 48x32, so Rect(24, 0, 24, 16) is its top right quarter. The last case is
  // narrower than a quarter, which shows that the content size follows the rectangle and not the
  // texture.
  const Case cases[] = {
      {"file", Sprite::create("quadrants_48x32.png"), Rect(0, 0, 48, 32)},
      {"file and rect", Sprite::create("quadrants_48x32.png", Rect(24, 0, 24, 16)), Rect(24, 0, 24, 16)},
      {"texture", Sprite::createWithTexture(quad), Rect(0, 0, 48, 32)},
      {"texture and rect", Sprite::createWithTexture(quad, Rect(0, 16, 10, 16)), Rect(0, 16, 10, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.sprite, nullptr);
    EXPECT_EQ(c.sprite->getTexture(), quad);
    EXPECT_EQ(c.sprite->getTextureRect(), c.rect);
    EXPECT_EQ(c.sprite->getContentSize(), c.rect.size);
    EXPECT_EQ(c.sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(c.sprite->imageName(), "quadrants_48x32.png");
    EXPECT_EQ(c.sprite->className(), "Sprite");
  }
  // Without a texture the size is zero and the name empty, but the anchor is already the centre.
  Sprite* empty = Sprite::create();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getTexture(), nullptr);
  EXPECT_EQ(empty->getContentSize(), Size(0, 0));
  EXPECT_EQ(empty->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(empty->imageName(), "");
}

// Everything a swap must keep, set to values that are not the defaults.
struct Looks {
  Vec2 position{100, 200};
  float scaleX = 1.5f, scaleY = 0.5f, rotation = 30;
  Vec2 anchor{0.25f, 0.75f};
  int z = 3, tag = 42;
  uint8_t opacity = 77;
  Color3B color{10, 20, 30};
  bool visible = false;

  // Blending is set to ADDITIVE here but is not part of expectKept: a successful swap is expected
  // to put it back to NORMAL, so each test checks it by itself.
  void apply(Sprite* s, Node* parent) const {
    s->setPosition(position);
    s->setScaleX(scaleX);
    s->setScaleY(scaleY);
    s->setRotation(rotation);
    s->setAnchorPoint(anchor);
    parent->addChild(s, z, tag);
    s->setOpacity(opacity);
    s->setColor(color);
    s->setVisible(visible);
    s->setBlendFunc(BlendFunc::ADDITIVE);
  }
  void expectKept(const Sprite* s) const {
    EXPECT_EQ(s->getPosition(), position);
    EXPECT_EQ(s->getScaleX(), scaleX);
    EXPECT_EQ(s->getScaleY(), scaleY);
    EXPECT_EQ(s->getRotation(), rotation);
    EXPECT_EQ(s->getAnchorPoint(), anchor);
    EXPECT_EQ(s->getLocalZOrder(), z);
    EXPECT_EQ(s->getTag(), tag);
    EXPECT_EQ(s->getOpacity(), opacity);
    EXPECT_EQ(s->getColor(), color);
    EXPECT_EQ(s->isVisible(), visible);
  }
};

TEST_F(SpriteTest, SettingAnImageByNameShowsTheWholeImage) {
  Node* parent = Node::create();
  // Starts from a 10x10 cut, so the 64x40 expected later can come only from replacing the
  // rectangle along with the texture.
  Sprite* s = Sprite::create("quadrants_48x32.png", Rect(0, 0, 10, 10));
  Looks looks;
  looks.apply(s, parent);

  s->setTexture("photo_64x40.jpg");
  EXPECT_EQ(s->getTexture(), TextureCache::instance().getTextureForKey("photo_64x40.jpg"));
  EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 64, 40));
  EXPECT_EQ(s->getContentSize(), Size(64, 40));
  EXPECT_EQ(s->imageName(), "photo_64x40.jpg");
  EXPECT_EQ(s->getBlendFunc(), BlendFunc::NORMAL);
  looks.expectKept(s);

  // A missing file changes nothing at all, the blend function included.
  s->setBlendFunc(BlendFunc::ADDITIVE);
  // The blend function was made additive again just before, because the first swap had left it
  // NORMAL and a wrong reset would not show.
  Texture* before = s->getTexture();
  s->setTexture("missing_picture.png");
  EXPECT_EQ(s->getTexture(), before);
  EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 64, 40));
  EXPECT_EQ(s->imageName(), "photo_64x40.jpg");
  EXPECT_EQ(s->getBlendFunc(), BlendFunc::ADDITIVE);
  looks.expectKept(s);
}

TEST_F(SpriteTest, SettingATextureKeepsTheRectangleExceptOnAnEmptySprite) {
  Node* parent = Node::create();
  Texture* photo = TextureCache::instance().addImage("photo_64x40.jpg");
  Looks looks;

  Sprite* s = Sprite::create("quadrants_48x32.png");
  looks.apply(s, parent);
  // The photo is 64x40, yet the sprite goes on showing a 48x32 part of it: passing a texture keeps
  // the old rectangle, unlike passing a file name.
  s->setTexture(photo);
  EXPECT_EQ(s->getTexture(), photo);
  EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 48, 32));
  EXPECT_EQ(s->getContentSize(), Size(48, 32));
  EXPECT_EQ(s->getBlendFunc(), BlendFunc::NORMAL);
  EXPECT_EQ(s->imageName(), "photo_64x40.jpg");
  looks.expectKept(s);

  Sprite* empty = Sprite::create();
  looks.apply(empty, parent);
  // An empty sprite has no rectangle worth keeping, so it takes the whole 64x40 of the texture.
  empty->setTexture(photo);
  EXPECT_EQ(empty->getTextureRect(), Rect(0, 0, 64, 40));
  EXPECT_EQ(empty->getContentSize(), Size(64, 40));
  EXPECT_EQ(empty->getBlendFunc(), BlendFunc::NORMAL);
  looks.expectKept(empty);
}

// Flips mirror the picture inside its rectangle: the box, anchor and children do not move.
TEST_F(SpriteTest, FlipsMirrorOnlyThePicture) {
  struct Case {
    bool flipX, flipY;
    Color4B topLeft, bottomRight;
  };
  // Unflipped, the corners are red, green, blue and white in reading order. With flipX the top
  // left shows what was top right, green, and the bottom right shows what was bottom left, blue.
  const Case cases[] = {
      {false, false, kRed, kWhite},
      {true, false, kGreen, kBlue},
      {false, true, kBlue, kGreen},
      {true, true, kWhite, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
    Node* root = Node::create();
    Sprite* s = Sprite::create("quadrants_48x32.png");
    // With the centre anchor, 24 - 48/2 = 0 and 16 - 32/2 = 0, so the sprite covers the 48x32
    // canvas exactly.
    s->setPosition(24, 16);
    Node* child = Node::create();
    child->setPosition(5, 6);
    s->addChild(child);
    root->addChild(s);
    // Box and child position are taken before the flips, so the comparison below is with the
    // unflipped state.
    Rect box = s->getBoundingBox();
    Vec2 childWorld = child->convertToWorldSpace({0, 0});
    s->setFlippedX(c.flipX);
    s->setFlippedY(c.flipY);
    EXPECT_EQ(s->getBoundingBox(), box);
    EXPECT_EQ(child->convertToWorldSpace({0, 0}), childWorld);
    EXPECT_EQ(s->isFlippedX(), c.flipX);
    EXPECT_EQ(s->isFlippedY(), c.flipY);

    Canvas canvas(48, 32);
    renderScene(root, canvas);
    // Both samples lie one pixel in from opposite corners, well inside their quarters, where the
    // picture's edges and the borders between colours do not matter.
    EXPECT_TRUE(near(canvas.pixel(1, 1), c.topLeft));
    EXPECT_TRUE(near(canvas.pixel(46, 30), c.bottomRight));
  }
}

TEST_F(SpriteTest, FlipActionsSetTheFlags) {
  Scene* scene = runScene();
  Sprite* s = Sprite::create("frame_0.png");
  Node* plain = Node::create();
  scene->addChild(s);
  scene->addChild(plain);
  // Flips take no time, so one step completes the whole sequence.
  s->runAction(Sequence::create(FlipX::create(true), FlipY::create(true)));
  plain->runAction(FlipX::create(true));  // no effect on a node that is not a sprite
  harness.step();
  EXPECT_TRUE(s->isFlippedX());
  EXPECT_TRUE(s->isFlippedY());
  // The action sets the flag to the given value instead of toggling it, and flipping one axis
  // leaves the other as it was.
  s->runAction(FlipX::create(false));
  harness.step();
  EXPECT_FALSE(s->isFlippedX());
  EXPECT_TRUE(s->isFlippedY());
}

TEST_F(SpriteTest, PatternNamesFrames) {
  // Both ends of the range count: 0 to 2 gives three frames, and 3 x 0.1 s makes the duration 0.3
  // s.
  Animation* a = Animation::createWithFormat("frame_%d.png", 0, 2, 0.1f);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->frameCount(), 3u);
  EXPECT_EQ(a->getFrames()[2].name, "frame_2.png");
  EXPECT_NE(a->getFrames()[2].texture, nullptr);
  EXPECT_FLOAT_EQ(a->getDuration(), 0.3f);

  // The width in %03d pads 9 to 009, and %% becomes a single percent sign.
  Animation* padded = Animation::createWithFormat("walk%03d_%%.png", 9, 10, 0.1f);
  ASSERT_NE(padded, nullptr);
  EXPECT_EQ(padded->getFrames()[0].name, "walk009_%.png");
  EXPECT_EQ(padded->getFrames()[1].name, "walk010_%.png");
  // A pattern needs an integer placeholder: %s has the wrong type and a plain name has none, and
  // both give null instead of an animation.
  EXPECT_EQ(Animation::createWithFormat("frame_%s.png", 0, 1, 0.1f), nullptr);
  EXPECT_EQ(Animation::createWithFormat("frame.png", 0, 1, 0.1f), nullptr);
}

// Frame k shows from k x delay after the start; at the end the sprite goes back to its own
// picture (rectangle and size included) or keeps the last frame.
TEST_F(SpriteTest, FrameAnimationTimingAndLastFrame) {
  for (bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "restore" : "keep last");
    Scene* scene = runScene();
    // The 20x20 cut differs from all the frame sizes (10, 12 and 14), so a restore that brought
    // back the texture alone would be noticed.
    Sprite* s = Sprite::create("quadrants_48x32.png", Rect(0, 0, 20, 20));
    s->setBlendFunc(BlendFunc::ADDITIVE);
    scene->addChild(s);
    Animation* animation = Animation::createWithFormat("frame_%d.png", 0, 2, 0.1f);
    animation->setRestoreOriginalFrame(restore);
    auto* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
    s->runAction(animate);
    // 60 frames a second: 0.1 s is 6 frames.
    struct Expect {
      // Steps taken since the action was started, not since the previous entry.
      int frame;
      const char* image;
      float size;
    };
    // Samples the edges of each frame's turn: step 5 still shows frame_0 and step 6, at 0.1 s,
    // already frame_1. Step 17 is the last one before the end at 0.3 s.
    const Expect timeline[] = {{1, "frame_0.png", 10},  {5, "frame_0.png", 10},  {6, "frame_1.png", 12},
                               {11, "frame_1.png", 12}, {12, "frame_2.png", 14}, {17, "frame_2.png", 14}};
    int stepped = 0;
    for (const Expect& e : timeline) {
      // Steps by the difference, for example 5 - 1 = 4 for the second entry.
      harness.step(e.frame - stepped);
      stepped = e.frame;
      SCOPED_TRACE(::testing::Message() << "after frame " << e.frame);
      EXPECT_EQ(s->imageName(), e.image);
      EXPECT_EQ(s->getContentSize(), Size(e.size, e.size));
      EXPECT_EQ(s->getTextureRect(), Rect(0, 0, e.size, e.size));
      EXPECT_EQ(s->getBlendFunc(), BlendFunc::NORMAL);
      EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
      // A purge while it runs changes nothing it shows.
      TextureCache::instance().removeAllTextures();
    }
    harness.step();  // 0.3 s: the animation ends
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    if (restore) {
      EXPECT_EQ(s->imageName(), "quadrants_48x32.png");
      EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 20, 20));
      EXPECT_EQ(s->getContentSize(), Size(20, 20));
    } else {
      EXPECT_EQ(s->imageName(), "frame_2.png");
      EXPECT_EQ(s->getContentSize(), Size(14, 14));
    }
  }
}

TEST_F(SpriteTest, StoppingAnAnimationEarlyRestoresWhenAsked) {
  Scene* scene = runScene();
  Sprite* s = Sprite::create("frame_2.png");
  scene->addChild(s);
  // The missing image still takes up its 0.1 s, so frame_1 is not due before step 12.
  Animation* animation = Animation::create({"frame_0.png", "no_such_frame.png", "frame_1.png"}, 0.1f);
  animation->setRestoreOriginalFrame(true);
  s->runAction(Animate::create(animation));
  harness.step(7);  // the missing frame's turn: the picture stays as it was
  EXPECT_EQ(s->imageName(), "frame_0.png");
  harness.step(6);
  EXPECT_EQ(s->imageName(), "frame_1.png");
  // This is step 13 of 18, so the restore comes from the stop and not from the animation reaching
  // its end.
  s->stopAllActions();
  EXPECT_EQ(s->imageName(), "frame_2.png");
  EXPECT_EQ(s->getContentSize(), Size(14, 14));
}

TEST_F(SpriteTest, TintMultipliesThePicture) {
  Node* root = Node::create();
  Sprite* s = Sprite::create("quadrants_48x32.png");
  s->setPosition(24, 16);
  // Each channel is multiplied by tint/255: white becomes (255, 0, 128), red keeps its 255, and
  // green turns black because the tint has no green.
  s->setColor(Color3B{255, 0, 128});
  root->addChild(s);
  Canvas canvas(48, 32);
  renderScene(root, canvas);
  EXPECT_TRUE(near(canvas.pixel(1, 1), Color4B(255, 0, 0, 255)));  // red
  EXPECT_TRUE(near(canvas.pixel(30, 1), Color4B(0, 0, 0, 255)));  // green
  EXPECT_TRUE(near(canvas.pixel(30, 30), Color4B(255, 0, 128, 255)));  // white
}

}  // namespace
