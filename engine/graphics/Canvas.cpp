#include "engine/graphics/Canvas.h"

#include <pixman.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/Bilinear.h"
#include "engine/graphics/PictureCache.h"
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
  notePixelsChanged(surface_);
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

namespace {

// A picture's pixels as a worker reads them: its rows, and whether it is opaque (RGB24).
struct PixelSource {
  const uint8_t* bits = nullptr;
  int stride = 0;
  bool opaque = false;
};

PixelSource pixelsOf(cairo_surface_t* surface) {
  return {cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
          cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24};
}

// The pixels [x0, x0 + w) x [y0, y0 + h) of `source` times the tint, into `out` (a8r8g8b8; an
// opaque picture's pixels come out with alpha 255).
void tintPixels(const PixelSource& source, int x0, int y0, int w, int h, Color3B tint, uint8_t* out, int outStride) {
  const bool opaque = source.opaque;
  const uint8_t* in = source.bits;
  const int inStride = source.stride;
  const uint32_t tr = tint.r, tg = tint.g, tb = tint.b;
  const uint32_t alphaOr = opaque ? 0xff000000u : 0;
  for (int y = 0; y < h; ++y) {
    auto* s = reinterpret_cast<const uint32_t*>(in + (y0 + y) * inStride) + x0;
    auto* d = reinterpret_cast<uint32_t*>(out + y * outStride);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = s[x] | alphaOr;
      d[x] = (p & 0xff000000u) | (mulDiv255((p >> 16) & 0xff, tr) << 16) | (mulDiv255((p >> 8) & 0xff, tg) << 8) |
             mulDiv255(p & 0xff, tb);
    }
  }
}

uint32_t packTint(Color3B tint) { return (uint32_t(tint.r) << 16) | (uint32_t(tint.g) << 8) | tint.b; }

}  // namespace

// The pixels [x0, x1) x [y0, y1) of `surface` as an image to resample, tinted unless the tint is
// white: from the picture cache's tinted parts once the same part was drawn with the same tint
// before (a turned part of a skeleton whose bones move every frame), else in the scratch surface,
// or, given `tintAsSampled`, not at all: the tint goes there (0xrrggbb) for the drawing to apply
// to the pixels it samples (a particle, whose colour changes every frame).
pixman_image_t* Canvas::viewOf(cairo_surface_t* surface, int x0, int y0, int x1, int y1, Color3B tint,
                               uint32_t* tintAsSampled) {
  cairo_surface_t* pixels = surface;
  int vx = x0, vy = y0;
  if (tint != Color3B::WHITE) {
    if (pixman_image_t* part = tintedPart(surface, x0, y0, x1, y1, tint)) return part;
    if (tintAsSampled) {
      *tintAsSampled = packTint(tint);
    } else {
      pixels = tinted(surface, x0, y0, x1, y1, tint);
      vx = vy = 0;
    }
  }
  const int stride = cairo_image_surface_get_stride(pixels);
  auto* bits = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(pixels) + vy * stride) + vx;
  const bool opaque = cairo_image_surface_get_format(pixels) == CAIRO_FORMAT_RGB24;
  return pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, x1 - x0, y1 - y0, bits, stride);
}

// The tinted part kept by the picture cache (a reference the caller releases), made the second
// time it is asked for and tinted again when the picture changed since; null when it is not kept.
pixman_image_t* Canvas::tintedPart(cairo_surface_t* surface, int x0, int y0, int x1, int y1, Color3B tint) {
  PictureCache& cache = PictureCache::instance();
  if (!cache.enabled()) return nullptr;
  const int w = x1 - x0, h = y1 - y0;
  if (std::size_t(w) * std::size_t(h) * 4 > cache.largestTintedPart()) return nullptr;
  PictureCache::Key key;
  uint64_t version = 0;
  key.picture = PictureCache::pictureOf(surface, &version);
  if (key.picture == 0) return nullptr;
  key.src[0] = float(x0), key.src[1] = float(y0), key.src[2] = float(w), key.src[3] = float(h);
  key.tint = packTint(tint);
  PictureCache::Copy* part = cache.findTintedPart(key);
  if (!part) {
    if (!cache.seenBefore(key)) return nullptr;
    pixman_image_t* image = pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    if (!image) return nullptr;
    tintPixels(pixelsOf(surface), x0, y0, w, h, tint, reinterpret_cast<uint8_t*>(pixman_image_get_data(image)),
               pixman_image_get_stride(image));
    part = cache.insertTintedPart(key, image, version);
    if (!part) return nullptr;
    ++cache.counts().tinted;
  } else if (part->version != version) {
    tintPixels(pixelsOf(surface), x0, y0, w, h, tint, reinterpret_cast<uint8_t*>(pixman_image_get_data(part->image)),
               pixman_image_get_stride(part->image));
    part->version = version;
    ++cache.counts().tinted;
  }
  return pixman_image_ref(part->image);
}

// A tinted copy of the pixels [x0, x1) x [y0, y1) of `surface`, in the reused scratch surface.
cairo_surface_t* Canvas::tinted(cairo_surface_t* surface, int x0, int y0, int x1, int y1, Color3B tint) {
  const int w = x1 - x0, h = y1 - y0;
  if (!scratch_ || scratchW_ < w || scratchH_ < h) {
    if (scratch_) cairo_surface_destroy(scratch_);
    scratchW_ = std::max(w, scratchW_);
    scratchH_ = std::max(h, scratchH_);
    scratch_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scratchW_, scratchH_);
  }
  cairo_surface_flush(surface);
  cairo_surface_flush(scratch_);
  tintPixels(pixelsOf(surface), x0, y0, w, h, tint, cairo_image_surface_get_data(scratch_),
             cairo_image_surface_get_stride(scratch_));
  cairo_surface_mark_dirty(scratch_);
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

// Pixels that an aligned picture covers (its edge pixels extend to fill them) or, turned, its
// bounding box (outside the picture the filter fades to nothing, which smooths the edges).
PixelBox coveredPixels(const Rect& box, bool aligned, int lo, int hiX, int hiY) {
  if (aligned)
    return {pixelIn(std::round(box.getMinX()), lo, hiX), pixelIn(std::round(box.getMinY()), lo, hiY),
            pixelIn(std::round(box.getMaxX()), lo, hiX), pixelIn(std::round(box.getMaxY()), lo, hiY)};
  return {pixelIn(std::floor(box.getMinX()), lo, hiX), pixelIn(std::floor(box.getMinY()), lo, hiY),
          pixelIn(std::ceil(box.getMaxX()), lo, hiX), pixelIn(std::ceil(box.getMaxY()), lo, hiY)};
}

// A scaled picture is drawn in one pass when at least this share of its pixels sample a plain area.
constexpr double kPlainShareForOnePass = 0.6;

// One drawing of a picture: the view of its pixels and the map from them to canvas pixels.
struct Resample {
  pixman_image_t* view = nullptr;
  AffineTransform m;  // view pixels (y down) -> canvas pixels
  bool exact = false;  // whole-pixel moves, mirrors and right-angle turns: copied, not filtered
  bool aligned = false;
  uint8_t opacity = 255;  // the alpha of the opacity mask, as the compositor reads it
  // Not white: the view is not tinted yet, and the one-pass drawing tints what it samples.
  uint32_t tint = 0xffffff;

  // Whether the one-pass drawing may take it over the canvas (then a tint may wait for it):
  // turned, sheared, or scaled without a turn, composited "over" or added.
  bool onePass(pixman_op_t op) const {
    return !exact && (op == PIXMAN_OP_OVER || op == PIXMAN_OP_ADD) && (!aligned || (m.b == 0.0f && m.c == 0.0f));
  }

  // Composites the pixels `box` (canvas pixels) of the drawing into `target`, whose pixel (0, 0)
  // is canvas pixel `origin`. The compositor's transform counts canvas pixels from pixel `from`:
  // near the picture, since from the canvas origin the offset grows with the inverse scale and
  // leaves the fixed point for a small picture far from the origin. The offset is worked out in
  // double precision from the translation itself, so a copy made against the translation's
  // fraction samples exactly as the picture drawn directly against its whole pixel. False when the
  // drawing is shrunk to far less than a pixel (nothing of it can show), or when the view waits
  // for its tint and the one-pass drawing cannot take it (nothing drawn: tint the view first).
  bool composite(pixman_op_t op, pixman_image_t* mask, pixman_image_t* target, const PixelBox& box, int fromX,
                 int fromY, int originX, int originY) const {
    if (box.empty()) return true;
    if (exact && m.a == 1.0f && m.d == 1.0f) {
      // A plain shift: the fast copying paths.
      const int tx = int(m.tx), ty = int(m.ty);
      pixman_image_composite32(op, view, mask, target, box.x0 - tx, box.y0 - ty, 0, 0, box.x0 - originX,
                               box.y0 - originY, box.x1 - box.x0, box.y1 - box.y0);
      return true;
    }
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
    const double ux = fromX - double(m.tx), uy = fromY - double(m.ty);
    const double tx = a * ux + c * uy, ty = b * ux + d * uy;
    if (!fitsFixed(a) || !fitsFixed(b) || !fitsFixed(c) || !fitsFixed(d) || !fitsFixed(tx) || !fitsFixed(ty))
      return false;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(a);
    t.matrix[0][1] = pixman_double_to_fixed(c);
    t.matrix[0][2] = pixman_double_to_fixed(tx);
    t.matrix[1][0] = pixman_double_to_fixed(b);
    t.matrix[1][1] = pixman_double_to_fixed(d);
    t.matrix[1][2] = pixman_double_to_fixed(ty);
    // A turned picture copied (replacing what the copy held) is the same drawing onto a cleared
    // box: "over" transparent pixels leaves exactly the sample.
    const bool intoCopy = op == PIXMAN_OP_SRC && !mask && !exact && !aligned;
    if ((onePass(op) || intoCopy) && pixman_image_get_format(target) == PIXMAN_a8r8g8b8) {
      // Turned, sheared or scaled over (or added to) the canvas: the one-pass path (the same pixels).
      const pixman_format_code_t format = pixman_image_get_format(view);
      SourcePixels source;
      source.bits = pixman_image_get_data(view);
      source.width = pixman_image_get_width(view);
      source.height = pixman_image_get_height(view);
      source.stride = pixman_image_get_stride(view) / 4;
      source.opaque = format == PIXMAN_x8r8g8b8;
      source.tint = tint;
      const auto draw = aligned ? compositeScaledBilinearOver : compositeBilinearOver;
      const int x0 = box.x0 - fromX, y0 = box.y0 - fromY, w = box.x1 - box.x0, h = box.y1 - box.y0;
      uint32_t* const pixels = pixman_image_get_data(target);
      const int stride = pixman_image_get_stride(target) / 4;
      // A scaled picture of fine detail is pixman's (its scaled path filters faster), unless its
      // tint waits for this path.
      const bool worth = !aligned || tint != 0xffffff || plainShare(source, t, x0, y0, w, h) >= kPlainShareForOnePass;
      if ((format == PIXMAN_a8r8g8b8 || source.opaque) && source.bits && pixels && worth) {
        if (intoCopy) {
          for (int y = box.y0; y < box.y1; ++y)
            std::fill_n(pixels + std::ptrdiff_t(y - originY) * stride + (box.x0 - originX), w, 0u);
        }
        if (draw(source, t, mask ? opacity : 255, pixels, stride, x0, y0, box.x0 - originX, box.y0 - originY, w, h,
                 op == PIXMAN_OP_ADD ? BilinearBlend::Add : BilinearBlend::Over))
          return true;
      }
    }
    if (tint != 0xffffff) return false;
    pixman_image_set_transform(view, &t);
    pixman_image_set_filter(view, exact ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(view, aligned ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
    pixman_image_composite32(op, view, mask, target, box.x0 - fromX, box.y0 - fromY, 0, 0, box.x0 - originX,
                             box.y0 - originY, box.x1 - box.x0, box.y1 - box.y0);
    return true;
  }
};

// Blends for which a transparent source pixel leaves the pixel under it exactly as it is.
bool transparentLeavesAlone(pixman_op_t op) {
  return op == PIXMAN_OP_OVER || op == PIXMAN_OP_ADD || op == PIXMAN_OP_OUT_REVERSE || op == PIXMAN_OP_DST;
}

// The smallest box within `within` holding every pixel of `image` that is not all zero (a zero
// premultiplied pixel is transparent); an image without alpha is all of `within`.
PixelBox nonTransparentPart(pixman_image_t* image, const PixelBox& within) {
  if (within.empty() || pixman_image_get_format(image) != PIXMAN_a8r8g8b8) return within;
  const auto* bits = reinterpret_cast<const uint8_t*>(pixman_image_get_data(image));
  const int stride = pixman_image_get_stride(image);
  const auto rowAt = [&](int y) { return reinterpret_cast<const uint32_t*>(bits + std::ptrdiff_t(y) * stride); };
  const auto rowEmpty = [&](int y) {
    const uint32_t* row = rowAt(y);
    return std::all_of(row + within.x0, row + within.x1, [](uint32_t p) { return p == 0; });
  };
  int y0 = within.y0, y1 = within.y1;
  while (y0 < y1 && rowEmpty(y0)) ++y0;
  if (y0 == y1) return {};
  while (rowEmpty(y1 - 1)) --y1;
  PixelBox found{within.x1, y0, within.x0, y1};
  for (int y = y0; y < y1; ++y) {
    // Only what widens the box found so far needs looking at.
    const uint32_t* row = rowAt(y);
    int x = within.x0;
    while (x < found.x0 && row[x] == 0) ++x;
    found.x0 = std::min(found.x0, x);
    int end = within.x1;
    while (end > found.x1 && row[end - 1] == 0) --end;
    found.x1 = std::max(found.x1, end);
  }
  return found;
}

// Copies of at most this many pixels are looked at when made; larger ones when their picture
// first changes (most never do: looking at every large picture of a scene as it opens would
// cost its opening frames more than it saves).
constexpr int kFoundWhenMadePixels = 160 * 160;
// Copies of at least this many pixels keep which of their tiles hold anything.
constexpr int kTiledCopyPixels = 256 * 256;

// What the copy knows of where it is transparent, brought up to date after `region` of it was
// made (`made`) or redone: its content box, and the tiles the region touches, each looked at
// whole. The first time, all of it is looked at. Only pixels it has made are looked at.
void findContent(PictureCache::Copy& copy, PixelBox region, bool made) {
  if (!copy.contentFound) {
    if (made && copy.width * copy.height > kFoundWhenMadePixels) return;
    region = copy.made;
    copy.contentFound = true;
  }
  region = region.intersect(copy.made);
  const bool all =
      region.x0 == copy.made.x0 && region.y0 == copy.made.y0 && region.x1 == copy.made.x1 && region.y1 == copy.made.y1;
  const PixelBox found = nonTransparentPart(copy.image, region);
  // Found anew when all of it was made; in part, it can only have grown.
  copy.content = all ? found : copy.content.unite(found);
  if (pixman_image_get_format(copy.image) != PIXMAN_a8r8g8b8 || copy.width * copy.height < kTiledCopyPixels) return;
  constexpr int T = PictureCache::Copy::kContentTile;
  const int columns = (copy.width + T - 1) / T, rows = (copy.height + T - 1) / T;
  if (copy.tiles.empty()) copy.tiles.assign(std::size_t(columns) * std::size_t(rows), 1);
  for (int ty = region.y0 / T; ty * T < region.y1; ++ty)
    for (int tx = region.x0 / T; tx * T < region.x1; ++tx) {
      const PixelBox tile =
          PixelBox{tx * T, ty * T, std::min((tx + 1) * T, copy.width), std::min((ty + 1) * T, copy.height)}.intersect(
              copy.made);
      copy.tiles[std::size_t(ty) * std::size_t(columns) + std::size_t(tx)] =
          nonTransparentPart(copy.image, tile).empty() ? 0 : 1;
    }
}

// A copy of at least this many pixels is made where it shows, the rest as it comes into view: a
// scene wider than the screen (a street panned by the finger) shows a third of its background.
constexpr int kMadeWhereShownPixels = 256 * 256;

// The part of `outer` outside `inner` (which it holds), as up to four boxes.
int boxesAround(const PixelBox& outer, const PixelBox& inner, PixelBox out[4]) {
  if (inner.empty()) {
    out[0] = outer;
    return outer.empty() ? 0 : 1;
  }
  const PixelBox parts[4] = {{outer.x0, outer.y0, outer.x1, inner.y0},
                             {outer.x0, inner.y1, outer.x1, outer.y1},
                             {outer.x0, inner.y0, inner.x0, inner.y1},
                             {inner.x1, inner.y0, outer.x1, inner.y1}};
  int n = 0;
  for (const PixelBox& b : parts)
    if (!b.empty()) out[n++] = b;
  return n;
}

bool holds(const PixelBox& outer, const PixelBox& inner) {
  return inner.empty() ||
         (outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1);
}

// Asks a worker for the copy of the fixed pixels [sx0, sx1) x [sy0, sy1) of `surface` drawn
// through `r` (against the fraction of its translation) over the pixels `own`: the pixels the
// drawing thread would make, from the same code. False when it is not taken.
bool makeCopyAhead(cairo_surface_t* surface, const PictureCache::Key& key, const Resample& r, const PixelBox& own,
                   int sx0, int sy0, int sx1, int sy1, Color3B tint, int format, uint64_t version) {
  PictureCache& cache = PictureCache::instance();
  PictureCache::Copy copy;
  copy.image = cache.pooledImage(format, own.x1 - own.x0, own.y1 - own.y0);  // else made by the worker
  copy.offsetX = own.x0, copy.offsetY = own.y0;
  copy.fractionX = r.m.tx, copy.fractionY = r.m.ty;
  copy.width = own.x1 - own.x0, copy.height = own.y1 - own.y0;
  copy.made = copy.content = {0, 0, copy.width, copy.height};
  copy.version = version;
  const PixelSource source = pixelsOf(surface);
  auto make = [source, r, own, sx0, sy0, w = sx1 - sx0, h = sy1 - sy0, tint, format](PictureCache::Copy& made) {
    if (!made.image) made.image = PictureCache::freshImage(format, made.width, made.height);
    if (!made.image) return false;
    Resample job = r;
    std::vector<uint32_t> tinted;
    if (tint != Color3B::WHITE) {
      tinted.resize(std::size_t(w) * std::size_t(h));
      tintPixels(source, sx0, sy0, w, h, tint, reinterpret_cast<uint8_t*>(tinted.data()), w * 4);
      job.view = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, tinted.data(), w * 4);
    } else {
      auto* bits = const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(source.bits + sy0 * source.stride) + sx0);
      job.view = pixman_image_create_bits(source.opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, w, h, bits, source.stride);
    }
    if (!job.view) return false;
    const bool done = job.composite(PIXMAN_OP_SRC, nullptr, made.image, own, 0, 0, own.x0, own.y0);
    pixman_image_unref(job.view);
    if (done) findContent(made, {0, 0, made.width, made.height}, true);
    return done;
  };
  if (cache.makeAhead(key, copy, surface, std::move(make))) return true;
  if (copy.image) pixman_image_unref(copy.image);
  return false;
}

// Copies are made only for drawings of a sensible size: far beyond the canvas they are not worth it.
constexpr int kLargestCopySide = 4096;
constexpr double kNearTranslation = 8192;
constexpr double kLargestTranslation = 1 << 22;

}  // namespace

// Pictures are composited with pixman directly: cairo would rasterise a mask for every turned
// rectangle, which costs several times the blend itself. The source is a pixman view of the
// picture's rectangle (no pixel copy), so neighbouring parts of an atlas never bleed in. A drawing
// that needs a resample or a tint is served from the picture cache once it repeats.
void Canvas::drawSurfaceImpl(cairo_surface_t* surface, const Rect& src, const AffineTransform& toWorld,
                             const Rect& dest, float alpha, Color3B tint, BlendFunc blend, bool flipX, bool flipY) {
  if (!surface || !(alpha > 0.0f)) return;
  if (!(src.size.width > 0 && src.size.height > 0) || !(dest.size.width > 0 && dest.size.height > 0)) return;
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
  Resample r;
  r.m = base_ * toWorld * local;
  if (!usable(r.m)) return;

  r.aligned = axisAligned(r.m);
  // Moved, mirrored or turned by right angles only: snapped to whole pixels (at most half a
  // pixel off) and copied without resampling. Odd-sized pictures centred on a whole position
  // would otherwise sit on half pixels and need a blurring, much slower filtered draw.
  r.exact = r.aligned && near(std::fabs(r.m.a) + std::fabs(r.m.b), 1) && near(std::fabs(r.m.c) + std::fabs(r.m.d), 1);
  if (r.exact) {
    r.m = {snapUnit(r.m.a), snapUnit(r.m.b), snapUnit(r.m.c), snapUnit(r.m.d), std::round(r.m.tx), std::round(r.m.ty)};
  }
  const Rect picture(ox, oy, src.size.width, src.size.height);
  const PixelBox box = coveredPixels(r.m.apply(picture), r.aligned, 0, width_, height_);
  if (box.empty()) return;

  const pixman_op_t op = pixmanOp(blend);
  pixman_image_t* mask = nullptr;
  if (alpha < 1.0f) {
    pixman_color_t c{0, 0, 0, static_cast<uint16_t>(std::lround(alpha * 65535.0f))};
    mask = pixman_image_create_solid_fill(&c);
    r.opacity = uint8_t(c.alpha >> 8);
  }
  cairo_surface_flush(surface);
  cairo_surface_flush(surface_);
  const bool plain = r.exact && r.m.a == 1.0f && r.m.d == 1.0f && tint == Color3B::WHITE;
  PixelBox drawn = box;
  if (preparing_) {
    if (!plain) drawFromCopy(surface, src, sx0, sy0, sx1, sy1, r.m, r.exact, r.aligned, tint, op, mask, &drawn);
    if (mask) pixman_image_unref(mask);
    return;
  }
  if (plain || !drawFromCopy(surface, src, sx0, sy0, sx1, sy1, r.m, r.exact, r.aligned, tint, op, mask, &drawn)) {
    // A tint not kept by the picture cache is applied by the one-pass drawing to what it samples
    // rather than to a copy of the whole part (a particle: a few hundred pixels of a larger picture).
    r.view = viewOf(surface, sx0, sy0, sx1, sy1, tint, r.onePass(op) ? &r.tint : nullptr);
    // Counted from the translation's whole pixel when the picture is near it (always, unless it
    // is scaled far beyond the canvas), as its copies are.
    const double wholeX = std::floor(double(r.m.tx)), wholeY = std::floor(double(r.m.ty));
    const bool nearIt = std::fabs(box.x0 - wholeX) < kNearTranslation &&
                        std::fabs(box.x1 - wholeX) < kNearTranslation &&
                        std::fabs(box.y0 - wholeY) < kNearTranslation && std::fabs(box.y1 - wholeY) < kNearTranslation;
    const int fromX = nearIt ? int(wholeX) : box.x0, fromY = nearIt ? int(wholeY) : box.y0;
    if (!r.composite(op, mask, dst_, box, fromX, fromY, 0, 0) && r.tint != 0xffffff) {
      // The one-pass drawing could not take it after all: through a tinted copy.
      pixman_image_unref(r.view);
      r.view = viewOf(surface, sx0, sy0, sx1, sy1, tint);
      r.tint = 0xffffff;
      r.composite(op, mask, dst_, box, fromX, fromY, 0, 0);
    }
    pixman_image_unref(r.view);
  }
  if (mask) pixman_image_unref(mask);
  if (drawn.empty()) return;
  cairo_surface_mark_dirty_rectangle(surface_, drawn.x0, drawn.y0, drawn.x1 - drawn.x0, drawn.y1 - drawn.y0);
  notePixelsChanged(surface_, drawn);
}

// The drawing from the picture cache: its copy composited at the drawing's whole-pixel position.
// The copy is made the second time the drawing is seen and brought up to date where the picture
// changed since. False when the drawing is not served from a copy (then it is drawn directly).
bool Canvas::drawFromCopy(cairo_surface_t* surface, const Rect& src, int sx0, int sy0, int sx1, int sy1,
                          const AffineTransform& m, bool exact, bool aligned, Color3B tint, int op,
                          pixman_image_t* mask, PixelBox* drawn) {
  if (!(std::fabs(m.tx) < kLargestTranslation && std::fabs(m.ty) < kLargestTranslation)) return false;
  PictureCache& cache = PictureCache::instance();
  if (!cache.enabled()) return false;
  PictureCache::Key key;
  uint64_t version = 0;
  key.picture = PictureCache::pictureOf(surface, &version);
  if (key.picture == 0) return false;
  // The translation's fraction of a pixel, to 1/256 of a pixel.
  const auto phaseOf = [](float t) {
    const int q = int(std::lround((double(t) - std::floor(double(t))) * 256));
    return q == 256 ? 0 : q;
  };
  const int phaseX = phaseOf(m.tx), phaseY = phaseOf(m.ty);
  key.src[0] = src.origin.x, key.src[1] = src.origin.y, key.src[2] = src.size.width, key.src[3] = src.size.height;
  key.linear[0] = m.a, key.linear[1] = m.b, key.linear[2] = m.c, key.linear[3] = m.d;
  key.phase[0] = phaseX, key.phase[1] = phaseY;
  key.tint = packTint(tint);

  PictureCache::Copy* copy = cache.find(key);
  if (!copy && cache.beingMade(key)) return false;  // drawn directly until made
  if (preparing_ && copy) return true;

  // The drawing with its translation cut to the fraction: the copy's own pixels. A copy keeps the
  // fraction it was made at, so the drawing that made it and every one like it come out exactly
  // as drawn directly; one within 1/512 of a pixel of it differs by a rounding of the filter.
  Resample r;
  r.m = m;
  r.m.tx = copy ? copy->fractionX : float(double(m.tx) - std::floor(double(m.tx)));
  r.m.ty = copy ? copy->fractionY : float(double(m.ty) - std::floor(double(m.ty)));
  // The copy sits against the whole pixel below its own fraction.
  const double baseX = std::floor(double(m.tx) - double(r.m.tx) + 0.5),
               baseY = std::floor(double(m.ty) - double(r.m.ty) + 0.5);
  r.exact = exact;
  r.aligned = aligned;
  const Rect picture(src.origin.x - float(sx0), src.origin.y - float(sy0), src.size.width, src.size.height);
  const PixelBox own =
      coveredPixels(r.m.apply(picture), aligned, -kLargestCopySide, kLargestCopySide, kLargestCopySide);
  if (own.empty() || own.x0 <= -kLargestCopySide || own.y0 <= -kLargestCopySide || own.x1 >= kLargestCopySide ||
      own.y1 >= kLargestCopySide)
    return false;
  const int w = own.x1 - own.x0, h = own.y1 - own.y0;
  // The part of the copy the canvas shows, the copy's pixel (0, 0) at canvas pixel (x, y).
  const auto onCanvas = [&](int x, int y) { return PixelBox{-x, -y, width_ - x, height_ - y}.intersect({0, 0, w, h}); };
  if (preparing_) {
    // A scene about to be shown: its copy made ahead, if it may be. Not for a turned drawing (a
    // skeleton's part, a particle): its next frames rarely draw it the same way.
    const bool fills = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 && aligned;
    if (aligned && cache.makingAhead() && pixelsFixed(surface) &&
        std::size_t(w) * std::size_t(h) * 4 <= cache.largestCopy() && cache.firstDrawing(key))
      makeCopyAhead(surface, key, r, own, sx0, sy0, sx1, sy1, tint, fills ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, version);
    return true;
  }

  if (copy && (copy->width != w || copy->height != h)) copy = nullptr;  // never for one key; kept safe
  if (copy && copy->version != version) {
    // The picture changed since the copy was made: redo the part it changed, or all of it.
    PixelBox changed;
    PixelBox redo{0, 0, w, h};
    if (tint == Color3B::WHITE && PictureCache::changedSince(surface, copy->version, &changed)) {
      // The changed pixels of the view, through the drawing, one pixel wider all round for the filter.
      changed = changed.intersect({sx0, sy0, sx1, sy1});
      if (changed.empty()) {
        redo = {};
      } else {
        const Rect part(float(changed.x0 - sx0 - 1), float(changed.y0 - sy0 - 1), float(changed.x1 - changed.x0 + 2),
                        float(changed.y1 - changed.y0 + 2));
        const Rect moved = r.m.apply(part);
        redo = PixelBox{int(std::floor(moved.getMinX())) - 1 - own.x0, int(std::floor(moved.getMinY())) - 1 - own.y0,
                        int(std::ceil(moved.getMaxX())) + 1 - own.x0, int(std::ceil(moved.getMaxY())) + 1 - own.y0}
                   .intersect({0, 0, w, h});
      }
    }
    redo = redo.intersect(copy->made);  // the rest is made from the picture as it is when it shows
    if (!redo.empty()) {
      r.view = viewOf(surface, sx0, sy0, sx1, sy1, tint);
      const PixelBox at{own.x0 + redo.x0, own.y0 + redo.y0, own.x0 + redo.x1, own.y0 + redo.y1};
      const bool done = r.composite(PIXMAN_OP_SRC, nullptr, copy->image, at, 0, 0, own.x0, own.y0);
      pixman_image_unref(r.view);
      if (!done) return false;
      findContent(*copy, redo, false);
      cache.counts().pixelsRedone += uint64_t(redo.x1 - redo.x0) * uint64_t(redo.y1 - redo.y0);
    }
    copy->version = version;
    ++cache.counts().updated;
  } else if (!copy) {
    const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    // An opaque picture scaled at an opacity (a fade) costs several times as much drawn directly
    // as its copy made and drawn: copied the first time, unless the copy is much larger than
    // what shows of it.
    const std::size_t shows = std::size_t(drawn->x1 - drawn->x0) * std::size_t(drawn->y1 - drawn->y0);
    const bool worthAtOnce =
        opaque && aligned && !exact && mask && tint == Color3B::WHITE && std::size_t(w) * std::size_t(h) <= 2 * shows;
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
    if (bytes > cache.largestCopy()) return false;
    // A copy much larger than what shows of it (a picture grown far over the canvas's edges, an
    // iris closing) would take room that copies of still pictures could use: made only for a
    // drawing seen in three frames running, not for one whose transforms come back now and then
    // (an iris opening again through the scales it closed through, and at the next scene change).
    const unsigned framesRunning = std::size_t(w) * std::size_t(h) > 2 * shows ? 3 : 1;
    const bool again = cache.seenBefore(key, bytes, framesRunning);
    // A large copy is made where it shows only.
    const PixelBox first =
        w * h >= kMadeWhereShownPixels ? onCanvas(int(baseX) + own.x0, int(baseY) + own.y0) : PixelBox{0, 0, w, h};
    const std::size_t makes = first.empty() ? 0 : std::size_t(first.x1 - first.x0) * std::size_t(first.y1 - first.y0);
    // An opaque picture that fills its box stays opaque: compositing it is then a plain copy.
    const bool fills = opaque && aligned;
    const int format = fills ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
    // Fixed pixels drawn again, or the first time since the cache was emptied and not turned (a
    // turned drawing is mostly a skeleton's part or a particle, rarely drawn the same way twice):
    // their copy is made ahead, and drawn directly meanwhile; also while the workers have too much
    // to make (a frame that made a large copy itself, in new memory, would take several times as
    // long).
    if (!worthAtOnce && cache.makingAhead() && pixelsFixed(surface)) {
      if (again || (aligned && cache.firstDrawing(key)))
        makeCopyAhead(surface, key, r, own, sx0, sy0, sx1, sy1, tint, format, version);
      return false;
    }
    if (!again && !worthAtOnce) return false;
    if (!cache.mayMake(makes, worthAtOnce)) return false;
    pixman_image_t* image = cache.newImage(format, w, h);
    if (!image) return false;
    r.view = viewOf(surface, sx0, sy0, sx1, sy1, tint);
    const bool done =
        r.composite(PIXMAN_OP_SRC, nullptr, image,
                    {own.x0 + first.x0, own.y0 + first.y0, own.x0 + first.x1, own.y0 + first.y1}, 0, 0, own.x0, own.y0);
    pixman_image_unref(r.view);
    if (!done) {
      pixman_image_unref(image);
      return false;
    }
    copy = cache.insert(key, image, own.x0, own.y0, version, r.m.tx, r.m.ty);
    if (!copy) return false;
    copy->made = first;
    findContent(*copy, first, true);
    ++cache.counts().made;
    cache.counts().pixelsMade += makes;
  } else {
    ++cache.counts().hits;
  }

  // The copy where the drawing puts it, within the canvas.
  const int x = int(baseX) + copy->offsetX, y = int(baseY) + copy->offsetY;
  if (const PixelBox needed = onCanvas(x, y); !holds(copy->made, needed)) {
    // A part of it not made yet comes into view: made now, from the picture as it is. When that
    // would make more than shows (what shows is far from what was made: the street dragged back),
    // what shows is made afresh and the rest forgotten.
    const auto area = [](const PixelBox& b) { return b.empty() ? 0 : int64_t(b.x1 - b.x0) * int64_t(b.y1 - b.y0); };
    PixelBox made = copy->made.unite(needed), kept = copy->made;
    if (area(made) - area(kept) > area(needed)) {
      made = needed;
      kept = {};
      copy->contentFound = false;  // looked for again when its picture changes
      copy->content = {0, 0, w, h};
      copy->tiles.clear();
    }
    PixelBox parts[4];
    const int count = boxesAround(made, kept, parts);
    r.view = viewOf(surface, sx0, sy0, sx1, sy1, tint);
    bool done = true;
    for (int k = 0; k < count && done; ++k)
      done = r.composite(PIXMAN_OP_SRC, nullptr, copy->image,
                         {own.x0 + parts[k].x0, own.y0 + parts[k].y0, own.x0 + parts[k].x1, own.y0 + parts[k].y1}, 0, 0,
                         own.x0, own.y0);
    pixman_image_unref(r.view);
    if (!done) return false;
    copy->made = made;
    for (int k = 0; k < count; ++k) {
      findContent(*copy, parts[k], true);
      cache.counts().pixelsMade += uint64_t(parts[k].x1 - parts[k].x0) * uint64_t(parts[k].y1 - parts[k].y0);
    }
  }
  // Where the copy is transparent, most blends have nothing to do.
  const bool skipEmpty = transparentLeavesAlone(static_cast<pixman_op_t>(op));
  const PixelBox part = skipEmpty ? copy->content : PixelBox{0, 0, w, h};
  const PixelBox shown =
      PixelBox{x + part.x0, y + part.y0, x + part.x1, y + part.y1}.intersect({0, 0, width_, height_});
  *drawn = shown;
  if (shown.empty()) return true;
  const auto composite = [&](const PixelBox& b) {
    pixman_image_composite32(static_cast<pixman_op_t>(op), copy->image, mask, dst_, b.x0 - x, b.y0 - y, 0, 0, b.x0,
                             b.y0, b.x1 - b.x0, b.y1 - b.y0);
  };
  if (!skipEmpty || copy->tiles.empty()) {
    composite(shown);
    return true;
  }
  // Run by run of tiles that hold anything, along each row of tiles.
  constexpr int T = PictureCache::Copy::kContentTile;
  const std::size_t columns = std::size_t((w + T - 1) / T);
  const PixelBox inCopy{shown.x0 - x, shown.y0 - y, shown.x1 - x, shown.y1 - y};
  for (int ty = inCopy.y0 / T; ty * T < inCopy.y1; ++ty) {
    const uint8_t* row = copy->tiles.data() + std::size_t(ty) * columns;
    for (int tx = inCopy.x0 / T; tx * T < inCopy.x1;) {
      if (!row[tx]) {
        ++tx;
        continue;
      }
      int end = tx + 1;
      while (end * T < inCopy.x1 && row[end]) ++end;
      const PixelBox run = PixelBox{tx * T, ty * T, end * T, (ty + 1) * T}.intersect(inCopy);
      composite({run.x0 + x, run.y0 + y, run.x1 + x, run.y1 + y});
      tx = end;
    }
  }
  return true;
}

void Canvas::fillRect(const Rect& rect, const AffineTransform& toWorld, const Color4B& c, float alpha,
                      BlendFunc blend) {
  if (!rect.hasArea() || preparing_) return;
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
  const Rect box = full.apply(rect);
  notePixelsChanged(
      surface_, {pixelIn(std::floor(box.getMinX()), 0, width_), pixelIn(std::floor(box.getMinY()), 0, height_),
                 pixelIn(std::ceil(box.getMaxX()) + 1, 0, width_), pixelIn(std::ceil(box.getMaxY()) + 1, 0, height_)});
}

cairo_t* Canvas::beginPath(const AffineTransform& toWorld) {
  cairo_save(cr_);
  cairo_matrix_t m = toCairo(base_ * toWorld);
  if (usable(base_ * toWorld) && !preparing_) {
    cairo_set_matrix(cr_, &m);
  } else {
    // Nothing drawn through a degenerate map shows (nor while preparing); a zero clip keeps cairo
    // out of error state.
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
  if (!preparing_) notePixelsChanged(surface_);  // whatever the caller drew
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

namespace {

void pngWriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

// The fast encoder: straight (not premultiplied) RGBA or RGB rows, the cheapest filter and the
// quickest deflate.
std::vector<uint8_t> encodePngFast(const uint8_t* pixels, int stride, int width, int height, bool withAlpha) {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return bytes;
  }
  std::vector<uint8_t> row(std::size_t(width) * (withAlpha ? 4 : 3));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &bytes, pngWriteBytes, pngFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
               withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(pixels + std::size_t(y) * std::size_t(stride));
    uint8_t* o = row.data();
    for (int x = 0; x < width; ++x) {
      const uint32_t p = in[x], a = p >> 24;
      uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      if (withAlpha) {
        // Premultiplied to straight colour, rounded as cairo's own encoder does.
        if (a == 0) r = g = b = 0;
        else if (a != 0xff) r = (r * 255 + a / 2) / a, g = (g * 255 + a / 2) / a, b = (b * 255 + a / 2) / a;
      }
      *o++ = uint8_t(r), *o++ = uint8_t(g), *o++ = uint8_t(b);
      if (withAlpha) *o++ = uint8_t(a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace

std::vector<uint8_t> Canvas::encodePng(bool withAlpha, PngCompression compression) const {
  std::vector<uint8_t> bytes;
  cairo_surface_flush(surface_);
  if (compression == PngCompression::Fast)
    return encodePngFast(cairo_image_surface_get_data(surface_), stride(), width_, height_, withAlpha);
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

bool Canvas::writePng(const std::string& path, bool withAlpha, PngCompression compression) const {
  std::vector<uint8_t> bytes = encodePng(withAlpha, compression);
  if (bytes.empty() || path.empty()) return false;
  return FileUtils::instance().writeFileAtomic(path, std::span<const uint8_t>(bytes));
}

}  // namespace engine
