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
#include "engine/graphics/Texture.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"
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
};

// The drawing on a 160 x 120 canvas over a grey ground, `frames` times.
struct Frame {
  Canvas canvas{160, 120};
};

void drawFrames(const Drawing& d, Canvas& canvas, int frames) {
  Texture* picture = detailedPicture(40, 30, d.opaque);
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

TEST_F(PictureCacheTest, ACopyDrawsWhatTheDirectPathDraws) {
  const Drawing cases[] = {
      {"opaque, the scene's squash", true, 70.3f, 50.6f, 1, 1, 0, kWhite, 255, kNormal, false, 0.8f, {}},
      {"translucent, the other squash", false, 61, 47.5f, 1, 1, 0, kWhite, 255, kNormal, false, 0.85f, {}},
      {"scaled up", false, 80, 60, 1.7f, 1.3f, 0, kWhite, 255, kNormal, false, 1, {}},
      {"tinted, not scaled", false, 50, 40, 1, 1, 0, kTint, 255, kNormal, false, 1, {}},
      {"tinted and squashed", true, 72.2f, 55, 1, 1, 0, kTint, 255, kNormal, false, 0.8f, {}},
      {"turned", false, 77.7f, 61.2f, 1, 1, 33, kWhite, 255, kNormal, false, 1, {}},
      {"turned, squashed, tinted, half seen", false, 80, 60, 1.2f, 1.2f, 200, kTint, 128, kNormal, false, 0.8f, {}},
      {"a right angle, mirrored", false, 60, 50, 1, 1, 90, kWhite, 255, kNormal, true, 1, {}},
      {"half opacity, squashed (a fade)", true, 80, 60, 1, 1, 0, kWhite, 128, kNormal, false, 0.8f, {}},
      {"added, scaled", false, 80, 60, 1.5f, 1.5f, 0, kWhite, 200, BlendFunc::ADDITIVE, false, 1, {}},
      {"part of an atlas, squashed", false, 60, 60, 2, 2, 0, kWhite, 255, kNormal, false, 0.8f, {5.5f, 4, 20, 14}},
      {"turned, half opacity", false, 77.7f, 61.2f, 1, 1, 33, kWhite, 128, kNormal, false, 1, {}},
      {"turned and squashed: sheared", false, 80, 60, 1.2f, 1.2f, 200, kWhite, 255, kNormal, false, 0.8f, {}},
      {"off the edge", true, 150, 10, 1.3f, 1.3f, 10, kWhite, 255, kNormal, false, 0.8f, {}},
  };
  for (const Drawing& d : cases) {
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
    drawFrames(d, cached, 3);  // seen, copied, served
    EXPECT_EQ(cache.counts().made - before.made, 1u);
    EXPECT_EQ(cache.counts().hits - before.hits, 1u);
    std::string where;
    EXPECT_EQ(largestDifference(direct, cached, &where), 0) << "at " << where;
    Canvas second(160, 120);
    drawFrames(d, second, 1);
    EXPECT_EQ(largestDifference(direct, second, &where), 0) << "second " << where;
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
  int dabs = 0;
  Painting() {
    canvas = RenderTexture::create(120, 100);
    canvas->setPosition(80, 60);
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
  void paint(int count) {
    for (int k = 0; k < count; ++k, ++dabs) {
      brush->setPosition(float(10 + (dabs * 7) % 100), float(12 + (dabs * 5) % 80));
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
  };
  // A few dabs are redone where they fell; more changes than the picture remembers, all of it.
  const Case cases[] = {{"a dab a frame", 1}, {"a stroke a frame", 12}, {"more changes than remembered", 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureCache& cache = PictureCache::instance();
    cache.clear();
    Painting painting;
    Canvas cached(160, 120), direct(160, 120);
    painting.paint(3);
    painting.draw(cached);
    painting.draw(cached);  // the copy is made
    const uint64_t updated = cache.counts().updated;
    for (int frame = 0; frame < 4; ++frame) {
      painting.paint(c.dabsBetweenFrames);
      painting.draw(cached);
      cache.setEnabled(false);
      painting.draw(direct);
      cache.setEnabled(true);
      std::string where;
      ASSERT_EQ(largestDifference(direct, cached, &where), 0) << "frame " << frame << " at " << where;
    }
    EXPECT_EQ(cache.counts().updated - updated, 4u);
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
  // Twenty pictures at twenty scales, each about 7 KB resampled, in a budget of 40 KB.
  cache.setBudget(40 * 1024);
  for (int k = 0; k < 20; ++k) {
    Sprite* s = Sprite::createWithTexture(picture);
    s->setPosition(80, 60);
    s->setScale(1.2f + 0.05f * float(k));
    root->addChild(s);
  }
  Canvas canvas(160, 120);
  for (int frame = 0; frame < 3; ++frame) {
    renderScene(root, canvas);
    EXPECT_LE(cache.bytes(), cache.budget());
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
