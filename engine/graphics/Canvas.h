#pragma once
// The software drawing target: a cairo image surface of premultiplied ARGB32 pixels. Pictures
// are composited through pixman, shapes through cairo.
//
// Callers draw in design units (origin bottom-left, y up); the canvas maps them to its pixels
// (origin top-left, y down) with its base transform. Texture rectangles are in texture pixels
// (origin top-left), as they are stored.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Types.h"

typedef union pixman_image pixman_image_t;

namespace engine {

class Texture;
struct PixelBox;

// Blend factors, numbered as the usual graphics-library constants so particle descriptions can
// give them as numbers (1 = one, 770 = source alpha, 771 = one minus source alpha, ...).
struct BlendFunc {
  static constexpr uint32_t ZERO = 0;
  static constexpr uint32_t ONE = 1;
  static constexpr uint32_t SRC_COLOR = 0x0300;
  static constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
  static constexpr uint32_t SRC_ALPHA = 0x0302;
  static constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
  static constexpr uint32_t DST_ALPHA = 0x0304;
  static constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
  static constexpr uint32_t DST_COLOR = 0x0306;
  static constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;

  uint32_t src = ONE;
  uint32_t dst = ONE_MINUS_SRC_ALPHA;
  constexpr bool operator==(const BlendFunc&) const = default;

  // Premultiplied "over".
  static const BlendFunc NORMAL;
  // Adds the source to what is there.
  static const BlendFunc ADDITIVE;
  // Straight "over" for pictures that are not premultiplied; drawn as NORMAL here.
  static const BlendFunc ALPHA_NON_PREMULTIPLIED;
  // Replaces what is there.
  static const BlendFunc DISABLE;

  // The cairo operator closest to this pair (unknown pairs draw as "over").
  cairo_operator_t toCairoOperator() const;
};

class Canvas {
 public:
  // A transparent canvas of width x height pixels on which one design unit is one pixel.
  Canvas(int width, int height);
  // A canvas of width x height pixels showing a design area of `design` units, stretched to fit.
  Canvas(int width, int height, const Size& design);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  Size designSize() const { return design_; }
  // Design units (y up) to canvas pixels (y down).
  const AffineTransform& baseTransform() const { return base_; }
  // For windows whose design area is not simply stretched (letterboxing).
  void setBaseTransform(const AffineTransform& designToPixels) { base_ = designToPixels; }

  void clear(const Color4B& color);

  // Looking over a scene about to be shown: its drawings only ask for the copies its first frames
  // will draw to be made ahead (a label still rasterises its text), and nothing is drawn.
  void setPreparing(bool on) { preparing_ = on; }
  bool preparing() const { return preparing_; }

  // Draws the part `sourceRect` (texture pixels) of a texture into `destRect` (node space),
  // through `toWorld` (node space -> design units). Flips mirror the picture inside destRect.
  // `tint` multiplies the colour; `alpha` (0..1) scales the whole picture.
  void drawTexture(const Texture& texture, const Rect& sourceRect, const AffineTransform& toWorld, const Rect& destRect,
                   float alpha, Color3B tint = Color3B::WHITE, BlendFunc blend = BlendFunc::NORMAL, bool flipX = false,
                   bool flipY = false);
  // The same for any cairo image surface of ARGB32 or RGB24 pixels (others draw nothing).
  void drawSurface(cairo_surface_t* surface, const Rect& sourceRect, const AffineTransform& toWorld,
                   const Rect& destRect, float alpha, Color3B tint = Color3B::WHITE,
                   BlendFunc blend = BlendFunc::NORMAL, bool flipX = false, bool flipY = false);
  // Fills a rectangle of node space with a colour (its own alpha times `alpha`).
  void fillRect(const Rect& rect, const AffineTransform& toWorld, const Color4B& color, float alpha = 1.0f,
                BlendFunc blend = BlendFunc::NORMAL);

  // For shapes the calls above cannot draw (radial progress, outlines): a cairo context whose
  // user space is the node space of `toWorld`, y up. Valid until endPath(); the caller draws
  // with ordinary cairo calls.
  cairo_t* beginPath(const AffineTransform& toWorld);
  void endPath();

  // The pixels, premultiplied ARGB32 rows of stride() bytes.
  cairo_surface_t* surface() const { return surface_; }
  const uint8_t* data() const;
  int stride() const;
  // The pixel at canvas pixel (x, y) (origin top-left), not premultiplied; transparent black
  // outside the canvas.
  Color4B pixel(int x, int y) const;

  // How hard a PNG is compressed: as small as the usual encoder makes it, or fast (several times
  // quicker, somewhat larger: for pictures nobody keeps, like a play script's shots).
  enum class PngCompression { Small, Fast };
  // Writes a PNG (RGBA, or RGB over black when !withAlpha) through a temporary file renamed over
  // `path`. Returns false and leaves any earlier file untouched on failure.
  bool writePng(const std::string& path, bool withAlpha = true,
                PngCompression compression = PngCompression::Small) const;
  // The PNG bytes themselves.
  std::vector<uint8_t> encodePng(bool withAlpha = true, PngCompression compression = PngCompression::Small) const;

 private:
  void drawSurfaceImpl(cairo_surface_t* surface, const Rect& src, const AffineTransform& toWorld, const Rect& dest,
                       float alpha, Color3B tint, BlendFunc blend, bool flipX, bool flipY);
  bool drawFromCopy(cairo_surface_t* surface, const Rect& src, int sx0, int sy0, int sx1, int sy1,
                    const AffineTransform& m, bool exact, bool aligned, Color3B tint, int op, pixman_image_t* mask,
                    PixelBox* drawn);
  cairo_surface_t* tinted(cairo_surface_t* surface, int x0, int y0, int x1, int y1, Color3B tint);
  pixman_image_t* tintedPart(cairo_surface_t* surface, int x0, int y0, int x1, int y1, Color3B tint);
  pixman_image_t* viewOf(cairo_surface_t* surface, int x0, int y0, int x1, int y1, Color3B tint,
                         uint32_t* tintAsSampled = nullptr);

  int width_, height_;
  Size design_;
  AffineTransform base_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  pixman_image_t* dst_ = nullptr;  // the same pixels, for compositing pictures
  cairo_surface_t* scratch_ = nullptr;  // reused for tinted copies
  int scratchW_ = 0, scratchH_ = 0;
  bool preparing_ = false;
};

}  // namespace engine
