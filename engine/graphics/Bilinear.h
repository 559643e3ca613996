#pragma once
// The drawings the canvas makes most and pixman makes slowly: a picture turned (or sheared), or
// scaled, by a transform that changes every frame (a particle, a skeleton's part, a pulse, a
// tween, an iris), filtered bilinearly and composited "over" the canvas, optionally through an
// opacity and a tint. Pixman fetches such a picture into a buffer (turned: pixel by pixel, with
// bounds checks for every sample) and blends the buffer in a second pass, and a tinted picture
// has to be tinted into a copy first; here all of it is one pass: the samples that fall wholly off
// the picture (the corners of a turned picture's box) are skipped, the inside needs no bounds
// checks, a plain area (four equal neighbours) and the transparent ground skip the filter, and
// only the pixels sampled are tinted.
//
// The pixels are pixman's, bit for bit: the same fixed-point sample positions (counted the way
// its fetchers count them), the same 7-bit filter weights and truncation, the same rounding of
// the tint (as the canvas tints a copy), of the opacity and of "over". Tests hold the two against
// each other.
#include <cstdint>

typedef struct pixman_transform pixman_transform_t;

namespace engine {

// Premultiplied 32-bit pixels, rows of `stride` pixels; `opaque`: the top byte is not alpha
// (x8r8g8b8) and reads as 255. `tint` (0xrrggbb; white: none) multiplies each pixel's colour
// channels by its own / 255, rounded, as the canvas tints a copy of a picture.
struct SourcePixels {
  const uint32_t* bits = nullptr;
  int width = 0, height = 0, stride = 0;
  bool opaque = false;
  uint32_t tint = 0xffffff;
};

// How the sample meets the canvas: pixman's "over", or its "add" (saturated; particles that glow).
enum class BilinearBlend { Over, Add };

// As pixman_image_composite32(PIXMAN_OP_OVER (PIXMAN_OP_ADD for Add), source with `transform`,
// bilinear filter and no repeat, a solid mask of alpha `maskAlpha` (255: none), dst, srcX, srcY,
// 0, 0, dstX, dstY, width, height) into premultiplied a8r8g8b8 `dst` (rows of `dstStride`
// pixels). The caller keeps the box within dst. False (nothing drawn) when a sample position
// leaves the fixed point's range.
bool compositeBilinearOver(const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha,
                           uint32_t* dst, int dstStride, int srcX, int srcY, int dstX, int dstY, int width, int height,
                           BilinearBlend blend = BilinearBlend::Over);
// The same without SSE2, as a machine without it draws (tests hold both forms to pixman's).
bool compositeBilinearOverPortable(const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha,
                                   uint32_t* dst, int dstStride, int srcX, int srcY, int dstX, int dstY, int width,
                                   int height, BilinearBlend blend = BilinearBlend::Over);

// The same with pad repeat (beyond its edges the picture is its edge pixels), for a transform that
// scales and moves only (matrix[0][1] and matrix[1][0] zero; false otherwise, nothing drawn): as
// the canvas draws a picture that is not turned.
bool compositeScaledBilinearOver(const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha,
                                 uint32_t* dst, int dstStride, int srcX, int srcY, int dstX, int dstY, int width,
                                 int height, BilinearBlend blend = BilinearBlend::Over);
bool compositeScaledBilinearOverPortable(const SourcePixels& source, const pixman_transform_t& transform,
                                         uint8_t maskAlpha, uint32_t* dst, int dstStride, int srcX, int srcY, int dstX,
                                         int dstY, int width, int height, BilinearBlend blend = BilinearBlend::Over);

// About what share of the pixels of the box (srcX, srcY, width, height: as above) sample a plain
// area of the picture (four equal neighbours, pad repeat), from a few of them. The scaled drawing
// above fills those at the speed of a copy but filters the others slower than pixman's own scaled
// path: worth taking where most are plain (flat colours, a wide transparent ground, an iris).
double plainShare(const SourcePixels& source, const pixman_transform_t& transform, int srcX, int srcY, int width,
                  int height);

}  // namespace engine
