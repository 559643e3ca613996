// The one-pass drawing of turned pictures against pixman's own, pixel for pixel: every case of a
// table of pictures, transforms, opacities and grounds must come out bit-identical, in the form
// this machine runs and in the portable one (a machine without SSE2).
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/Bilinear.h"

using namespace engine;

namespace {

// A picture with detail in every pixel, a transparent hole and translucent edges (or opaque,
// with garbage in the unused top byte, which must read as 255).
std::vector<uint32_t> picture(int w, int h, bool opaque, bool invalid) {
  std::vector<uint32_t> p(std::size_t(w) * std::size_t(h));
  uint32_t seed = 12345u + uint32_t(w * 31 + h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint32_t a = (x + y) % 5 == 0 ? 255 : (seed >> 24);
      if (std::hypot(x - w * 0.4, y - h * 0.5) < std::min(w, h) * 0.2) a = 0;
      if (opaque) a = 255;
      const auto channel = [&](int shift) {
        return invalid ? (seed >> shift) & 0xff : ((seed >> shift) & 0xff) * a / 255;
      };
      uint32_t px = (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
      if (opaque) px = (px & 0x00ffffffu) | ((seed & 0x7f) << 24);
      p[std::size_t(y) * std::size_t(w) + std::size_t(x)] = px;
    }
  return p;
}

// A ground of varied, partly translucent premultiplied pixels.
std::vector<uint32_t> ground(int w, int h) {
  std::vector<uint32_t> g(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t a = (x * 7 + y * 3) % 3 == 0 ? 255 : uint32_t(40 + (x * 13 + y * 29) % 200);
      const uint32_t r = (uint32_t(x * 5) % 256) * a / 255, gr = (uint32_t(y * 9) % 256) * a / 255,
                     b = (uint32_t(x * y) % 256) * a / 255;
      g[std::size_t(y) * std::size_t(w) + std::size_t(x)] = (a << 24) | (r << 16) | (gr << 8) | b;
    }
  return g;
}

struct Case {
  const char* what;
  int w, h;  // the picture
  bool opaque, invalid;
  double angle, scaleX, scaleY, shear;  // picture -> canvas: turned, scaled, sheared
  double x, y;  // where the picture's origin lands on the canvas
  int opacity;  // 16-bit, 65535: no mask
};

// The map from canvas to picture in the compositor's fixed point, for a picture mapped to the
// canvas by the linear part (a b; cc d) (columns: x, y) and placed at (x, y).
pixman_transform_t canvasToPicture(double a, double b, double cc, double d, double x, double y) {
  const double det = a * d - b * cc;
  const double ia = d / det, ib = -b / det, ic = -cc / det, id = a / det;
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(ia);
  t.matrix[0][1] = pixman_double_to_fixed(ic);
  t.matrix[0][2] = pixman_double_to_fixed(-(ia * x + ic * y));
  t.matrix[1][0] = pixman_double_to_fixed(ib);
  t.matrix[1][1] = pixman_double_to_fixed(id);
  t.matrix[1][2] = pixman_double_to_fixed(-(ib * x + id * y));
  return t;
}

// A 16-bit opacity as the compositor's mask; none at full opacity.
pixman_image_t* opacityMask(int opacity) {
  if (opacity >= 65535) return nullptr;
  const pixman_color_t m{0, 0, 0, uint16_t(opacity)};
  return pixman_image_create_solid_fill(&m);
}

TEST(BilinearTest, DrawsWhatPixmanDraws) {
  const Case cases[] = {
      {"turned a little", 40, 30, false, false, 0.7, 1, 0.8, 0, 30.3, 20.6, 65535},
      {"turned a lot, scaled down", 40, 30, false, false, 33, 0.6, 0.5, 0, 50.5, 10.25, 65535},
      {"turned, scaled up, half opacity", 40, 30, false, false, 200, 1.7, 1.4, 0, 90, 95, 32768},
      {"opaque, turned, squashed", 37, 23, true, false, -12, 1, 0.8, 0, 20.1, 40.9, 65535},
      {"opaque, faint", 37, 23, true, false, 80, 1.1, 0.85, 0, 60.7, 5.2, 300},
      {"sheared", 40, 30, false, false, 0, 1, 0.8, 0.3, 25, 25, 65535},
      {"sheared and turned, 3/4 opacity", 40, 30, false, false, 145, 0.9, 1.2, -0.4, 80.4, 80.8, 49151},
      {"one pixel", 1, 1, false, false, 45, 7, 7, 0, 60, 60, 65535},
      {"a row of two", 2, 1, true, false, 30, 9, 9, 0, 50, 50, 65535},
      {"a column of two", 1, 2, false, false, -30, 9, 9, 0, 50, 50, 40000},
      {"off the canvas's edges", 60, 50, false, false, 17, 1.5, 1.5, 0, -20.5, 70.5, 65535},
      {"premultiplied wrongly (saturates)", 30, 30, false, true, 21, 1.3, 1.1, 0, 40, 40, 65535},
      {"nearly a right angle", 40, 30, false, false, 89.99, 1, 1, 0, 70, 20, 65535},
      {"an opacity the mask rounds to zero", 40, 30, false, false, 10, 1, 1, 0, 40, 40, 200},
  };
  constexpr int kW = 120, kH = 110;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> pixels = picture(c.w, c.h, c.opaque, c.invalid);
    pixman_image_t* view =
        pixman_image_create_bits(c.opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, c.w, c.h, pixels.data(), c.w * 4);
    // Picture -> canvas, then its inverse in the compositor's fixed point.
    const double rad = c.angle * M_PI / 180.0, cs = std::cos(rad), sn = std::sin(rad);
    const double a = cs * c.scaleX, b = sn * c.scaleX, cc = (c.shear * cs - sn) * c.scaleY,
                 d = (c.shear * sn + cs) * c.scaleY;
    const pixman_transform_t t = canvasToPicture(a, b, cc, d, c.x, c.y);
    pixman_image_set_transform(view, &t);
    pixman_image_set_filter(view, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(view, PIXMAN_REPEAT_NONE);
    pixman_image_t* mask = opacityMask(c.opacity);

    // Drawn into a box inside the canvas, at an offset into the picture's coordinates.
    const int srcX = 3, srcY = -2, dstX = 5, dstY = 4, w = kW - 10, h = kH - 8;
    std::vector<uint32_t> theirs = ground(kW, kH), ours = theirs, portable = theirs;
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, theirs.data(), kW * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, view, mask, target, srcX, srcY, 0, 0, dstX, dstY, w, h);

    SourcePixels source;
    source.bits = pixels.data();
    source.width = c.w, source.height = c.h, source.stride = c.w;
    source.opaque = c.opaque;
    ASSERT_TRUE(compositeBilinearOver(source, t, uint8_t(c.opacity >= 65535 ? 255 : c.opacity >> 8), ours.data(), kW,
                                      srcX, srcY, dstX, dstY, w, h));
    ASSERT_TRUE(compositeBilinearOverPortable(source, t, uint8_t(c.opacity >= 65535 ? 255 : c.opacity >> 8),
                                              portable.data(), kW, srcX, srcY, dstX, dstY, w, h));
    for (const std::vector<uint32_t>* drawn : {&ours, &portable}) {
      int differing = 0;
      std::string first;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const std::size_t k = std::size_t(y) * kW + std::size_t(x);
          if (theirs[k] == (*drawn)[k]) continue;
          if (differing++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      EXPECT_EQ(differing, 0) << (drawn == &ours ? "" : "portable: ") << "first at " << first;
    }
    // Something was drawn (the table's pictures all show), unless the opacity is nothing.
    if (c.opacity >= 256) {
      EXPECT_NE(ours, ground(kW, kH));
    }
    // A copy of the drawing: pixman replacing the box's pixels is the drawing over the box cleared.
    if (!mask) {
      std::vector<uint32_t> replaced = ground(kW, kH), overCleared = replaced;
      pixman_image_t* copy = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, replaced.data(), kW * 4);
      pixman_image_composite32(PIXMAN_OP_SRC, view, nullptr, copy, srcX, srcY, 0, 0, dstX, dstY, w, h);
      pixman_image_unref(copy);
      for (int y = dstY; y < dstY + h; ++y) std::fill_n(overCleared.begin() + std::ptrdiff_t(y) * kW + dstX, w, 0u);
      ASSERT_TRUE(compositeBilinearOver(source, t, 255, overCleared.data(), kW, srcX, srcY, dstX, dstY, w, h));
      EXPECT_EQ(replaced, overCleared) << "copied";
    }
    pixman_image_unref(target);
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(view);
  }
}

// The picture tinted as the canvas tints a copy of it (an opaque one comes out with alpha 255).
std::vector<uint32_t> tinted(const std::vector<uint32_t>& pixels, bool opaque, uint32_t tint) {
  const auto times = [](uint32_t c, uint32_t t) {
    const uint32_t v = c * t + 128;
    return (v + (v >> 8)) >> 8;
  };
  std::vector<uint32_t> out(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i] | (opaque ? 0xff000000u : 0);
    out[i] = (p & 0xff000000u) | (times((p >> 16) & 0xff, (tint >> 16) & 0xff) << 16) |
             (times((p >> 8) & 0xff, (tint >> 8) & 0xff) << 8) | times(p & 0xff, tint & 0xff);
  }
  return out;
}

struct ScaledCase {
  const char* what;
  int w, h;  // the picture
  bool opaque;
  double scaleX, scaleY;  // picture -> canvas (negative: mirrored)
  double x, y;  // where the picture's origin lands on the canvas
  int opacity;  // 16-bit, 65535: no mask
  uint32_t tint;  // 0xffffff: none
  bool turned;  // drawn turned by 20 degrees instead (the turned path)
  bool add;  // added to the canvas (saturated) rather than "over" it
};

// Scaled pictures (pad repeat, as the canvas draws what is not turned), tinted ones and added
// ones, against pixman drawing the picture (or its tinted copy) onto the same ground.
TEST(BilinearTest, ScaledTintedAndAddedDrawWhatPixmanDraws) {
  const ScaledCase cases[] = {
      {"squashed", 40, 30, false, 1, 0.8, 30.3, 20.6, 65535, 0xffffff, false, false},
      {"shrunk, at a fraction", 40, 30, false, 0.55, 0.45, 50.5, 10.25, 65535, 0xffffff, false, false},
      {"grown a lot (an iris)", 9, 7, false, 17, 13, -20.5, -11.3, 65535, 0xffffff, false, false},
      {"grown, half opacity", 40, 30, false, 1.7, 1.4, 10, 15, 32768, 0xffffff, false, false},
      {"opaque, squashed", 37, 23, true, 1.25, 0.8, 20.1, 40.9, 65535, 0xffffff, false, false},
      {"opaque, faint", 37, 23, true, 1.1, 0.85, 60.7, 5.2, 300, 0xffffff, false, false},
      {"mirrored", 40, 30, false, -1.3, 0.8, 90.4, 12.2, 65535, 0xffffff, false, false},
      {"upside down, mirrored", 40, 30, false, -0.9, -1.1, 100.6, 90.5, 49151, 0xffffff, false, false},
      {"one pixel", 1, 1, false, 7, 5, 60, 60, 65535, 0xffffff, false, false},
      {"a row of two", 2, 1, true, 9, 9, 50, 50, 65535, 0xffffff, false, false},
      {"a column of two", 1, 2, false, 9, 11, 50, 50, 40000, 0xffffff, false, false},
      {"over the canvas's edges", 60, 50, false, 2.5, 2.5, -20.5, -30.5, 65535, 0xffffff, false, false},
      {"tinted", 40, 30, false, 0.8, 0.8, 30.3, 20.6, 65535, 0x80c040, false, false},
      {"tinted at an opacity", 32, 32, false, 0.7, 0.6, 40.2, 30.9, 20000, 0xff2010, false, false},
      {"opaque, tinted", 37, 23, true, 1.5, 1.2, 20.1, 30.9, 65535, 0x3070f0, false, false},
      {"tinted black", 40, 30, false, 1.1, 1.1, 30, 20, 65535, 0x000000, false, false},
      {"turned, tinted", 32, 32, false, 0.8, 0.8, 60.2, 30.9, 65535, 0xffa040, true, false},
      {"turned, tinted, faded", 32, 32, false, 1.4, 1.2, 50.2, 20.9, 26000, 0x4080ff, true, false},
      {"opaque, turned, tinted", 37, 23, true, 1, 0.8, 50.1, 40.9, 65535, 0xc0c0c0, true, false},
      {"a dim, grown", 40, 30, false, 2.7, 3.1, -10.3, -5.6, 65535, 0xffffff, false, false},
      {"a dim, shrunk, faded", 200, 150, false, 0.45, 0.6, 3.3, 2.6, 30000, 0xffffff, false, false},
      {"a dim, added", 40, 30, false, 2.2, 1.5, 1.5, 7.5, 65535, 0xffffff, false, true},
      {"added", 32, 32, false, 0.8, 0.8, 60.2, 30.9, 65535, 0xffffff, false, true},
      {"added, tinted, at an opacity", 32, 32, false, 1.3, 1.1, 20.2, 30.9, 30000, 0xffc040, false, true},
      {"added, turned, tinted, faded", 32, 32, false, 1.4, 1.2, 50.2, 20.9, 26000, 0x4080ff, true, true},
      {"added, premultiplied wrongly (saturates)", 30, 30, false, 1.2, 0.9, 40, 40, 65535, 0xffffff, true, true},
  };
  constexpr int kW = 120, kH = 110;
  for (const ScaledCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> pixels = picture(c.w, c.h, c.opaque, std::strstr(c.what, "wrongly") != nullptr);
    if (std::strstr(c.what, "dim")) {
      // One translucent value, but for a darker band: long runs of a plain sample, blended.
      for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i / std::size_t(c.w)) % 7 == 3 ? 0xa0000000u : 0x70000000u;
    }
    const bool tint = c.tint != 0xffffff;
    std::vector<uint32_t> reference = tint ? tinted(pixels, c.opaque, c.tint) : pixels;
    pixman_image_t* view = pixman_image_create_bits(c.opaque && !tint ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, c.w, c.h,
                                                    reference.data(), c.w * 4);
    const double rad = c.turned ? 20 * M_PI / 180.0 : 0, cs = std::cos(rad), sn = std::sin(rad);
    const double a = cs * c.scaleX, b = sn * c.scaleX, cc = -sn * c.scaleY, d = cs * c.scaleY;
    const pixman_transform_t t = canvasToPicture(a, b, cc, d, c.x, c.y);
    pixman_image_set_transform(view, &t);
    pixman_image_set_filter(view, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(view, c.turned ? PIXMAN_REPEAT_NONE : PIXMAN_REPEAT_PAD);
    pixman_image_t* mask = opacityMask(c.opacity);
    const int srcX = 3, srcY = -2, dstX = 5, dstY = 4, w = kW - 10, h = kH - 8;
    std::vector<uint32_t> theirs = ground(kW, kH), ours = theirs, portable = theirs;
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, theirs.data(), kW * 4);
    pixman_image_composite32(c.add ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, view, mask, target, srcX, srcY, 0, 0, dstX, dstY,
                             w, h);

    SourcePixels source;
    source.bits = pixels.data();
    source.width = c.w, source.height = c.h, source.stride = c.w;
    source.opaque = c.opaque;
    source.tint = c.tint;
    const BilinearBlend blend = c.add ? BilinearBlend::Add : BilinearBlend::Over;
    const uint8_t maskAlpha = uint8_t(c.opacity >= 65535 ? 255 : c.opacity >> 8);
    const auto draw = c.turned ? compositeBilinearOver : compositeScaledBilinearOver;
    const auto drawPortable = c.turned ? compositeBilinearOverPortable : compositeScaledBilinearOverPortable;
    ASSERT_TRUE(draw(source, t, maskAlpha, ours.data(), kW, srcX, srcY, dstX, dstY, w, h, blend));
    ASSERT_TRUE(drawPortable(source, t, maskAlpha, portable.data(), kW, srcX, srcY, dstX, dstY, w, h, blend));
    for (const std::vector<uint32_t>* drawn : {&ours, &portable}) {
      int differing = 0;
      std::string first;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const std::size_t k = std::size_t(y) * kW + std::size_t(x);
          if (theirs[k] == (*drawn)[k]) continue;
          if (differing++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      EXPECT_EQ(differing, 0) << (drawn == &ours ? "" : "portable: ") << "first at " << first;
    }
    EXPECT_NE(ours, ground(kW, kH));
    pixman_image_unref(target);
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(view);
  }
}

TEST(BilinearTest, ScaledRefusesATurn) {
  std::vector<uint32_t> pixels(4, 0xff808080u), canvas(16, 0xff000000u);
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][1] = pixman_double_to_fixed(0.25);
  SourcePixels source;
  source.bits = pixels.data();
  source.width = source.height = source.stride = 2;
  EXPECT_FALSE(compositeScaledBilinearOver(source, t, 255, canvas.data(), 4, 0, 0, 0, 0, 4, 4));
  EXPECT_EQ(canvas, std::vector<uint32_t>(16, 0xff000000u));
}

TEST(BilinearTest, RefusesSamplesBeyondTheFixedPoint) {
  std::vector<uint32_t> pixels(4, 0xff808080u), canvas(16, 0xff000000u);
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_int_to_fixed(20000);  // a picture shrunk far below a pixel
  t.matrix[1][1] = pixman_int_to_fixed(20000);
  SourcePixels source;
  source.bits = pixels.data();
  source.width = source.height = source.stride = 2;
  EXPECT_FALSE(compositeBilinearOver(source, t, 255, canvas.data(), 4, 100, 100, 0, 0, 4, 4));
  EXPECT_EQ(canvas, std::vector<uint32_t>(16, 0xff000000u));
}

}  // namespace
