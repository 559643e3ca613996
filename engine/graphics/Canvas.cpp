#include "engine/graphics/Canvas.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/Texture.h"
#include "engine/platform/FileUtils.h"

namespace engine {

const BlendFunc BlendFunc::NORMAL{BlendFunc::ONE, BlendFunc::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{BlendFunc::SRC_ALPHA, BlendFunc::ONE};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFunc::SRC_ALPHA, BlendFunc::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::DISABLE{BlendFunc::ONE, BlendFunc::ZERO};

cairo_operator_t BlendFunc::toCairoOperator() const {
  // Our pixels are premultiplied, so "source alpha" and "one" as source factor mean the same.
  const bool srcOne = src == ONE || src == SRC_ALPHA;
  if (srcOne && dst == ONE_MINUS_SRC_ALPHA) return CAIRO_OPERATOR_OVER;
  if (srcOne && dst == ONE) return CAIRO_OPERATOR_ADD;
  if (srcOne && dst == ZERO) return CAIRO_OPERATOR_SOURCE;
  if (src == DST_COLOR || dst == SRC_COLOR) return CAIRO_OPERATOR_MULTIPLY;
  if (src == ONE_MINUS_DST_COLOR || dst == ONE_MINUS_SRC_COLOR) return CAIRO_OPERATOR_SCREEN;
  if (src == ZERO && dst == ONE_MINUS_SRC_ALPHA) return CAIRO_OPERATOR_DEST_OUT;
  if (src == ZERO && dst == ONE) return CAIRO_OPERATOR_DEST;
  return CAIRO_OPERATOR_OVER;
}

namespace {

cairo_matrix_t toCairo(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

bool usable(const AffineTransform& t) {
  float det = t.a * t.d - t.b * t.c;
  return std::isfinite(det) && std::isfinite(t.tx) && std::isfinite(t.ty) && std::fabs(det) > 1e-12f;
}

bool near(float v, float target) { return std::fabs(v - target) < 1e-4f; }

inline uint32_t mulDiv255(uint32_t c, uint32_t a) {
  uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Canvas::Canvas(int width, int height) : Canvas(width, height, Size(float(width), float(height))) {}

Canvas::Canvas(int width, int height, const Size& design)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), design_(design) {
  float sx = design.width > 0 ? float(width_) / design.width : 1.0f;
  float sy = design.height > 0 ? float(height_) / design.height : 1.0f;
  base_ = {sx, 0, 0, -sy, 0, float(height_)};
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  cr_ = cairo_create(surface_);
  dst_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width_, height_,
                                  reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_)),
                                  cairo_image_surface_get_stride(surface_));
}

Canvas::~Canvas() {
  pixman_image_unref(dst_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
  if (scratch_) cairo_surface_destroy(scratch_);
}

void Canvas::clear(const Color4B& c) {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Canvas::drawTexture(const Texture& texture, const Rect& sourceRect, const AffineTransform& toWorld,
                         const Rect& destRect, float alpha, Color3B tint, BlendFunc blend, bool flipX, bool flipY) {
  drawSurfaceImpl(texture.surface(), sourceRect, toWorld, destRect, alpha, tint, blend, flipX, flipY);
}

void Canvas::drawSurface(cairo_surface_t* surface, const Rect& sourceRect, const AffineTransform& toWorld,
                         const Rect& destRect, float alpha, Color3B tint, BlendFunc blend, bool flipX, bool flipY) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return;
  drawSurfaceImpl(surface, sourceRect, toWorld, destRect, alpha, tint, blend, flipX, flipY);
}

// A tinted copy of the part of `surface` under `src`, in the reused scratch surface; `local`
// receives `src` in the copy's coordinates.
cairo_surface_t* Canvas::tinted(cairo_surface_t* surface, const Rect& src, Color3B tint, Rect* local) {
  const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
  int x0 = std::clamp(int(std::floor(src.getMinX())), 0, sw), x1 = std::clamp(int(std::ceil(src.getMaxX())), 0, sw);
  int y0 = std::clamp(int(std::floor(src.getMinY())), 0, sh), y1 = std::clamp(int(std::ceil(src.getMaxY())), 0, sh);
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return nullptr;
  if (!scratch_ || scratchW_ < w || scratchH_ < h) {
    if (scratch_) cairo_surface_destroy(scratch_);
    scratchW_ = std::max(w, scratchW_);
    scratchH_ = std::max(h, scratchH_);
    scratch_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scratchW_, scratchH_);
  }
  cairo_surface_flush(surface);
  cairo_surface_flush(scratch_);
  const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
  const uint8_t* in = cairo_image_surface_get_data(surface);
  const int inStride = cairo_image_surface_get_stride(surface);
  uint8_t* out = cairo_image_surface_get_data(scratch_);
  const int outStride = cairo_image_surface_get_stride(scratch_);
  const uint32_t tr = tint.r, tg = tint.g, tb = tint.b;
  for (int y = 0; y < h; ++y) {
    auto* s = reinterpret_cast<const uint32_t*>(in + (y0 + y) * inStride) + x0;
    auto* d = reinterpret_cast<uint32_t*>(out + y * outStride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = s[x];
      uint32_t a = opaque ? 0xff : p >> 24;
      d[x] = (a << 24) | (mulDiv255((p >> 16) & 0xff, tr) << 16) | (mulDiv255((p >> 8) & 0xff, tg) << 8) |
             mulDiv255(p & 0xff, tb);
    }
  }
  cairo_surface_mark_dirty(scratch_);
  *local = Rect(src.origin.x - float(x0), src.origin.y - float(y0), src.size.width, src.size.height);
  return scratch_;
}

namespace {

pixman_op_t pixmanOp(const BlendFunc& blend) {
  switch (blend.toCairoOperator()) {
    case CAIRO_OPERATOR_ADD:
      return PIXMAN_OP_ADD;
    case CAIRO_OPERATOR_SOURCE:
      return PIXMAN_OP_SRC;
    case CAIRO_OPERATOR_MULTIPLY:
      return PIXMAN_OP_MULTIPLY;
    case CAIRO_OPERATOR_SCREEN:
      return PIXMAN_OP_SCREEN;
    case CAIRO_OPERATOR_DEST_OUT:
      return PIXMAN_OP_OUT_REVERSE;
    case CAIRO_OPERATOR_DEST:
      return PIXMAN_OP_DST;
    default:
      return PIXMAN_OP_OVER;
  }
}

bool axisAligned(const AffineTransform& t) { return (near(t.b, 0) && near(t.c, 0)) || (near(t.a, 0) && near(t.d, 0)); }

float snapUnit(float v) { return near(v, 0) ? 0.0f : v > 0 ? 1.0f : -1.0f; }

// A pixel coordinate limited to lo..hi before it becomes an int: a box far beyond the canvas
// (a huge scale) must not overflow the conversion.
int pixelIn(float v, int lo, int hi) {
  if (!(v > static_cast<float>(lo))) return lo;
  if (v >= static_cast<float>(hi)) return hi;
  return static_cast<int>(v);
}

// The compositor's 16.16 fixed point holds values below 32768 in size.
bool fitsFixed(double v) { return std::fabs(v) < 32767.0; }

}  // namespace

// Pictures are composited with pixman directly: cairo would rasterise a mask for every turned
// rectangle, which costs several times the blend itself. The source is a pixman view of the
// picture's rectangle (no pixel copy), so neighbouring parts of an atlas never bleed in.
void Canvas::drawSurfaceImpl(cairo_surface_t* surface, const Rect& srcIn, const AffineTransform& toWorld,
                             const Rect& dest, float alpha, Color3B tint, BlendFunc blend, bool flipX, bool flipY) {
  if (!surface || !(alpha > 0.0f)) return;
  if (!(srcIn.size.width > 0 && srcIn.size.height > 0) || !(dest.size.width > 0 && dest.size.height > 0)) return;
  Rect src = srcIn;
  if (tint != Color3B::WHITE) {
    surface = tinted(surface, srcIn, tint, &src);
    if (!surface) return;
  }
  const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
  const int sx0 = std::clamp(int(std::floor(src.getMinX())), 0, sw),
            sx1 = std::clamp(int(std::ceil(src.getMaxX())), 0, sw);
  const int sy0 = std::clamp(int(std::floor(src.getMinY())), 0, sh),
            sy1 = std::clamp(int(std::ceil(src.getMaxY())), 0, sh);
  if (sx1 <= sx0 || sy1 <= sy0) return;

  // Picture pixels (relative to the view, y down) -> node space (y up) inside dest -> canvas.
  const float kx = dest.size.width / src.size.width, ky = dest.size.height / src.size.height;
  const float ox = src.origin.x - float(sx0), oy = src.origin.y - float(sy0);
  AffineTransform local;
  local.a = flipX ? -kx : kx;
  local.tx = flipX ? dest.getMaxX() + ox * kx : dest.getMinX() - ox * kx;
  local.d = flipY ? ky : -ky;
  local.ty = flipY ? dest.getMinY() - oy * ky : dest.getMaxY() + oy * ky;
  AffineTransform m = base_ * toWorld * local;
  if (!usable(m)) return;

  const bool aligned = axisAligned(m);
  // Moved, mirrored or turned by right angles only: snapped to whole pixels (at most half a
  // pixel off) and copied without resampling. Odd-sized pictures centred on a whole position
  // would otherwise sit on half pixels and need a blurring, much slower filtered draw.
  const bool exact = aligned && near(std::fabs(m.a) + std::fabs(m.b), 1) && near(std::fabs(m.c) + std::fabs(m.d), 1);
  if (exact) {
    m = {snapUnit(m.a), snapUnit(m.b), snapUnit(m.c), snapUnit(m.d), std::round(m.tx), std::round(m.ty)};
  }
  const Rect box = m.apply(Rect(ox, oy, src.size.width, src.size.height));
  int dx0, dy0, dx1, dy1;
  if (aligned) {
    // The picture covers exactly these pixels; its edge pixels extend to fill them.
    dx0 = pixelIn(std::round(box.getMinX()), 0, width_), dx1 = pixelIn(std::round(box.getMaxX()), 0, width_);
    dy0 = pixelIn(std::round(box.getMinY()), 0, height_), dy1 = pixelIn(std::round(box.getMaxY()), 0, height_);
  } else {
    // Turned: the bounding box; outside the picture the filter fades to nothing, which
    // smooths the edges.
    dx0 = pixelIn(std::floor(box.getMinX()), 0, width_), dx1 = pixelIn(std::ceil(box.getMaxX()), 0, width_);
    dy0 = pixelIn(std::floor(box.getMinY()), 0, height_), dy1 = pixelIn(std::ceil(box.getMaxY()), 0, height_);
  }
  if (dx1 <= dx0 || dy1 <= dy0) return;

  cairo_surface_flush(surface);
  cairo_surface_flush(surface_);
  const int stride = cairo_image_surface_get_stride(surface);
  auto* bits = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + sy0 * stride) + sx0;
  const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
  pixman_image_t* view =
      pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, sx1 - sx0, sy1 - sy0, bits, stride);
  pixman_image_t* mask = nullptr;
  if (alpha < 1.0f) {
    pixman_color_t c{0, 0, 0, static_cast<uint16_t>(std::lround(alpha * 65535.0f))};
    mask = pixman_image_create_solid_fill(&c);
  }
  if (!exact || m.a != 1.0f || m.d != 1.0f) {
    // Canvas pixels, counted from the first one drawn, -> picture pixels. Counting from there
    // keeps the offset near the picture: from the canvas origin it grows with the inverse scale
    // and leaves the fixed point for a small picture far from the origin.
    const AffineTransform inv = m.inverse();
    const double a = inv.a, b = inv.b, c = inv.c, d = inv.d;
    const double tx = a * dx0 + c * dy0 + inv.tx, ty = b * dx0 + d * dy0 + inv.ty;
    if (!fitsFixed(a) || !fitsFixed(b) || !fitsFixed(c) || !fitsFixed(d) || !fitsFixed(tx) || !fitsFixed(ty)) {
      // Shrunk to far less than a pixel: nothing of it can show.
      if (mask) pixman_image_unref(mask);
      pixman_image_unref(view);
      return;
    }
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(a);
    t.matrix[0][1] = pixman_double_to_fixed(c);
    t.matrix[0][2] = pixman_double_to_fixed(tx);
    t.matrix[1][0] = pixman_double_to_fixed(b);
    t.matrix[1][1] = pixman_double_to_fixed(d);
    t.matrix[1][2] = pixman_double_to_fixed(ty);
    pixman_image_set_transform(view, &t);
    pixman_image_set_filter(view, exact ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(view, aligned ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
    pixman_image_composite32(pixmanOp(blend), view, mask, dst_, 0, 0, 0, 0, dx0, dy0, dx1 - dx0, dy1 - dy0);
  } else {
    // A plain shift: the fast copying paths.
    const int tx = int(m.tx), ty = int(m.ty);
    pixman_image_composite32(pixmanOp(blend), view, mask, dst_, dx0 - tx, dy0 - ty, 0, 0, dx0, dy0, dx1 - dx0,
                             dy1 - dy0);
  }
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(view);
  cairo_surface_mark_dirty_rectangle(surface_, dx0, dy0, dx1 - dx0, dy1 - dy0);
}

void Canvas::fillRect(const Rect& rect, const AffineTransform& toWorld, const Color4B& c, float alpha,
                      BlendFunc blend) {
  if (!rect.hasArea()) return;
  const AffineTransform full = base_ * toWorld;
  if (!usable(full)) return;
  const double a = c.a / 255.0 * std::clamp(alpha, 0.0f, 1.0f);
  if (a <= 0 && blend.toCairoOperator() == CAIRO_OPERATOR_OVER) return;
  cairo_matrix_t m = toCairo(full);
  cairo_save(cr_);
  cairo_set_matrix(cr_, &m);
  cairo_set_operator(cr_, blend.toCairoOperator());
  cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, a);
  cairo_rectangle(cr_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

cairo_t* Canvas::beginPath(const AffineTransform& toWorld) {
  cairo_save(cr_);
  cairo_matrix_t m = toCairo(base_ * toWorld);
  if (usable(base_ * toWorld)) {
    cairo_set_matrix(cr_, &m);
  } else {
    // Nothing drawn through a degenerate map shows; a zero clip keeps cairo out of error state.
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, 0, 0, 0, 0);
    cairo_clip(cr_);
  }
  cairo_new_path(cr_);
  return cr_;
}

void Canvas::endPath() {
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

const uint8_t* Canvas::data() const {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

int Canvas::stride() const { return cairo_image_surface_get_stride(surface_); }

Color4B Canvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint8_t* row = data() + y * stride();
  uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
  uint32_t a = p >> 24;
  if (a == 0) return {0, 0, 0, 0};
  auto un = [a](uint32_t c) { return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
  return {un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff), static_cast<uint8_t>(a)};
}

std::vector<uint8_t> Canvas::encodePng(bool withAlpha) const {
  std::vector<uint8_t> bytes;
  cairo_surface_flush(surface_);
  if (withAlpha) {
    if (cairo_surface_write_to_png_stream(surface_, appendBytes, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
    return bytes;
  }
  // Premultiplied colour without its alpha is the picture over black.
  cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  cairo_t* cr = cairo_create(rgb);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  if (cairo_surface_write_to_png_stream(rgb, appendBytes, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
  cairo_surface_destroy(rgb);
  return bytes;
}

bool Canvas::writePng(const std::string& path, bool withAlpha) const {
  std::vector<uint8_t> bytes = encodePng(withAlpha);
  if (bytes.empty() || path.empty()) return false;
  return FileUtils::instance().writeFileAtomic(path, std::span<const uint8_t>(bytes));
}

}  // namespace engine
