/*
 * Draws images, rectangles and caller-built paths into a premultiplied cairo image surface, and
 * hands the result back as raw rows, single colours or PNG. Callers work in design units with y
 * up; base_ is applied last to every image, rectangle and path transform and turns those units
 * into pixels with y down. Both image calls end in drawSurfaceImpl(), which first makes a tinted
 * copy in the shared scratch surface when the tint is not white. Cairo state is saved and restored
 * around a draw, except that beginPath() leaves it saved until endPath().
 */
#include "engine/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Texture.h"

namespace engine {

const BlendFunc BlendFunc::NORMAL{BlendFunc::ONE, BlendFunc::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{BlendFunc::SRC_ALPHA, BlendFunc::ONE};
// Gives the same operator as NORMAL in toCairoOperator(), since the stored colours already carry
// their alpha.
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFunc::SRC_ALPHA, BlendFunc::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::DISABLE{BlendFunc::ONE, BlendFunc::ZERO};

// The first matching test wins, so the exact pairs come before the looser ones that look at one
// factor only. A pair that matches nothing is drawn as OVER.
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

// Cairo puts a context into a lasting error state when given a matrix it cannot invert, and later
// drawing would then be lost. A node scaled to 0 on one axis has determinant 0 and is turned away
// here; a NaN in a, b, c or d makes the determinant NaN and fails too.
bool usable(const AffineTransform& t) {
  float det = t.a * t.d - t.b * t.c;
  return std::isfinite(det) && std::isfinite(t.tx) && std::isfinite(t.ty) && std::fabs(det) > 1e-12f;
}

bool near(float v, float target) { return std::fabs(v - target) < 1e-4f; }

// True when the map only moves whole pixels (and perhaps mirrors): no resampling is needed.
bool pixelExact(const AffineTransform& t) {
  return near(t.b, 0) && near(t.c, 0) && near(std::fabs(t.a), 1) && near(std::fabs(t.d), 1) &&
         near(t.tx, std::round(t.tx)) && near(t.ty, std::round(t.ty));
}

// Rounded c * a / 255 without a division, for values up to 255. For 200 and 128: 25600 + 128 =
// 25728, plus its own high part 100 is 25828, and the shift gives 100. 255 times 255 gives exactly
// 255, so full values are not darkened.
inline uint32_t mulDiv255(uint32_t c, uint32_t a) {
  uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

// Cairo calls this repeatedly with pieces of the PNG; closure is the vector that encodePng()
// passes in.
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
  // Scales design units to pixels and flips y. An 800x600 canvas with a 400x300 design gets {2, 0,
  // 0, -2, 0, 600}: design (0, 0) lands on the bottom edge at y 600, and design y 300 on the top
  // edge at y 0. A design side of zero or less falls back to scale 1.
  base_ = {sx, 0, 0, -sy, 0, float(height_)};
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  cr_ = cairo_create(surface_);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
  if (scratch_) cairo_surface_destroy(scratch_);
}

void Canvas::clear(const Color4B& c) {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  // SOURCE replaces the old pixels, alpha included, so clearing to a transparent colour really
  // empties the canvas.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Canvas::drawTexture(const Texture& texture, const Rect& sourceRect, const AffineTransform& toWorld,
                         const Rect& destRect, float alpha, Color3B tint, BlendFunc blend, bool flipX,
                         bool flipY) {
  drawSurfaceImpl(texture.surface(), sourceRect, toWorld, destRect, alpha, tint, blend, flipX, flipY);
}

void Canvas::drawSurface(cairo_surface_t* surface, const Rect& sourceRect, const AffineTransform& toWorld,
                         const Rect& destRect, float alpha, Color3B tint, BlendFunc blend, bool flipX,
                         bool flipY) {
  // Only image surfaces expose their pixels, which tinted() reads directly.
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return;
  drawSurfaceImpl(surface, sourceRect, toWorld, destRect, alpha, tint, blend, flipX, flipY);
}

// A tinted copy of the part of `surface` under `src`, in the reused scratch surface; `local`
// receives `src` in the copy's coordinates.
cairo_surface_t* Canvas::tinted(cairo_surface_t* surface, const Rect& src, Color3B tint, Rect* local) {
  const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
  // Widened to whole pixels, then held inside the surface: x from 2.5 to 5.2 gives columns 2 up to
  // but not including 6, four in all.
  int x0 = std::clamp(int(std::floor(src.getMinX())), 0, sw), x1 = std::clamp(int(std::ceil(src.getMaxX())), 0, sw);
  int y0 = std::clamp(int(std::floor(src.getMinY())), 0, sh), y1 = std::clamp(int(std::ceil(src.getMaxY())), 0, sh);
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return nullptr;
  // The scratch surface only grows, each side on its own: a 100x20 copy followed by a 30x50 one
  // leaves it 100x50. The copy may therefore fill just its top left part.
  if (!scratch_ || scratchW_ < w || scratchH_ < h) {
    if (scratch_) cairo_surface_destroy(scratch_);
    scratchW_ = std::max(w, scratchW_);
    scratchH_ = std::max(h, scratchH_);
    scratch_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scratchW_, scratchH_);
  }
  // Pending cairo drawing must reach memory before the pixels are touched directly; mark_dirty
  // below tells cairo about the writes.
  cairo_surface_flush(surface);
  cairo_surface_flush(scratch_);
  // The top byte of an RGB24 pixel has no defined value, so alpha is taken as full there.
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
      // Colour is scaled and alpha kept. Scaling can only lower a channel, so no channel rises
      // above alpha and the pixel stays validly premultiplied.
      d[x] = (a << 24) | (mulDiv255((p >> 16) & 0xff, tr) << 16) | (mulDiv255((p >> 8) & 0xff, tg) << 8) |
             mulDiv255(p & 0xff, tb);
    }
  }
  cairo_surface_mark_dirty(scratch_);
  *local = Rect(src.origin.x - float(x0), src.origin.y - float(y0), src.size.width, src.size.height);
  // Still owned by the canvas, and overwritten by the next tinted draw.
  return scratch_;
}

void Canvas::drawSurfaceImpl(cairo_surface_t* surface, const Rect& srcIn,
                             const AffineTransform& toWorld, const Rect& dest, float alpha, Color3B tint,
                             BlendFunc blend, bool flipX, bool flipY) {
  if (!surface || alpha <= 0.0f) return;
  // Written as negated "greater than" tests so that NaN sizes are refused along with zero and
  // negative ones.
  if (!(srcIn.size.width > 0 && srcIn.size.height > 0) || !(dest.size.width > 0 && dest.size.height > 0)) return;
  Rect src = srcIn;
  if (tint != Color3B::WHITE) {
    surface = tinted(surface, srcIn, tint, &src);
    if (!surface) return;
  }
  // Texture pixels (y down) -> node space (y up) inside dest.
  const float kx = dest.size.width / src.size.width, ky = dest.size.height / src.size.height;
  // With source (0, 0, 10, 10) and dest (0, 0, 20, 20), kx and ky are 2. Unflipped, d is -2 and ty
  // 20, so texture row 0 lands at y 20, the top, and the lower edge at y 0. With flipX, a is -2
  // and tx 20, so the left column lands on the right. The source origin terms cancel the offset of
  // a sub-rectangle.
  AffineTransform local;
  local.a = flipX ? -kx : kx;
  local.tx = flipX ? dest.getMaxX() + src.origin.x * kx : dest.getMinX() - src.origin.x * kx;
  local.d = flipY ? ky : -ky;
  local.ty = flipY ? dest.getMinY() - src.origin.y * ky : dest.getMaxY() + src.origin.y * ky;
  const AffineTransform full = base_ * toWorld * local;
  if (!usable(full)) return;

  cairo_matrix_t m = toCairo(full);
  cairo_save(cr_);
  cairo_set_matrix(cr_, &m);
  cairo_set_operator(cr_, blend.toCairoOperator());
  // Set after the matrix, because cairo fixes a source to the matrix in force at that moment.
  // Texture pixels and the rectangle below thus share one coordinate system.
  cairo_set_source_surface(cr_, surface, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr_);
  cairo_pattern_set_filter(pattern, pixelExact(full) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  // Edge pixels repeat outwards, so a scaled picture keeps a crisp, opaque border (the drawn
  // rectangle bounds it) instead of fading into transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_rectangle(cr_, src.origin.x, src.origin.y, src.size.width, src.size.height);
  if (alpha >= 1.0f) {
    cairo_fill(cr_);
  } else {
    // A fill takes no alpha, so the rectangle becomes a clip and the paint carries it; the restore
    // removes the clip.
    cairo_clip(cr_);
    cairo_paint_with_alpha(cr_, alpha);
  }
  cairo_restore(cr_);
}

void Canvas::fillRect(const Rect& rect, const AffineTransform& toWorld, const Color4B& c, float alpha,
                      BlendFunc blend) {
  if (!rect.hasArea()) return;
  const AffineTransform full = base_ * toWorld;
  if (!usable(full)) return;
  const double a = c.a / 255.0 * std::clamp(alpha, 0.0f, 1.0f);
  // An invisible OVER draw changes nothing and is skipped. Other operators go on, as SOURCE with
  // alpha 0 still erases what is below.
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

// Opens a path in the caller's own coordinates on the shared context. The state is saved even for
// an unusable transform, so endPath() must follow in either case.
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

// The path is not part of what cairo saves and restores, so it is dropped by hand to keep it out
// of the next draw.
void Canvas::endPath() {
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

// Rows run from the top down, stride() bytes apart, and hold premultiplied 32-bit pixels. The
// memory belongs to the canvas, and the flush covers only drawing done before the call.
const uint8_t* Canvas::data() const {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

int Canvas::stride() const { return cairo_image_surface_get_stride(surface_); }

// Takes pixel coordinates with y down, unlike the drawing calls, and undoes the premultiplication
// with rounding. Stored red 64 under alpha 128 gives (64 * 255 + 64) / 128 = 128. Alpha 0 is
// answered early, which also avoids dividing by zero.
Color4B Canvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint8_t* row = data() + y * stride();
  uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
  uint32_t a = p >> 24;
  if (a == 0) return {0, 0, 0, 0};
  auto un = [a](uint32_t c) { return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
  return {un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff), static_cast<uint8_t>(a)};
}

// An empty result means failure: bytes already collected are thrown away when cairo reports an
// error, and writePng() relies on that.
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
