#pragma once
// The one drawing pixman's general path makes slowly and the canvas makes most: a picture turned
// (or sheared) by a transform that changes every frame, filtered bilinearly and composited "over"
// the canvas, optionally through an opacity. Pixman fetches such a picture pixel by pixel into a
// buffer (with bounds checks for every sample) and blends the buffer in a second pass over the
// whole bounding box; here both are one pass, the samples that fall wholly off the picture (the
// corners of a turned picture's box) are skipped and the inside needs no bounds checks.
//
// The pixels are pixman's, bit for bit: the same fixed-point sample positions (counted the way
// its affine fetcher counts them), the same 7-bit filter weights and truncation, the same
// rounding of the opacity and of "over". Tests hold the two against each other.
#include <cstdint>

typedef struct pixman_transform pixman_transform_t;

namespace engine {

// Premultiplied 32-bit pixels, rows of `stride` pixels; `opaque`: the top byte is not alpha
// (x8r8g8b8) and reads as 255.
struct SourcePixels {
  const uint32_t* bits = nullptr;
  int width = 0, height = 0, stride = 0;
  bool opaque = false;
};

// As pixman_image_composite32(PIXMAN_OP_OVER, source with `transform`, bilinear filter and no
// repeat, a solid mask of alpha `maskAlpha` (255: none), dst, srcX, srcY, 0, 0, dstX, dstY, width,
// height) into premultiplied a8r8g8b8 `dst` (rows of `dstStride` pixels). The caller keeps the
// box within dst. False (nothing drawn) when a sample position leaves the fixed point's range.
bool compositeBilinearOver(const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha,
                           uint32_t* dst, int dstStride, int srcX, int srcY, int dstX, int dstY, int width, int height);
// The same without SSE2, as a machine without it draws (tests hold both forms to pixman's).
bool compositeBilinearOverPortable(const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha,
                                   uint32_t* dst, int dstStride, int srcX, int srcY, int dstX, int dstY, int width,
                                   int height);

}  // namespace engine
