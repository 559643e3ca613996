#include "engine/graphics/Bilinear.h"

#include <pixman.h>

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// The filter's weight of a sample position's fraction: 7 bits, as pixman counts it.
inline int weightOf(uint32_t fixed) { return int((fixed >> 9) & 0x7f); }

// The four neighbours weighted by the fractions, each channel truncated: pixman's arithmetic,
// sum of channel x weight (the weights 7 bits a side, 2^14 together) shifted down by 14.
#if defined(__SSE2__)
inline uint32_t interpolateSse2(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t((uint64_t(tr) << 32) | tl)), zero);
  const __m128i bottom = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t((uint64_t(br) << 32) | bl)), zero);
  // Rows first (at most 255 x 128 a lane), then the columns pairwise: tl, tr for each channel.
  __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(int16_t(128 - disty))),
                            _mm_mullo_epi16(bottom, _mm_set1_epi16(int16_t(disty))));
  v = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
  __m128i sum = _mm_madd_epi16(v, _mm_set1_epi32(int32_t((uint32_t(distx) << 16) | uint32_t(128 - distx))));
  sum = _mm_srli_epi32(sum, 14);
  sum = _mm_packs_epi32(sum, sum);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
}
#endif

inline uint32_t interpolatePortable(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty) {
  const uint64_t dx = uint64_t(distx) << 1, dy = uint64_t(disty) << 1;
  const uint64_t wbr = dx * dy, wtr = dx * (256 - dy), wbl = (256 - dx) * dy, wtl = (256 - dx) * (256 - dy);
  // Alpha and blue, then red and green, two channels a multiplication.
  uint64_t f =
      (tl & 0xff0000ffull) * wtl + (tr & 0xff0000ffull) * wtr + (bl & 0xff0000ffull) * wbl + (br & 0xff0000ffull) * wbr;
  uint64_t r = f & 0x0000ff0000ff0000ull;
  const auto redGreen = [](uint64_t p) { return ((p << 16) & 0x000000ff00000000ull) | (p & 0x0000ff00ull); };
  f = redGreen(tl) * wtl + redGreen(tr) * wtr + redGreen(bl) * wbl + redGreen(br) * wbr;
  r |= ((f >> 16) & 0x000000ff00000000ull) | (f & 0xff000000ull);
  return uint32_t(r >> 16);
}

// The sample through the opacity (255: none), "over" the pixel. No branch on the pixels: over
// leaves a pixel as it is under a transparent sample and replaces it under an opaque one.
#if defined(__SSE2__)
// As pixman's SSE2 combiner: x * a / 255 rounded as ((x * a + 128) * 257) >> 16.
inline __m128i multiply16(__m128i x, __m128i a) {
  return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80)), _mm_set1_epi16(0x101));
}

inline uint32_t blendSse2(uint32_t s, uint32_t maskAlpha, uint32_t d) {
  const __m128i zero = _mm_setzero_si128();
  __m128i s16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(s)), zero);
  if (maskAlpha != 255) s16 = multiply16(s16, _mm_set1_epi16(int16_t(maskAlpha)));
  const __m128i inverse = _mm_xor_si128(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _mm_set1_epi16(0xff));
  const __m128i d16 = multiply16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(d)), zero), inverse);
  return uint32_t(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_packus_epi16(s16, s16), _mm_packus_epi16(d16, d16))));
}
#endif

// Every channel times a / 255, rounded.
inline uint32_t multiply(uint32_t x, uint32_t a) {
  uint32_t t = (x & 0xff00ffu) * a + 0x800080u;
  t = ((t + ((t >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
  uint32_t u = ((x >> 8) & 0xff00ffu) * a + 0x800080u;
  u = (u + ((u >> 8) & 0xff00ffu)) & 0xff00ff00u;
  return t | u;
}

// Channel by channel, saturated at 255.
inline uint32_t addSaturated(uint32_t x, uint32_t y) {
  uint32_t t = (x & 0xff00ffu) + (y & 0xff00ffu);
  t = (t | (0x1000100u - ((t >> 8) & 0xff00ffu))) & 0xff00ffu;
  uint32_t u = ((x >> 8) & 0xff00ffu) + ((y >> 8) & 0xff00ffu);
  u = (u | (0x1000100u - ((u >> 8) & 0xff00ffu))) & 0xff00ffu;
  return t | (u << 8);
}

inline uint32_t blendPortable(uint32_t s, uint32_t maskAlpha, uint32_t d) {
  if (maskAlpha != 255) s = multiply(s, maskAlpha);
  return addSaturated(s, multiply(d, 255 - (s >> 24)));
}

// The sample position (fixed point) of the first pixel of a row: the centre of pixel (x, y)
// through the transform, exactly as pixman's affine fetcher starts its row.
bool rowStart(const pixman_transform_t& t, int x, int y, pixman_fixed_t* fx, pixman_fixed_t* fy) {
  pixman_vector_t v;
  v.vector[0] = pixman_int_to_fixed(x) + pixman_fixed_1 / 2;
  v.vector[1] = pixman_int_to_fixed(y) + pixman_fixed_1 / 2;
  v.vector[2] = pixman_fixed_1;
  if (!pixman_transform_point_3d(&t, &v)) return false;
  *fx = v.vector[0];
  *fy = v.vector[1];
  return true;
}

template <bool kSse2>
bool composite(const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha, uint32_t* dst,
               int dstStride, int srcX, int srcY, int dstX, int dstY, int width, int height) {
  const auto interpolate = [](uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty) {
#if defined(__SSE2__)
    if constexpr (kSse2) return interpolateSse2(tl, tr, bl, br, distx, disty);
#endif
    return interpolatePortable(tl, tr, bl, br, distx, disty);
  };
  const auto blend = [](uint32_t s, uint32_t opacity, uint32_t d) {
#if defined(__SSE2__)
    if constexpr (kSse2) return blendSse2(s, opacity, d);
#endif
    return blendPortable(s, opacity, d);
  };
  if (width <= 0 || height <= 0) return true;
  pixman_fixed_t fx, fy;
  // Pixman gives up on a row whose start leaves its range; such a drawing is not made here.
  if (!rowStart(transform, srcX, srcY, &fx, &fy) || !rowStart(transform, srcX, srcY + height - 1, &fx, &fy))
    return false;
  if (maskAlpha == 0) return true;
  const int w = source.width, h = source.height;
  const uint32_t* const bits = source.bits;
  const std::ptrdiff_t stride = source.stride;
  const uint32_t alphaOr = source.opaque ? 0xff000000u : 0;
  const uint32_t ux = uint32_t(transform.matrix[0][0]), uy = uint32_t(transform.matrix[1][0]);
  for (int j = 0; j < height; ++j) {
    if (!rowStart(transform, srcX, srcY + j, &fx, &fy)) continue;
    uint32_t* out = dst + std::ptrdiff_t(dstY + j) * dstStride + dstX;
    // Positions as pixman keeps them: 32-bit fixed point, stepped by the transform's first column.
    uint32_t x = uint32_t(fx) - 0x8000u, y = uint32_t(fy) - 0x8000u;
    for (int i = 0; i < width; ++i, x += ux, y += uy) {
      const int x1 = int32_t(x) >> 16, y1 = int32_t(y) >> 16;
      uint32_t s;
      if (unsigned(x1) < unsigned(w - 1) && unsigned(y1) < unsigned(h - 1)) {
        const uint32_t* top = bits + y1 * stride + x1;
        const uint32_t* bottom = top + stride;
        const uint32_t tl = top[0] | alphaOr, tr = top[1] | alphaOr, bl = bottom[0] | alphaOr, br = bottom[1] | alphaOr;
        // Inside a plain area (most of a picture, and all of its transparent ground) the filter
        // gives the pixel itself.
        if (tl == tr && tl == bl && tl == br) {
          if (tl == 0) continue;
          s = tl;
        } else {
          s = interpolate(tl, tr, bl, br, weightOf(x), weightOf(y));
        }
      } else {
        if (x1 >= w || x1 < -1 || y1 >= h || y1 < -1) continue;  // wholly off the picture
        // On the picture's edge: what lies beyond it is transparent.
        const bool left = x1 >= 0, right = x1 + 1 < w, up = y1 >= 0, down = y1 + 1 < h;
        const auto at = [&](int px, int py) { return bits[py * stride + px] | alphaOr; };
        const uint32_t tl = up && left ? at(x1, y1) : 0, tr = up && right ? at(x1 + 1, y1) : 0;
        const uint32_t bl = down && left ? at(x1, y1 + 1) : 0, br = down && right ? at(x1 + 1, y1 + 1) : 0;
        s = interpolate(tl, tr, bl, br, weightOf(x), weightOf(y));
      }
      out[i] = maskAlpha == 255 && s >= 0xff000000u ? s : blend(s, maskAlpha, out[i]);
    }
  }
  return true;
}

}  // namespace

bool compositeBilinearOver(const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha,
                           uint32_t* dst, int dstStride, int srcX, int srcY, int dstX, int dstY, int width,
                           int height) {
#if defined(__SSE2__)
  return composite<true>(source, transform, maskAlpha, dst, dstStride, srcX, srcY, dstX, dstY, width, height);
#else
  return composite<false>(source, transform, maskAlpha, dst, dstStride, srcX, srcY, dstX, dstY, width, height);
#endif
}

bool compositeBilinearOverPortable(const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha,
                                   uint32_t* dst, int dstStride, int srcX, int srcY, int dstX, int dstY, int width,
                                   int height) {
  return composite<false>(source, transform, maskAlpha, dst, dstStride, srcX, srcY, dstX, dstY, width, height);
}

}  // namespace engine
