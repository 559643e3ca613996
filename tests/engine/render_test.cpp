#include <filesystem>

#include <gtest/gtest.h>

#include "engine/graphics/Canvas.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Capture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "media_fixture.h"
#include "temp_dir.h"

using namespace engine;
using engine_test::kBlack;
using engine_test::kBlue;
using engine_test::kClear;
using engine_test::kGreen;
using engine_test::kRed;
using engine_test::kWhite;
using engine_test::LoadedImage;
using engine_test::MediaTest;
using engine_test::near;

namespace {

class RenderTest : public MediaTest {
 protected:
  // A solid square of the given fixture colour (frame_0 red 10x10, frame_1 green 12x12,
  // frame_2 blue 14x14), centred on (x, y).
  static Sprite* square(int frame, float x, float y) {
    Sprite* s = Sprite::create("frame_" + std::to_string(frame) + ".png");
    s->setPosition(x, y);
    return s;
  }
};

// Counts how often it is drawn.
class CountingNode : public Node {
 public:
  static CountingNode* create() { return createObject<CountingNode>(); }
  void draw(Canvas&, const AffineTransform&, float) override { ++draws; }
  int draws = 0;
};

TEST_F(RenderTest, DrawingOrderFollowsLocalThenGlobalZ) {
  // Three overlapping squares under one parent; which colour ends up at the shared centre.
  struct Case {
    const char* what;
    int localZ[3];
    float globalZ[3];
    Color4B top;
  };
  const Case cases[] = {
      {"arrival order", {0, 0, 0}, {0, 0, 0}, kBlue},
      {"local z", {2, 1, 0}, {0, 0, 0}, kRed},
      {"global z beats local z", {2, 1, 0}, {0, 5, 0}, kGreen},
      {"negative global z goes under", {0, 0, 0}, {0, 0, -1}, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node* root = Node::create();
    for (int k = 0; k < 3; ++k) {
      Sprite* s = square(k, 20, 20);
      s->setGlobalZOrder(c.globalZ[k]);
      root->addChild(s, c.localZ[k]);
    }
    Canvas canvas(40, 40);
    renderScene(root, canvas);
    EXPECT_TRUE(near(canvas.pixel(20, 20), c.top));
  }
}

TEST_F(RenderTest, NegativeZChildrenGoUnderTheirParent) {
  Node* root = Node::create();
  Sprite* parent = square(2, 20, 20);  // blue 14x14
  root->addChild(parent);
  parent->addChild(square(0, 7, 7), 1);  // red 10x10 over it
  Sprite* under = square(1, 7, 7);
  under->setScale(2);  // green 24x24, under it: shows only around it
  parent->addChild(under, -1);
  Canvas canvas(40, 40);
  renderScene(root, canvas);
  EXPECT_TRUE(near(canvas.pixel(20, 20), kRed));
  EXPECT_TRUE(near(canvas.pixel(20, 13), kBlue));  // the parent's edge, beyond the red square
  EXPECT_TRUE(near(canvas.pixel(20, 10), kGreen));  // beyond the parent
}

TEST_F(RenderTest, OpacityCascadesOnlyWhenAsked) {
  struct Case {
    uint8_t parentOpacity;
    bool cascade;
    bool parentVisible;
    int childAlpha;  // of the child's pixel, outside the parent's picture
  };
  const Case cases[] = {
      {0, false, true, 255}, {128, false, true, 255}, {128, true, true, 128},
      {0, true, true, 0},    {255, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "opacity " << int(c.parentOpacity) << " cascade " << c.cascade << " visible "
                                      << c.parentVisible);
    Node* root = Node::create();
    Sprite* parent = square(1, 6, 6);
    parent->setOpacity(c.parentOpacity);
    parent->setCascadeOpacityEnabled(c.cascade);
    parent->setVisible(c.parentVisible);
    root->addChild(parent);
    parent->addChild(square(0, 30, 30));  // red, far from the green parent
    Canvas canvas(48, 48);
    renderScene(root, canvas);
    EXPECT_NEAR(canvas.pixel(30, 48 - 30).a, c.childAlpha, 2);
  }
}

TEST_F(RenderTest, TransformsPlaceThePicture) {
  // The 48x32 quadrant card (red top-left, green top-right, blue bottom-left, white
  // bottom-right) turned 90 degrees clockwise about its centre at (50, 50): 32 wide, 48 high.
  Node* root = Node::create();
  Sprite* s = Sprite::create("quadrants_48x32.png");
  s->setPosition(50, 50);
  s->setRotation(90);
  root->addChild(s);
  Canvas canvas(100, 100);
  renderScene(root, canvas);
  // Canvas pixels: y down, so design y 50 + 20 (upper part) is row 30.
  EXPECT_TRUE(near(canvas.pixel(60, 30), kRed));  // top-left went to top-right
  EXPECT_TRUE(near(canvas.pixel(60, 70), kGreen));  // top-right went to bottom-right
  EXPECT_TRUE(near(canvas.pixel(40, 30), kBlue));
  EXPECT_TRUE(near(canvas.pixel(40, 70), kWhite));
  EXPECT_EQ(canvas.pixel(30, 50).a, 0);  // outside the turned card
  EXPECT_EQ(canvas.pixel(60, 20).a, 0);

  // A canvas showing a 768x1024 design area at half size.
  Canvas half(384, 512, Size(768, 1024));
  Node* scene = Node::create();
  Sprite* corner = Sprite::create("frame_2.png");  // 14x14 blue
  corner->setAnchorPoint({0, 0});
  corner->setScale(4);  // 56x56 design units at the lower-left corner: 28x28 pixels
  scene->addChild(corner);
  renderScene(scene, half);
  EXPECT_TRUE(near(half.pixel(1, 511), kBlue));
  EXPECT_TRUE(near(half.pixel(26, 485), kBlue));
  EXPECT_EQ(half.pixel(30, 480).a, 0);
}

// Scales far from 1 take the picture's inverse map and its box beyond what whole pixels and the
// compositor's fixed point hold: what shows is drawn, what cannot show is skipped.
TEST_F(RenderTest, TinyAndHugeScalesDrawOnlyWhatShows) {
  struct Case {
    float scale, rotation, x, y;
  };
  // A sparkle growing from nothing, far from the origin; turned and not.
  for (const Case& c : {Case{0.015f, 0, 700, 900}, Case{0.015f, 30, 700, 900}, Case{0.0001f, 0, 760, 1000},
                        Case{1e-7f, 45, 760, 1000}}) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " rotation " << c.rotation);
    Node* root = Node::create();
    Sprite* s = square(2, c.x, c.y);
    s->setScale(c.scale);
    s->setRotation(c.rotation);
    root->addChild(s);
    Canvas canvas(768, 1024);
    renderScene(root, canvas);
    const int cx = static_cast<int>(c.x), cy = 1024 - static_cast<int>(c.y);
    for (int y = 0; y < 1024; y += 7)
      for (int x = 0; x < 768; x += 7)
        if (std::abs(x - cx) > 2 || std::abs(y - cy) > 2) {
          ASSERT_EQ(canvas.pixel(x, y).a, 0) << x << ", " << y;
        }
  }
  // Grown past every size: the square covers the canvas.
  for (float scale : {1e6f, 1e15f}) {
    SCOPED_TRACE(scale);
    Node* root = Node::create();
    Sprite* s = square(2, 384, 512);
    s->setScale(scale);
    s->setRotation(10);
    root->addChild(s);
    Canvas canvas(768, 1024);
    renderScene(root, canvas);
    EXPECT_TRUE(near(canvas.pixel(0, 0), kBlue));
    EXPECT_TRUE(near(canvas.pixel(767, 1023), kBlue));
  }
}

TEST_F(RenderTest, HeadlessFramesDrawNothing) {
  Scene* scene = Scene::create();
  CountingNode* counter = CountingNode::create();
  scene->addChild(counter);
  Director::instance().runWithScene(scene);
  harness.step(10);
  EXPECT_EQ(counter->draws, 0);

  Canvas canvas(768, 1024);
  Director::instance().setRenderHook([&canvas](Scene* root) { renderScene(root, canvas); });
  harness.step(3);
  Director::instance().setRenderHook(nullptr);
  EXPECT_EQ(counter->draws, 3);
}

TEST_F(RenderTest, TransitionDrawsBothScenesUnderItsVeil) {
  auto fullLayer = [](const Color4B& c) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(c));
    return scene;
  };
  Director::instance().runWithScene(fullLayer(kRed));
  harness.step();
  EXPECT_TRUE(near(renderScreen()->pixel(100, 100), kRed));

  Director::instance().replaceScene(TransitionFade::create(1.0f, fullLayer(kGreen)));
  harness.step(15);  // a quarter: the red scene half faded to black
  Color4B quarter = renderScreen()->pixel(100, 100);
  EXPECT_GT(quarter.r, 90);
  EXPECT_LT(quarter.r, 170);
  EXPECT_EQ(quarter.g, 0);
  harness.step(30);  // three quarters: the green scene coming back
  Color4B later = renderScreen()->pixel(100, 100);
  EXPECT_EQ(later.r, 0);
  EXPECT_GT(later.g, 90);
  EXPECT_LT(later.g, 170);
  harness.step(20);
  EXPECT_EQ(Director::instance().getTransition(), nullptr);
  EXPECT_TRUE(near(renderScreen()->pixel(100, 100), kGreen));
}

TEST_F(RenderTest, CaptureWritesTheScreenAsPng) {
  for (Size frame : {Size(768, 1024), Size(384, 512)}) {
    SCOPED_TRACE(frame.width);
    View* view = View::create("capture");
    view->setFrameSize(frame.width, frame.height);
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::ExactFit);
    Director::instance().setView(view);
    Scene* scene = Scene::create();
    Sprite* s = Sprite::create("frame_2.png");
    s->setAnchorPoint({0, 0});
    s->setScale(10);  // blue 140x140 at the lower-left corner
    scene->addChild(s);
    Director::instance().runWithScene(scene);
    harness.step();

    std::string path = captureScreen("screen.png");
    ASSERT_EQ(path, FileUtils::instance().getWritablePath() + "screen.png");
    LoadedImage png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), int(frame.width));
    EXPECT_EQ(png.height(), int(frame.height));
    float k = frame.width / 768;
    EXPECT_TRUE(near(png.at(int(10 * k), png.height() - int(10 * k)), kBlue));
    EXPECT_TRUE(near(png.at(png.width() / 2, png.height() / 2), kBlack));
  }
}

TEST_F(RenderTest, CaptureFailsCleanlyWithNowhereToWrite) {
  engine_test::TempDir dir;
  EXPECT_EQ(captureScreen(dir / "no/such/dir/shot.png"), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// ---- render textures -------------------------------------------------------------------------

TEST_F(RenderTest, RenderTextureStartsTransparentAndOnlyClearClears) {
  RenderTexture* rt = RenderTexture::create(32, 32);
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->canvas().pixel(16, 16), kClear);
  rt->beginWithClear(0, 0, 1, 1);
  rt->end();
  EXPECT_TRUE(near(rt->canvas().pixel(16, 16), kBlue));
  rt->begin();  // keeps what is there
  rt->visit(square(0, 5, 5));
  rt->end();
  EXPECT_TRUE(near(rt->canvas().pixel(16, 16), kBlue));
  EXPECT_TRUE(near(rt->canvas().pixel(5, 26), kRed));
  rt->clear(0, 0, 0, 0);
  EXPECT_EQ(rt->canvas().pixel(5, 26), kClear);
  EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

TEST_F(RenderTest, VisitUsesTheNodesOwnTransformOpacityAndBlend) {
  RenderTexture* rt = RenderTexture::create(40, 40);
  Node* farAway = Node::create();
  farAway->setPosition(500, 500);
  farAway->setScale(3);
  Sprite* red = square(0, 10, 10);
  farAway->addChild(red);
  Sprite* child = square(2, 20, 5);  // blue, in red's space: centred on (25, 10)
  red->addChild(child);
  Sprite* faint = square(1, 30, 30);
  faint->setOpacity(128);
  Sprite* added = square(1, 10, 10);
  added->setBlendFunc(BlendFunc::ADDITIVE);

  rt->begin();
  rt->visit(red);
  rt->visit(faint);
  rt->visit(added);
  rt->end();
  Canvas& c = rt->canvas();
  // Red at its own position (not its parent's), its child with it; green added over red makes
  // yellow, and only green where there was nothing.
  EXPECT_TRUE(near(c.pixel(10, 30), Color4B(255, 255, 0, 255)));
  EXPECT_TRUE(near(c.pixel(4, 30), kGreen));
  EXPECT_TRUE(near(c.pixel(25, 30), kBlue));
  EXPECT_NEAR(c.pixel(30, 10).a, 128, 2);
  EXPECT_NEAR(c.pixel(30, 10).g, 255, 2);
}

TEST_F(RenderTest, SavedRenderTextureIsUprightAndReplacesTheOldFile) {
  RenderTexture* rt = RenderTexture::create(20, 30);
  Sprite* top = square(0, 10, 25);  // red across the top rows
  rt->begin();
  rt->visit(top);
  rt->end();
  const std::string dir = FileUtils::instance().getWritablePath();
  for (bool rgbOnly : {false, true}) {
    SCOPED_TRACE(rgbOnly ? "rgb" : "rgba");
    ASSERT_TRUE(rt->saveToFile("drawing.png", rgbOnly));
    LoadedImage png(dir + "drawing.png");
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 20);
    EXPECT_EQ(png.height(), 30);
    EXPECT_EQ(png.hasAlpha, !rgbOnly);
    EXPECT_TRUE(near(png.at(10, 2), kRed));
    EXPECT_TRUE(near(png.at(10, 28), rgbOnly ? kBlack : kClear));
  }
  // Only the file itself: no temporary left behind.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"drawing.png"});
}

TEST_F(RenderTest, RenderTextureShowsItsCanvasInTheScene) {
  RenderTexture* rt = RenderTexture::create(20, 20);
  rt->clear(0, 1, 0, 1);
  rt->setPosition(50, 50);
  Node* root = Node::create();
  root->addChild(rt);
  Canvas screen(100, 100);
  renderScene(root, screen);
  EXPECT_TRUE(near(screen.pixel(50, 50), kGreen));
  EXPECT_TRUE(near(screen.pixel(41, 41), kGreen));
  EXPECT_EQ(screen.pixel(38, 50).a, 0);
  EXPECT_EQ(rt->getBoundingBox(), Rect(40, 40, 20, 20));
  // Drawing into it later shows at the next draw, with no new texture.
  rt->clear(1, 0, 0, 1);
  renderScene(root, screen);
  EXPECT_TRUE(near(screen.pixel(50, 50), kRed));
}

}  // namespace

namespace {
// A PNG read back into premultiplied pixels, through cairo's own decoder.
struct ReadBack {
  std::vector<uint8_t> bytes;
  std::size_t at = 0;
  static cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
    auto* self = static_cast<ReadBack*>(closure);
    if (self->at + length > self->bytes.size()) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(self->bytes.begin() + std::ptrdiff_t(self->at), length, data);
    self->at += length;
    return CAIRO_STATUS_SUCCESS;
  }
};
}  // namespace

TEST_F(RenderTest, FastPngHoldsTheSamePictureAsTheSmallOne) {
  // Opaque, translucent and clear pixels, with alpha and without (over black).
  Canvas canvas(64, 48);
  canvas.clear(Color4B(0, 0, 0, 0));
  canvas.fillRect(Rect(0, 0, 40, 30), AffineTransform::identity(), Color4B(200, 120, 40, 255));
  canvas.fillRect(Rect(20, 10, 40, 30), AffineTransform::identity(), Color4B(30, 90, 250, 140));
  canvas.fillRect(Rect(5, 35, 10, 10), AffineTransform::identity(), Color4B(255, 255, 255, 3));
  for (bool alpha : {true, false}) {
    SCOPED_TRACE(alpha ? "with alpha" : "over black");
    ReadBack small{canvas.encodePng(alpha)}, fast{canvas.encodePng(alpha, Canvas::PngCompression::Fast)};
    ASSERT_FALSE(fast.bytes.empty());
    cairo_surface_t* a = cairo_image_surface_create_from_png_stream(ReadBack::read, &small);
    cairo_surface_t* b = cairo_image_surface_create_from_png_stream(ReadBack::read, &fast);
    ASSERT_EQ(cairo_surface_status(b), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(b), 64);
    ASSERT_EQ(cairo_image_surface_get_height(b), 48);
    EXPECT_EQ(cairo_image_surface_get_format(a), cairo_image_surface_get_format(b));
    int differing = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const auto* pa =
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
        const auto* pb =
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
        uint32_t mask = alpha ? 0xffffffffu : 0x00ffffffu;
        if ((pa[x] & mask) != (pb[x] & mask)) ++differing;
      }
    EXPECT_EQ(differing, 0);
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
  }
}

TEST_F(RenderTest, StampedStrokeLooksLikeTheVisitedOne) {
  // A soft round brush with a notch (so its turn shows), dabbed one unit apart along a stroke at
  // random turns, tinted and translucent: visited into one canvas, stamped into the other.
  cairo_surface_t* brush = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
  cairo_t* cr = cairo_create(brush);
  cairo_pattern_t* dot = cairo_pattern_create_radial(20, 20, 2, 20, 20, 20);
  cairo_pattern_add_color_stop_rgba(dot, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(dot, 1, 1, 1, 1, 0);
  cairo_set_source(cr, dot);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, 18, 0, 4, 14);
  cairo_fill(cr);
  cairo_pattern_destroy(dot);
  cairo_destroy(cr);
  Texture* picture = Texture::createWithSurface(brush);
  cairo_surface_destroy(brush);

  struct Case {
    const char* what;
    float scale;
    Color3B tint;
    uint8_t opacity;
  };
  const Case cases[] = {{"the pencil at its start", 0.36f, {40, 90, 220}, 255},
                        {"the highlighter's band at its largest", 1.96f, {250, 200, 20}, 255},
                        {"a translucent brush", 1.2f, Color3B::WHITE, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderTexture* visited = RenderTexture::create(220, 120);
    RenderTexture* stamped = RenderTexture::create(220, 120);
    Sprite* dab = Sprite::createWithTexture(picture);
    dab->setScale(c.scale);
    dab->setColor(c.tint);
    dab->setOpacity(c.opacity);
    uint32_t turn = 12345;
    for (int i = 0; i <= 150; ++i) {
      turn = turn * 1103515245u + 12345u;
      dab->setRotation(float((turn >> 16) % 360u));
      dab->setPosition(35 + 0.97f * float(i), 60.3f + 0.2f * float(i));
      visited->visit(dab);
      stamped->stamp(dab);
    }
    // Over the stroke: on average within 1.5 levels of 255 a channel, and no pixel beyond 40 (the
    // half pixel a dab may move shows only along the stroke's soft edge).
    double sum = 0;
    int most = 0, pixels = 0;
    const Canvas &a = visited->canvas(), &b = stamped->canvas();
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 220; ++x) {
        const uint32_t p = reinterpret_cast<const uint32_t*>(a.data() + y * a.stride())[x];
        const uint32_t q = reinterpret_cast<const uint32_t*>(b.data() + y * b.stride())[x];
        if ((p | q) == 0) continue;
        ++pixels;
        for (int shift = 0; shift < 32; shift += 8) {
          const int d = std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
          sum += d;
          most = std::max(most, d);
        }
      }
    ASSERT_GT(pixels, 1000);
    EXPECT_LT(sum / (pixels * 4.0), 1.5);
    EXPECT_LE(most, 40);
  }
}
