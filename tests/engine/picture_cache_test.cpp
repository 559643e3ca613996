// The picture cache: drawings served from a copy come out as drawn directly, a copy follows the
// changes of its picture, and the cache keeps to its budget.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/graphics/Canvas.h"
#include "engine/graphics/PictureCache.h"
#include "engine/graphics/Releaser.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Transition.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// A picture with detail everywhere (so every filter weight shows): a gradient with a grid, and
// for a translucent one an alpha ramp and a hole.
Texture* detailedPicture(int w, int h, bool opaque) {
  cairo_surface_t* s = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.9, 0.2, 0.1, opaque ? 1 : 0.3);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.7, 0.9, 1);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  cairo_set_source_rgb(cr, 1, 1, 0.2);
  for (int x = 3; x < w; x += 7) cairo_rectangle(cr, x, 0, 1, h);
  for (int y = 2; y < h; y += 5) cairo_rectangle(cr, 0, y, w, 1);
  cairo_fill(cr);
  if (!opaque) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, w * 0.3, h * 0.6, std::min(w, h) * 0.15, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  Texture* t = Texture::createWithSurface(s);
  cairo_surface_destroy(s);
  return t;
}

struct Drawing {
  const char* what;
  bool opaque;
  float x, y;  // position in the layer
  float scaleX, scaleY;  // the sprite's
  float rotation;
  Color3B tint;
  uint8_t opacity;
  BlendFunc blend;
  bool flipX;
  float layerScaleY;  // the scene layer's squash about its centre
  Rect part;  // of the 40 x 30 picture; empty: all of it
  bool copiedAtOnce;  // an opaque picture resampled at an opacity: copied the first time it is seen
};

// The drawing on a 160 x 120 canvas over a grey ground, `frames` times.
struct Frame {
  Canvas canvas{160, 120};
};

void drawFrames(const Drawing& d, Texture* picture, Canvas& canvas, int frames) {
  Node* root = Node::create();
  LayerColor* ground = LayerColor::create(Color4B(90, 100, 110, 255), 160, 120);
  root->addChild(ground);
  Node* layer = Node::create();
  layer->setContentSize({160, 120});
  layer->setAnchorPoint({0.5f, 0.5f});
  layer->setPosition(80, 60);
  layer->setScaleY(d.layerScaleY);
  root->addChild(layer);
  Sprite* s = d.part.hasArea() ? Sprite::createWithTexture(picture, d.part) : Sprite::createWithTexture(picture);
  s->setPosition(d.x, d.y);
  s->setScale(d.scaleX, d.scaleY);
  s->setRotation(d.rotation);
  s->setColor(d.tint);
  s->setOpacity(d.opacity);
  s->setBlendFunc(d.blend);
  s->setFlippedX(d.flipX);
  layer->addChild(s);
  root->retain();
  for (int k = 0; k < frames; ++k) {
    canvas.clear(Color4B(0, 0, 0, 255));
    renderScene(root, canvas);
  }
  root->release();
}

void drawFrames(const Drawing& d, Canvas& canvas, int frames) {
  drawFrames(d, detailedPicture(40, 30, d.opaque), canvas, frames);
}

// The detailed picture cut to a disc in its middle, transparent all round it (a round brush).
Texture* discPicture(int w, int h) {
  Texture* detailed = detailedPicture(w, h, false);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_arc(cr, w * 0.5, h * 0.5, std::min(w, h) * 0.3, 0, 2 * M_PI);
  cairo_clip(cr);
  cairo_set_source_surface(cr, detailed->surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  Texture* t = Texture::createWithSurface(s);
  cairo_surface_destroy(s);
  return t;
}

// The largest difference of a channel between two canvases, and where.
int largestDifference(const Canvas& a, const Canvas& b, std::string* where) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const uint32_t p = reinterpret_cast<const uint32_t*>(a.data() + y * a.stride())[x];
      const uint32_t q = reinterpret_cast<const uint32_t*>(b.data() + y * b.stride())[x];
      for (int shift = 0; shift < 32; shift += 8) {
        const int d = std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
        if (d > most) {
          most = d;
          *where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
  return most;
}

class PictureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { PictureCache::instance().setBudget(kBudget); }
  void TearDown() override {
    PictureCache::instance().clear();
    PictureCache::instance().setBudget(kBudget);
    PictureCache::instance().setEnabled(true);
  }
  static constexpr std::size_t kBudget = std::size_t(64) << 20;
  engine::testing::Harness harness_;
};

const BlendFunc kNormal = BlendFunc::NORMAL;
const Color3B kWhite = Color3B::WHITE;
const Color3B kTint{255, 140, 60};

// Drawings of every kind a copy is made for.
const Drawing kDrawings[] = {
    {"opaque, the scene's squash", true, 70.3f, 50.6f, 1, 1, 0, kWhite, 255, kNormal, false, 0.8f, {}, false},
    {"translucent, the other squash", false, 61, 47.5f, 1, 1, 0, kWhite, 255, kNormal, false, 0.85f, {}, false},
    {"scaled up", false, 80, 60, 1.7f, 1.3f, 0, kWhite, 255, kNormal, false, 1, {}, false},
    {"tinted, not scaled", false, 50, 40, 1, 1, 0, kTint, 255, kNormal, false, 1, {}, false},
    {"tinted and squashed", true, 72.2f, 55, 1, 1, 0, kTint, 255, kNormal, false, 0.8f, {}, false},
    {"turned", false, 77.7f, 61.2f, 1, 1, 33, kWhite, 255, kNormal, false, 1, {}, false},
    {"turned, squashed, tinted, half seen",
     false,
     80,
     60,
     1.2f,
     1.2f,
     200,
     kTint,
     128,
     kNormal,
     false,
     0.8f,
     {},
     false},
    {"a right angle, mirrored", false, 60, 50, 1, 1, 90, kWhite, 255, kNormal, true, 1, {}, false},
    {"half opacity, squashed (a fade)", true, 80, 60, 1, 1, 0, kWhite, 128, kNormal, false, 0.8f, {}, true},
    {"added, scaled", false, 80, 60, 1.5f, 1.5f, 0, kWhite, 200, BlendFunc::ADDITIVE, false, 1, {}, false},
    {"part of an atlas, squashed", false, 60, 60, 2, 2, 0, kWhite, 255, kNormal, false, 0.8f, {5.5f, 4, 20, 14}, false},
    {"turned, half opacity", false, 77.7f, 61.2f, 1, 1, 33, kWhite, 128, kNormal, false, 1, {}, false},
    {"opaque, turned, half opacity", true, 77.7f, 61.2f, 1, 1, 33, kWhite, 128, kNormal, false, 1, {}, false},
    {"turned and squashed: sheared", false, 80, 60, 1.2f, 1.2f, 200, kWhite, 255, kNormal, false, 0.8f, {}, false},
    {"off the edge", true, 150, 10, 1.3f, 1.3f, 10, kWhite, 255, kNormal, false, 0.8f, {}, false},
};

TEST_F(PictureCacheTest, ACopyDrawsWhatTheDirectPathDraws) {
  for (const Drawing& d : kDrawings) {
    SCOPED_TRACE(d.what);
    PictureCache& cache = PictureCache::instance();
    cache.clear();
    cache.setEnabled(false);
    Canvas direct(160, 120);
    drawFrames(d, direct, 3);
    EXPECT_EQ(cache.copies(), 0u);

    cache.setEnabled(true);
    const PictureCache::Counts before = cache.counts();
    Canvas cached(160, 120);
    drawFrames(d, cached, 3);  // seen, copied, served (or copied, served, served)
    EXPECT_EQ(cache.counts().made - before.made, 1u);
    EXPECT_EQ(cache.counts().hits - before.hits, d.copiedAtOnce ? 2u : 1u);
    std::string where;
    EXPECT_EQ(largestDifference(direct, cached, &where), 0) << "at " << where;
    Canvas second(160, 120);
    drawFrames(d, second, 1);
    EXPECT_EQ(largestDifference(direct, second, &where), 0) << "second " << where;
  }
}

// A copy with transparent margins is composited over its content only, for the blends that leave
// what is under a transparent pixel alone; a blend that replaces what is there still writes the
// margins. Either way the canvas comes out as drawn directly.
TEST_F(PictureCacheTest, ACopyWithTransparentMarginsDrawsWhatTheDirectPathDraws) {
  const BlendFunc erase{BlendFunc::ZERO, BlendFunc::ONE_MINUS_SRC_ALPHA};
  const Drawing cases[] = {
      {"turned", false, 77.7f, 61.2f, 1.5f, 1.5f, 33, kWhite, 255, kNormal, false, 1, {}, false},
      {"turned, tinted, half opacity, squashed",
       false,
       80,
       60,
       1.2f,
       1.2f,
       200,
       kTint,
       128,
       kNormal,
       false,
       0.8f,
       {},
       false},
      {"added, scaled", false, 80, 60, 1.5f, 1.5f, 0, kWhite, 200, BlendFunc::ADDITIVE, false, 1, {}, false},
      {"erasing, turned", false, 70.4f, 52, 1.3f, 1.3f, 71, kWhite, 255, erase, false, 1, {}, false},
      {"replacing, turned", false, 70.4f, 52, 1.3f, 1.3f, 71, kWhite, 255, BlendFunc::DISABLE, false, 1, {}, false},
      {"replacing, squashed", false, 66, 58.5f, 1.1f, 1.1f, 0, kWhite, 255, BlendFunc::DISABLE, false, 0.8f, {}, false},
  };
  for (const Drawing& d : cases) {
    SCOPED_TRACE(d.what);
    PictureCache& cache = PictureCache::instance();
    cache.clear();
    Texture* brush = discPicture(40, 30);
    cache.setEnabled(false);
    Canvas direct(160, 120);
    drawFrames(d, brush, direct, 1);
    cache.setEnabled(true);
    const PictureCache::Counts before = cache.counts();
    Canvas cached(160, 120);
    drawFrames(d, brush, cached, 3);  // seen, copied, served
    EXPECT_EQ(cache.counts().hits - before.hits, 1u);
    std::string where;
    EXPECT_EQ(largestDifference(direct, cached, &where), 0) << "at " << where;
  }
}

}  // namespace

namespace {

// A painting canvas shown through the scene's squash (as the painting shows its canvases), and
// what has been painted into it so far.
struct Painting {
  RenderTexture* canvas;
  Node* root;
  Sprite* brush;
  int width, height;
  int dabs = 0;
  // The size of a frame that shows all of the canvas.
  int frameWidth() const { return width * 5 / 4 + 10; }
  int frameHeight() const { return height * 4 / 5 + 40; }
  explicit Painting(int w = 120, int h = 100) : width(w), height(h) {
    canvas = RenderTexture::create(width, height);
    canvas->setPosition(float(frameWidth()) / 2, float(frameHeight()) / 2);
    canvas->setScale(1.25f, 0.8f);
    root = Node::create();
    root->addChild(canvas);
    root->retain();
    brush = Sprite::createWithTexture(detailedPicture(12, 10, false));
    brush->retain();
  }
  ~Painting() {
    brush->release();
    root->release();
  }
  // `count` dabs, spread over `spread` x 0.8 `spread` units from the canvas's lower left (every
  // other one from its upper right when `bothCorners`).
  void paint(int count, int spread = 100, bool bothCorners = false) {
    for (int k = 0; k < count; ++k, ++dabs) {
      const float x = float(10 + (dabs * 7) % spread), y = float(12 + (dabs * 5) % (spread * 4 / 5));
      const bool far = bothCorners && dabs % 2 == 1;
      brush->setPosition(far ? float(width) - x : x, far ? float(height) - y : y);
      brush->setRotation(float(dabs * 23));
      canvas->visit(brush);
    }
  }
  void draw(Canvas& target) {
    target.clear(Color4B(0, 0, 0, 255));
    renderScene(root, target);
  }
};

}  // namespace

TEST_F(PictureCacheTest, ACopyFollowsWhatIsPaintedIntoItsPicture) {
  struct Case {
    const char* what;
    int dabsBetweenFrames;
    int spread;  // units of the canvas the dabs fall in
    int clearedAtFrame;  // the canvas made transparent again before this frame's dabs (-1: never)
    double mostRedone;  // of the copy's pixels, over the four frames
    int width;  // of the canvas (its height is 5/6 of it)
    bool bothCorners;  // dabs in its two far corners, nothing between
  };
  // However many dabs fall between two frames, the copy is redone over their box only; a canvas
  // cleared is redone all over (and what shows of it is found anew). A large canvas is shown
  // where it is painted only, tile by tile.
  const Case cases[] = {{"a dab a frame", 1, 100, -1, 1.0, 120, false},
                        {"a stroke a frame", 12, 100, -1, 4.0, 120, false},
                        {"more changes than the picture remembers", 40, 100, -1, 4.0, 120, false},
                        {"a long stroke in a corner", 40, 20, -1, 0.5, 120, false},
                        {"cleared, then painted again", 12, 20, 2, 1.5, 120, false},
                        {"a large canvas painted in two far corners", 12, 60, -1, 4.0, 480, true},
                        {"a large canvas cleared, then painted again", 12, 60, 1, 5.0, 480, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureCache& cache = PictureCache::instance();
    cache.clear();
    Painting painting(c.width, c.width * 5 / 6);
    Canvas cached(painting.frameWidth(), painting.frameHeight()), direct(painting.frameWidth(), painting.frameHeight());
    painting.paint(3, c.spread, c.bothCorners);
    painting.draw(cached);
    painting.draw(cached);  // the copy is made
    const PictureCache::Counts before = cache.counts();
    for (int frame = 0; frame < 4; ++frame) {
      if (frame == c.clearedAtFrame) painting.canvas->clear(0, 0, 0, 0);
      painting.paint(c.dabsBetweenFrames, c.spread, c.bothCorners);
      painting.draw(cached);
      cache.setEnabled(false);
      painting.draw(direct);
      cache.setEnabled(true);
      std::string where;
      ASSERT_EQ(largestDifference(direct, cached, &where), 0) << "frame " << frame << " at " << where;
    }
    EXPECT_EQ(cache.counts().updated - before.updated, 4u);
    // Shown at 1.25 x 0.8, the copy has as many pixels as the canvas.
    const double copyPixels = double(painting.width) * double(painting.height);
    EXPECT_LE(double(cache.counts().pixelsRedone - before.pixelsRedone), c.mostRedone * copyPixels);
  }
}

TEST_F(PictureCacheTest, MovesByWholePixelsReuseTheCopyAndTweensMakeNone) {
  PictureCache& cache = PictureCache::instance();
  Texture* picture = detailedPicture(40, 30, false);
  Node* layer = Node::create();
  layer->setScaleY(0.8f);
  Sprite* s = Sprite::createWithTexture(picture);
  layer->addChild(s);
  layer->retain();
  Canvas canvas(160, 120), direct(160, 120);
  auto frameAt = [&](float x, float y, float scale) {
    s->setPosition(x, y);
    s->setScale(scale);
    canvas.clear(Color4B(0, 0, 0, 255));
    renderScene(layer, canvas);
  };

  // A pulse: a new scale every frame, so nothing is worth a copy.
  cache.clear();
  for (int k = 0; k < 30; ++k) frameAt(80, 60, 1.0f + 0.01f * float(k));
  EXPECT_EQ(cache.copies(), 0u);

  // An animation's loop of three poses: copied in its second round, served from the third on.
  cache.clear();
  for (int k = 0; k < 6; ++k) frameAt(80.25f + float(k % 3), 60, 1.0f + 0.1f * float(k % 3));
  EXPECT_EQ(cache.copies(), 3u);
  const PictureCache::Counts loop = cache.counts();
  for (int k = 0; k < 6; ++k) frameAt(80.25f + float(k % 3), 60, 1.0f + 0.1f * float(k % 3));
  EXPECT_EQ(cache.counts().hits - loop.hits, 6u);

  // A loop whose copies would fill more than the budget: they would go before they are used
  // again, so none is made.
  cache.clear();
  cache.setBudget(64 * 1024);
  for (int k = 0; k < 90; ++k) frameAt(80, 60, 1.0f + 0.01f * float(k % 30));
  EXPECT_EQ(cache.copies(), 0u);
  cache.setBudget(kBudget);

  // An iris: grown far over the canvas, closing and opening again through the same scales, and
  // again at the next scene change. A copy of the grown picture would take the room of many
  // copies of still pictures, and each scale comes back only now and then: none is made. Held at
  // one scale, it is copied on its third frame.
  cache.clear();
  for (int round = 0; round < 2; ++round) {
    for (int k = 0; k < 10; ++k) frameAt(80, 60, 14.0f - 0.5f * float(k));
    for (int k = 9; k >= 0; --k) frameAt(80, 60, 14.0f - 0.5f * float(k));
    frameAt(80, 60, 1.0f);
  }
  EXPECT_EQ(cache.copies(), 1u);  // the picture at its own size between the rounds
  cache.clear();
  frameAt(80, 60, 8.5f);
  frameAt(80, 60, 8.5f);
  EXPECT_EQ(cache.copies(), 0u);
  frameAt(80, 60, 8.5f);
  EXPECT_EQ(cache.copies(), 1u);

  // A conveyor: whole pixels along x, the same fraction of a pixel in y.
  frameAt(30, 60, 1.1f);
  frameAt(30, 60, 1.1f);
  const PictureCache::Counts before = cache.counts();
  for (int k = 1; k <= 10; ++k) {
    frameAt(30 + 9.0f * float(k), 60, 1.1f);
    cache.setEnabled(false);
    direct.clear(Color4B(0, 0, 0, 255));
    renderScene(layer, direct);
    cache.setEnabled(true);
    std::string where;
    EXPECT_EQ(largestDifference(direct, canvas, &where), 0) << "step " << k << " at " << where;
  }
  EXPECT_EQ(cache.counts().hits - before.hits, 10u);
  EXPECT_EQ(cache.counts().made - before.made, 0u);
  layer->release();
}

TEST_F(PictureCacheTest, KeepsToItsBudgetAndEmptiesWithTheTextureCache) {
  PictureCache& cache = PictureCache::instance();
  cache.clear();
  Texture* picture = detailedPicture(40, 30, true);
  Node* root = Node::create();
  root->retain();
  // Twenty pictures at twenty scales, each about 7 KB resampled and drawn twice running (so each
  // is worth a copy), in a budget of 40 KB.
  cache.setBudget(40 * 1024);
  for (int k = 0; k < 40; ++k) {
    Sprite* s = Sprite::createWithTexture(picture);
    s->setPosition(80, 60);
    s->setScale(1.2f + 0.05f * float(k / 2));
    root->addChild(s);
  }
  Canvas canvas(160, 120);
  for (int frame = 0; frame < 3; ++frame) {
    renderScene(root, canvas);
    EXPECT_LE(cache.bytes() + cache.pooledBytes(), cache.budget());
  }
  EXPECT_GT(cache.copies(), 0u);
  EXPECT_LT(cache.copies(), 20u);

  // A copy larger than a quarter of the budget is never made: the picture is drawn directly.
  cache.setBudget(16 * 1024);
  EXPECT_LE(cache.bytes(), 16u * 1024);
  cache.clear();
  Sprite* big = Sprite::createWithTexture(picture);
  big->setScale(3);
  big->setPosition(80, 60);
  Node* alone = Node::create();
  alone->addChild(big);
  for (int frame = 0; frame < 3; ++frame) renderScene(alone, canvas);
  EXPECT_EQ(cache.copies(), 0u);

  cache.setBudget(kBudget);
  for (int frame = 0; frame < 2; ++frame) renderScene(root, canvas);
  ASSERT_GT(cache.copies(), 0u);
  TextureCache::instance().removeUnusedTextures();
  EXPECT_EQ(cache.copies(), 0u);
  for (int frame = 0; frame < 2; ++frame) renderScene(root, canvas);
  ASSERT_GT(cache.copies(), 0u);
  TextureCache::instance().removeAllTextures();
  EXPECT_EQ(cache.copies(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);

  // A picture that goes takes its copies with it.
  for (int frame = 0; frame < 2; ++frame) renderScene(alone, canvas);
  const std::size_t withBig = cache.copies();
  ASSERT_GT(withBig, 0u);
  alone->removeAllChildren();
  AutoreleasePool::drain();
  root->release();
  AutoreleasePool::drain();
  EXPECT_EQ(cache.copies(), 0u);
}

// A tinted picture whose turn changes every frame (a skeleton's part) is tinted once and kept:
// the same pixels as tinting it every frame, tinted again when its picture is painted into, and
// gone with the texture cache.
TEST_F(PictureCacheTest, ATintedTurningPictureIsTintedOnce) {
  PictureCache& cache = PictureCache::instance();
  cache.clear();
  Painting painting;
  painting.paint(5);
  painting.canvas->getSprite()->setColor(kTint);
  Canvas cached(160, 120), direct(160, 120);
  const auto frame = [&](int k) {
    painting.canvas->setRotation(3.0f + 0.37f * float(k));
    painting.draw(cached);
    cache.setEnabled(false);
    painting.draw(direct);
    cache.setEnabled(true);
  };
  const uint64_t before = cache.counts().tinted;
  for (int k = 0; k < 6; ++k) {
    frame(k);
    std::string where;
    ASSERT_EQ(largestDifference(direct, cached, &where), 0) << "frame " << k << " at " << where;
  }
  EXPECT_EQ(cache.counts().tinted - before, 1u);  // seen, then tinted once
  EXPECT_EQ(cache.tintedParts(), 1u);
  EXPECT_EQ(cache.copies(), 0u);  // a new turn every frame: nothing to copy

  painting.paint(3);
  for (int k = 6; k < 9; ++k) {
    frame(k);
    std::string where;
    ASSERT_EQ(largestDifference(direct, cached, &where), 0) << "frame " << k << " at " << where;
  }
  EXPECT_EQ(cache.counts().tinted - before, 2u);  // tinted again once after the painting
  EXPECT_GT(cache.tintedPartBytes(), 0u);

  TextureCache::instance().removeAllTextures();
  EXPECT_EQ(cache.tintedParts(), 0u);
  EXPECT_EQ(cache.tintedPartBytes(), 0u);
}

TEST_F(PictureCacheTest, CopiesThatGoLeaveTheirPixelsToTheNextWithinTheBudget) {
  PictureCache& cache = PictureCache::instance();
  cache.setBudget(0);  // nothing kept from earlier tests
  cache.setBudget(kBudget);
  Texture* picture = detailedPicture(40, 30, false);
  Node* root = Node::create();
  root->retain();
  Sprite* s = Sprite::createWithTexture(picture);
  s->setPosition(80, 60);
  root->addChild(s);
  Canvas canvas(160, 120), direct(160, 120);
  auto twoFramesAt = [&](float scale) {
    s->setScale(scale);
    for (int frame = 0; frame < 2; ++frame) {
      canvas.clear(Color4B(0, 0, 0, 255));
      renderScene(root, canvas);
    }
  };
  // About 20 KB resampled: worth keeping once it goes.
  twoFramesAt(2.5f);
  ASSERT_EQ(cache.copies(), 1u);
  const std::size_t first = cache.bytes();
  cache.clear();
  EXPECT_EQ(cache.bytes(), 0u);
  EXPECT_EQ(cache.pooledBytes(), first);

  // A copy a little smaller takes those pixels; one much smaller or larger takes new ones.
  twoFramesAt(2.4f);
  EXPECT_EQ(cache.pooledBytes(), 0u);
  EXPECT_EQ(cache.bytes(), first);
  cache.setEnabled(false);
  direct.clear(Color4B(0, 0, 0, 255));
  renderScene(root, direct);
  cache.setEnabled(true);
  std::string where;
  EXPECT_EQ(largestDifference(direct, canvas, &where), 0) << "at " << where;
  twoFramesAt(1.4f);
  twoFramesAt(3.5f);
  EXPECT_EQ(cache.copies(), 3u);
  EXPECT_EQ(cache.pooledBytes(), 0u);

  // The pixels kept and the copies stay within the budget: a quarter of it kept at most.
  cache.setBudget(3 * first);
  EXPECT_LE(cache.bytes() + cache.pooledBytes(), cache.budget());
  cache.clear();
  EXPECT_LE(cache.pooledBytes(), cache.budget() / 4);
  cache.setBudget(kBudget);
  root->release();
}

// Emptying the cache (a scene change) leaves the pool what it keeps and hands the rest to be freed
// off the drawing thread: round after round, nothing of it is seen again, and the next copies
// draw what the direct path draws.
TEST_F(PictureCacheTest, EmptyingHandsWhatItFreesAwayAndTheNextCopiesDrawTheSame) {
  PictureCache& cache = PictureCache::instance();
  cache.setBudget(0);  // nothing kept from earlier tests
  cache.setBudget(1024 * 1024);
  Texture* picture = detailedPicture(40, 30, true);
  Node* root = Node::create();
  root->retain();
  // Twelve copies of 10 to 50 KB: more than the pool keeps (a quarter of the budget).
  for (int k = 0; k < 12; ++k) {
    Sprite* s = Sprite::createWithTexture(picture);
    s->setPosition(80, 60);
    s->setScale(1.5f + 0.15f * float(k));
    s->setColor(k % 3 == 0 ? kTint : Color3B::WHITE);
    root->addChild(s);
  }
  Canvas canvas(160, 120), direct(160, 120);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    for (int frame = 0; frame < 2; ++frame) {
      canvas.clear(Color4B(0, 0, 0, 255));
      renderScene(root, canvas);
    }
    ASSERT_GT(cache.copies(), 0u);
    cache.setEnabled(false);
    direct.clear(Color4B(0, 0, 0, 255));
    renderScene(root, direct);
    cache.setEnabled(true);
    std::string where;
    EXPECT_EQ(largestDifference(direct, canvas, &where), 0) << "at " << where;
    cache.clear();
    EXPECT_EQ(cache.copies(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_EQ(cache.tintedParts(), 0u);
    EXPECT_GT(cache.pooledBytes(), 0u);
    EXPECT_LE(cache.pooledBytes(), cache.budget() / 4);
    if (round % 5 == 4) waitForReleases();
  }
  waitForReleases();
  cache.setBudget(kBudget);
  root->release();
}

TEST_F(PictureCacheTest, ANewScenesCopiesAreSpreadOverItsFirstFrames) {
  PictureCache& cache = PictureCache::instance();
  cache.clear();
  Texture* picture = detailedPicture(40, 30, true);
  Node* root = Node::create();
  root->retain();
  // Three drawings whose copies take over half of what a frame makes each, all of them shown.
  for (float scale : {23.0f, 23.5f, 24.0f}) {
    Sprite* s = Sprite::createWithTexture(picture);
    s->setPosition(500, 400);
    s->setScale(scale);
    ASSERT_GT(1200 * scale * scale, 0.5f * float(PictureCache::kPixelsMadePerFrame));
    root->addChild(s);
  }
  Canvas canvas(1000, 800), direct(1000, 800);
  cache.setEnabled(false);
  direct.clear(Color4B(0, 0, 0, 255));
  renderScene(root, direct);
  cache.setEnabled(true);
  const std::size_t copiesAfter[] = {0, 1, 2, 3, 3};
  for (std::size_t frame = 0; frame < std::size(copiesAfter); ++frame) {
    canvas.clear(Color4B(0, 0, 0, 255));
    renderScene(root, canvas);
    EXPECT_EQ(cache.copies(), copiesAfter[frame]) << "frame " << frame;
    std::string where;
    EXPECT_EQ(largestDifference(direct, canvas, &where), 0) << "frame " << frame << " at " << where;
  }
  root->release();
}

// A large drawing that does not all show (a street wider than the screen, dragged) has its copy
// made where it shows, and the rest as it comes into view, from the picture as it is then: every
// frame comes out as drawn directly, and the copy is made once, a strip at a time.
TEST_F(PictureCacheTest, ALargeCopyIsMadeWhereItShows) {
  struct Case {
    const char* what;
    bool opaque;
    float scaleX, scaleY, rotation;
    Color3B tint;
    uint8_t opacity;
    bool flipX;
    float stepX, stepY;  // layer units every other frame: whole pixels on the canvas
    float jumpX;  // to its other end and back, every other move
    bool painted;  // the picture is painted into between frames
    // Once moved: a turned drawing's translation, summed in floats, lands within 1/512 of a pixel
    // of the fraction its copy was made at, which is the filter's rounding (as for any copy).
    int movedTolerance;
  };
  const Case cases[] = {
      {"opaque, dragged to the left", true, 1, 1, 0, kWhite, 255, false, -9, 0, 0, false, 0},
      {"translucent, dragged up and to the right", false, 1, 1, 0, kWhite, 255, false, 6, 5, 0, false, 0},
      {"tinted, half opacity, mirrored", false, 1.5f, 1.5f, 0, kTint, 128, true, -7, -10, 0, false, 0},
      {"turned", false, 1, 1, 12, kWhite, 255, false, 8, 5, 0, false, 2},
      {"painted into while it moves", false, 1, 1, 0, kWhite, 255, false, -6, 5, 0, true, 0},
      {"stretched, thrown from one end to the other", false, 2, 1, 0, kWhite, 255, false, 0, 5, -440, false, 0},
      {"painted into, thrown from one end to the other", false, 2, 1, 0, kWhite, 255, false, -3, 0, -440, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureCache& cache = PictureCache::instance();
    cache.clear();
    RenderTexture* painted = c.painted ? RenderTexture::create(400, 300) : nullptr;
    Sprite* brush = Sprite::createWithTexture(detailedPicture(12, 10, false));
    brush->retain();
    Sprite* s = nullptr;
    if (painted) {
      Sprite* ground = Sprite::createWithTexture(detailedPicture(400, 300, false));
      ground->setPosition(200, 150);
      painted->visit(ground);
      s = Sprite::createWithTexture(painted->getTexture());
    } else {
      s = Sprite::createWithTexture(detailedPicture(400, 300, c.opaque));
    }
    Node* layer = Node::create();
    layer->setScaleY(0.8f);
    layer->retain();
    s->setScale(c.scaleX, c.scaleY);
    s->setRotation(c.rotation);
    s->setColor(c.tint);
    s->setOpacity(c.opacity);
    s->setFlippedX(c.flipX);
    layer->addChild(s);
    Canvas canvas(160, 120), direct(160, 120);
    const PictureCache::Counts before = cache.counts();
    for (int frame = 0; frame < 24; ++frame) {
      const int move = frame / 2;
      s->setPosition(80.25f + c.stepX * float(move) + (move % 2 ? c.jumpX : 0), 75 + c.stepY * float(move));
      const uint64_t madeBefore = cache.counts().pixelsMade;
      if (painted && frame % 3 == 2) {
        brush->setPosition(float(100 + 9 * frame), float(60 + 7 * frame));
        painted->visit(brush);
      }
      canvas.clear(Color4B(0, 0, 0, 255));
      renderScene(layer, canvas);
      cache.setEnabled(false);
      direct.clear(Color4B(0, 0, 0, 255));
      renderScene(layer, direct);
      cache.setEnabled(true);
      std::string where;
      ASSERT_LE(largestDifference(direct, canvas, &where), frame < 2 ? 0 : c.movedTolerance)
          << "frame " << frame << " at " << where;
      // A frame makes no more of it than it shows.
      EXPECT_LE(cache.counts().pixelsMade - madeBefore, uint64_t(160 * 120)) << "frame " << frame;
    }
    EXPECT_EQ(cache.counts().made - before.made, 1u);
    ASSERT_EQ(cache.copies(), 1u);
    // Dragged, far less made than the copy holds: what showed, about a canvas and the strips the
    // moves brought into view.
    const double copyPixels = double(cache.bytes()) / 4;
    EXPECT_GT(copyPixels, 4.0 * 160 * 120);
    if (c.jumpX == 0) {
      EXPECT_LT(double(cache.counts().pixelsMade - before.pixelsMade), 0.6 * copyPixels);
    }
    layer->release();
    brush->release();
  }
}

namespace {

// The detailed picture with pixels that never change, as a decoded picture's.
Texture* fixedPicture(int w, int h, bool opaque) {
  Texture* t = detailedPicture(w, h, opaque);
  markPixelsFixed(t->surface());
  return t;
}

}  // namespace

TEST_F(PictureCacheTest, CopiesMadeAheadDrawWhatTheDirectPathDraws) {
  PictureCache& cache = PictureCache::instance();
  cache.setMakingAhead(true);
  for (const Drawing& d : kDrawings) {
    SCOPED_TRACE(d.what);
    cache.clear();
    Texture* picture = fixedPicture(40, 30, d.opaque);
    cache.setEnabled(false);
    Canvas direct(160, 120);
    drawFrames(d, picture, direct, 1);
    cache.setEnabled(true);
    // The first frame draws directly while a worker makes the copy (a fade's is made at once);
    // the next ones are served from it. A turned drawing's copy is asked for when it is seen
    // again, so from its third frame.
    const bool turned = std::fmod(d.rotation, 90.0f) != 0;
    const PictureCache::Counts before = cache.counts();
    Canvas frames[3] = {Canvas(160, 120), Canvas(160, 120), Canvas(160, 120)};
    for (Canvas& frame : frames) {
      drawFrames(d, picture, frame, 1);
      cache.finishMakingAhead();
    }
    EXPECT_EQ(cache.counts().made - before.made, 1u);
    EXPECT_EQ(cache.counts().madeAhead - before.madeAhead, d.copiedAtOnce ? 0u : 1u);
    EXPECT_EQ(cache.counts().hits - before.hits, turned ? 1u : 2u);
    for (const Canvas& frame : frames) {
      std::string where;
      EXPECT_EQ(largestDifference(direct, frame, &where), 0) << "frame " << (&frame - frames) << " at " << where;
    }
  }

  // Pixels that may change (a painting's canvas) are copied in the frame, the second time.
  cache.clear();
  const PictureCache::Counts before = cache.counts();
  Canvas canvas(160, 120);
  Texture* painted = detailedPicture(40, 30, true);
  drawFrames(kDrawings[0], painted, canvas, 1);
  cache.finishMakingAhead();
  EXPECT_EQ(cache.counts().made - before.made, 0u);
  drawFrames(kDrawings[0], painted, canvas, 1);
  EXPECT_EQ(cache.counts().made - before.made, 1u);
  EXPECT_EQ(cache.counts().madeAhead - before.madeAhead, 0u);
  cache.setMakingAhead(false);
}

// While the workers have as much to make as they may, a drawing that would be made ahead is
// drawn directly rather than copied in the frame (a large copy made in new memory in the frame
// costs several times the drawing), and asked for again in a later frame.
TEST_F(PictureCacheTest, WhileTheWorkersAreFullADrawingIsDrawnDirectly) {
  PictureCache& cache = PictureCache::instance();
  cache.setBudget(8 << 20);  // two copies of 1.5 MB are more than a quarter of it being made
  cache.setMakingAhead(true);
  cache.clear();
  Node* root = Node::create();
  root->retain();
  for (float x : {60.0f, 100.0f}) {
    Sprite* s = Sprite::createWithTexture(fixedPicture(40, 30, true));
    s->setPosition(x, 60);
    s->setScale(17.7f, 17.7f + x / 1000);
    root->addChild(s);
  }
  Canvas canvas(160, 120), direct(160, 120);
  cache.setEnabled(false);
  direct.clear(Color4B(0, 0, 0, 255));
  renderScene(root, direct);
  cache.setEnabled(true);
  const PictureCache::Counts before = cache.counts();
  for (int frame = 0; frame < 4; ++frame) {
    canvas.clear(Color4B(0, 0, 0, 255));
    renderScene(root, canvas);
    std::string where;
    EXPECT_EQ(largestDifference(direct, canvas, &where), 0) << "frame " << frame << " at " << where;
    EXPECT_EQ(cache.counts().made - before.made, cache.counts().madeAhead - before.madeAhead)
        << "a copy made in frame " << frame;
    if (frame >= 1) cache.finishMakingAhead();
  }
  EXPECT_EQ(cache.counts().madeAhead - before.madeAhead, 2u);
  EXPECT_EQ(cache.copies(), 2u);
  cache.setMakingAhead(false);
  cache.setBudget(kBudget);
  root->release();
}

TEST_F(PictureCacheTest, CopiesBeingMadeWhenTheCacheEmptiesAreDropped) {
  PictureCache& cache = PictureCache::instance();
  cache.clear();
  cache.setMakingAhead(true);
  Node* root = Node::create();
  root->retain();
  for (int k = 0; k < 12; ++k) {
    Sprite* s = Sprite::createWithTexture(fixedPicture(40, 30, k % 2 == 0));
    s->setPosition(80, 60);
    s->setScale(2.0f + 0.1f * float(k));
    root->addChild(s);
  }
  Canvas canvas(160, 120);
  renderScene(root, canvas);  // twelve copies asked for
  TextureCache::instance().removeAllTextures();
  const PictureCache::Counts before = cache.counts();
  root->removeAllChildren();  // their pictures go while their copies may still be being made
  AutoreleasePool::drain();
  cache.finishMakingAhead();
  EXPECT_EQ(cache.copies(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
  EXPECT_EQ(cache.counts().madeAhead - before.madeAhead, 0u);
  cache.setMakingAhead(false);
  root->release();
}

// A transition's incoming scene is looked over in the transition's second frame, so its first
// frame after the swap is drawn from copies, as it would be drawn directly.
TEST_F(PictureCacheTest, AnIncomingScenesCopiesAreMadeBeforeItShows) {
  PictureCache& cache = PictureCache::instance();
  cache.clear();
  cache.setMakingAhead(true);
  Director& director = Director::instance();
  director.runWithScene(Scene::create());
  harness_.step();
  Scene* incoming = Scene::create();
  Node* layer = Node::create();
  layer->setScaleY(0.8f);
  incoming->addChild(layer);
  for (int k = 0; k < 3; ++k) {
    Sprite* s = Sprite::createWithTexture(fixedPicture(40, 30, k == 0));
    s->setPosition(50.3f + 30 * float(k), 60);
    s->setScale(1.5f);
    layer->addChild(s);
  }
  RefPtr<Scene> hold(incoming);
  director.replaceScene(TransitionFade::create(1.0f, incoming));
  Canvas canvas(160, 120), direct(160, 120);
  const auto frame = [&] {
    harness_.step();
    canvas.clear(Color4B(0, 0, 0, 255));
    renderScene(director.getRootScene(), canvas);
  };
  const PictureCache::Counts before = cache.counts();
  frame();  // the transition's first frame: the scene was built in it
  cache.finishMakingAhead();
  EXPECT_EQ(cache.counts().madeAhead - before.madeAhead, 0u);
  frame();
  cache.finishMakingAhead();
  EXPECT_EQ(cache.counts().madeAhead - before.madeAhead, 3u);
  while (!incoming->isVisible()) frame();
  EXPECT_EQ(cache.counts().hits - before.hits, 3u);
  EXPECT_EQ(cache.counts().made - before.made, 3u);
  cache.setEnabled(false);
  direct.clear(Color4B(0, 0, 0, 255));
  renderScene(director.getRootScene(), direct);
  cache.setEnabled(true);
  std::string where;
  EXPECT_EQ(largestDifference(direct, canvas, &where), 0) << "at " << where;
  cache.setMakingAhead(false);
}
