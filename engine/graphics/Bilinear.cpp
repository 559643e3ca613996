#include "engine/graphics/Bilinear.h"

#include <pixman.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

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
// The top pair (tl, tr) and the bottom pair (bl, br) on 16-bit channels.
inline uint32_t weighPairsSse2(__m128i top, __m128i bottom, int distx, int disty) {
  // Rows first (at most 255 x 128 a lane), then the columns pairwise: tl, tr for each channel.
  __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(int16_t(128 - disty))),
                            _mm_mullo_epi16(bottom, _mm_set1_epi16(int16_t(disty))));
  v = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
  __m128i sum = _mm_madd_epi16(v, _mm_set1_epi32(int32_t((uint32_t(distx) << 16) | uint32_t(128 - distx))));
  sum = _mm_srli_epi32(sum, 14);
  sum = _mm_packs_epi32(sum, sum);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
}

inline __m128i pairSse2(uint32_t left, uint32_t right) {
  return _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t((uint64_t(right) << 32) | left)), _mm_setzero_si128());
}

inline uint32_t interpolateSse2(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty) {
  return weighPairsSse2(pairSse2(tl, tr), pairSse2(bl, br), distx, disty);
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

// A picture pixel times a tint (0xrrggbb), as a tinted copy of the picture holds it: each colour
// channel c times t / 255, rounded as ((c t + 128) + ((c t + 128) >> 8)) >> 8; alpha stays.
inline uint32_t tintPortable(uint32_t p, uint32_t tint) {
  const auto times = [](uint32_t c, uint32_t t) {
    const uint32_t v = c * t + 128;
    return (v + (v >> 8)) >> 8;
  };
  return (p & 0xff000000u) | (times((p >> 16) & 0xff, (tint >> 16) & 0xff) << 16) |
         (times((p >> 8) & 0xff, (tint >> 8) & 0xff) << 8) | times(p & 0xff, tint & 0xff);
}

#if defined(__SSE2__)
// The same on 16-bit channels (alpha's factor 255 leaves it as it is).
inline __m128i tint16(__m128i v, __m128i factors) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, factors), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// The tint's factors for two pixels' 16-bit channels (b, g, r, a).
inline __m128i tintFactors(uint32_t tint) {
  const __m128i one = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(tint | 0xff000000u)), _mm_setzero_si128());
  return _mm_unpacklo_epi64(one, one);
}

inline uint32_t tintSse2(uint32_t p, __m128i factors) {
  const __m128i v = tint16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(p)), _mm_setzero_si128()), factors);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

// interpolateSse2 of the four tinted.
inline uint32_t interpolateTintedSse2(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty,
                                      __m128i factors) {
  return weighPairsSse2(tint16(pairSse2(tl, tr), factors), tint16(pairSse2(bl, br), factors), distx, disty);
}
#endif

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

// The filter of one sample position: its four neighbours (already read, with the opaque
// picture's alpha), tinted when the picture is, as pixman filters a tinted copy of the picture.
template <bool kSse2, bool kTint>
struct Filter {
  uint32_t tint = 0xffffff;
#if defined(__SSE2__)
  __m128i factors = _mm_setzero_si128();
#endif
  explicit Filter(uint32_t t) : tint(t) {
#if defined(__SSE2__)
    if constexpr (kSse2 && kTint) factors = tintFactors(t);
#endif
  }
  uint32_t one(uint32_t p) const {
    if constexpr (!kTint) return p;
#if defined(__SSE2__)
    if constexpr (kSse2) return tintSse2(p, factors);
#endif
    return tintPortable(p, tint);
  }
  uint32_t operator()(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty) const {
#if defined(__SSE2__)
    if constexpr (kSse2 && kTint) return interpolateTintedSse2(tl, tr, bl, br, distx, disty, factors);
    if constexpr (kSse2) return interpolateSse2(tl, tr, bl, br, distx, disty);
#endif
    if constexpr (kTint)
      return interpolatePortable(tintPortable(tl, tint), tintPortable(tr, tint), tintPortable(bl, tint),
                                 tintPortable(br, tint), distx, disty);
    return interpolatePortable(tl, tr, bl, br, distx, disty);
  }
};

template <bool kSse2, bool kAdd>
inline uint32_t blendPixel(uint32_t s, uint32_t maskAlpha, uint32_t d) {
  if constexpr (kAdd) {
#if defined(__SSE2__)
    if constexpr (kSse2) {
      __m128i s16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(s)), _mm_setzero_si128());
      if (maskAlpha != 255) s16 = multiply16(s16, _mm_set1_epi16(int16_t(maskAlpha)));
      return uint32_t(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_packus_epi16(s16, s16), _mm_cvtsi32_si128(int32_t(d)))));
    }
#endif
    return addSaturated(maskAlpha != 255 ? multiply(s, maskAlpha) : s, d);
  }
#if defined(__SSE2__)
  if constexpr (kSse2) return blendSse2(s, maskAlpha, d);
#endif
  return blendPortable(s, maskAlpha, d);
}

// One sample over (or added to) n pixels in a row, through the opacity: four at a time.
template <bool kSse2, bool kAdd>
void blendRun(uint32_t* out, int n, uint32_t s, uint32_t maskAlpha) {
  int k = 0;
#if defined(__SSE2__)
  if constexpr (kSse2) {
    const __m128i zero = _mm_setzero_si128();
    __m128i s16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(s)), zero);
    if (maskAlpha != 255) s16 = multiply16(s16, _mm_set1_epi16(int16_t(maskAlpha)));
    const __m128i s8 = _mm_packus_epi16(s16, s16);
    const __m128i sAll = _mm_shuffle_epi32(s8, 0);
    const __m128i inverse = _mm_shuffle_epi32(
        _mm_unpacklo_epi64(_mm_xor_si128(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _mm_set1_epi16(0xff)),
                           zero),
        _MM_SHUFFLE(1, 0, 1, 0));
    for (; k + 4 <= n; k += 4) {
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k));
      if constexpr (kAdd) {
        d = _mm_adds_epu8(d, sAll);
      } else {
        const __m128i lo = multiply16(_mm_unpacklo_epi8(d, zero), inverse);
        const __m128i hi = multiply16(_mm_unpackhi_epi8(d, zero), inverse);
        d = _mm_adds_epu8(sAll, _mm_packus_epi16(lo, hi));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), d);
    }
  }
#endif
  for (; k < n; ++k) out[k] = blendPixel<kSse2, kAdd>(s, maskAlpha, out[k]);
}

// The sample "over" (or added to) the pixel through the opacity: an opaque one "over" without
// the opacity replaces it.
template <bool kSse2, bool kAdd>
inline void put(uint32_t* out, uint32_t s, uint32_t maskAlpha) {
  *out = !kAdd && maskAlpha == 255 && s >= 0xff000000u ? s : blendPixel<kSse2, kAdd>(s, maskAlpha, *out);
}

// Narrows [first, last) to the steps i at which lo <= a + i b < hi.
void narrowTo(int64_t a, int64_t b, int64_t lo, int64_t hi, int* first, int* last) {
  const auto floorDiv = [](int64_t n, int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); };
  int64_t from, to;
  if (b == 0) {
    from = 0, to = lo <= a && a < hi ? INT32_MAX : 0;
  } else if (b > 0) {
    from = -floorDiv(a - lo, b), to = -floorDiv(a - hi, b);  // ceil((lo - a) / b), ceil((hi - a) / b)
  } else {
    from = floorDiv(a - hi, -b) + 1, to = floorDiv(a - lo, -b) + 1;
  }
  *first = int(std::clamp<int64_t>(from, *first, std::max<int64_t>(*first, *last)));
  *last = int(std::clamp<int64_t>(to, *first, *last));
}

// Turned or sheared: what lies beyond the picture is transparent.
template <bool kSse2, bool kTint, bool kAdd>
void turned(const SourcePixels& source, const pixman_transform_t& transform, uint32_t maskAlpha, uint32_t* dst,
            int dstStride, int srcX, int srcY, int dstX, int dstY, int width, int height) {
  const Filter<kSse2, kTint> filter(source.tint);
  const int w = source.width, h = source.height;
  const uint32_t* const bits = source.bits;
  const std::ptrdiff_t stride = source.stride;
  const uint32_t alphaOr = source.opaque ? 0xff000000u : 0;
  const uint32_t ux = uint32_t(transform.matrix[0][0]), uy = uint32_t(transform.matrix[1][0]);
  // Positions as pixman keeps them: 32-bit fixed point, stepped by the transform's first column
  // along a row and by its second from row to row (exactly where pixman starts each row: the
  // first and last rows' starts are in its range, so every one between is).
  pixman_fixed_t fx = 0, fy = 0;
  rowStart(transform, srcX, srcY, &fx, &fy);  // in range: the caller looked
  const uint32_t vx = uint32_t(transform.matrix[0][1]), vy = uint32_t(transform.matrix[1][1]);
  uint32_t rowX = uint32_t(fx) - 0x8000u, rowY = uint32_t(fy) - 0x8000u;
  for (int j = 0; j < height; ++j, rowX += vx, rowY += vy) {
    uint32_t* out = dst + std::ptrdiff_t(dstY + j) * dstStride + dstX;
    // Only the pixels whose samples may touch the picture are looked at (a turned picture's box
    // has empty corners), as far as the row's positions do not wrap around.
    int first = 0, last = width;
    const int64_t x0 = int32_t(rowX), y0 = int32_t(rowY), dx = int32_t(ux), dy = int32_t(uy);
    const auto inInt32 = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (inInt32(x0 + dx * (width - 1)) && inInt32(y0 + dy * (width - 1))) {
      narrowTo(x0, dx, -65536, int64_t(w) << 16, &first, &last);
      narrowTo(y0, dy, -65536, int64_t(h) << 16, &first, &last);
      first = std::max(first - 1, 0);
      last = std::min(last + 1, width);
    }
    uint32_t x = rowX + uint32_t(first) * ux, y = rowY + uint32_t(first) * uy;
    for (int i = first; i < last; ++i, x += ux, y += uy) {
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
          s = filter.one(tl);
        } else {
          s = filter(tl, tr, bl, br, weightOf(x), weightOf(y));
        }
      } else {
        if (x1 >= w || x1 < -1 || y1 >= h || y1 < -1) continue;  // wholly off the picture
        // On the picture's edge: what lies beyond it is transparent.
        const bool left = x1 >= 0, right = x1 + 1 < w, up = y1 >= 0, down = y1 + 1 < h;
        const auto at = [&](int px, int py) { return bits[py * stride + px] | alphaOr; };
        const uint32_t tl = up && left ? at(x1, y1) : 0, tr = up && right ? at(x1 + 1, y1) : 0;
        const uint32_t bl = down && left ? at(x1, y1 + 1) : 0, br = down && right ? at(x1 + 1, y1 + 1) : 0;
        s = filter(tl, tr, bl, br, weightOf(x), weightOf(y));
      }
      put<kSse2, kAdd>(out + i, s, maskAlpha);
    }
  }
}

// The filter of a scaled drawing's row: the vertical weight is the row's, and the two
// neighbours of each row are side by side in memory (read as one 64-bit value, left in the low half).
template <bool kSse2, bool kTint>
struct RowFilter {
  const Filter<kSse2, kTint>& filter;
  int disty;
#if defined(__SSE2__)
  __m128i wTop = _mm_setzero_si128(), wBottom = _mm_setzero_si128();
#endif
  RowFilter(const Filter<kSse2, kTint>& f, int dy) : filter(f), disty(dy) {
#if defined(__SSE2__)
    wTop = _mm_set1_epi16(int16_t(128 - dy));
    wBottom = _mm_set1_epi16(int16_t(dy));
#endif
  }
  uint32_t operator()(uint64_t top, uint64_t bottom, int distx) const {
#if defined(__SSE2__)
    if constexpr (kSse2) {
      const __m128i zero = _mm_setzero_si128();
      __m128i t = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(top)), zero);
      __m128i b = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(bottom)), zero);
      if constexpr (kTint) {
        t = tint16(t, filter.factors);
        b = tint16(b, filter.factors);
      }
      __m128i v = _mm_add_epi16(_mm_mullo_epi16(t, wTop), _mm_mullo_epi16(b, wBottom));
      v = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
      __m128i sum = _mm_madd_epi16(v, _mm_set1_epi32(int32_t((uint32_t(distx) << 16) | uint32_t(128 - distx))));
      sum = _mm_srli_epi32(sum, 14);
      sum = _mm_packs_epi32(sum, sum);
      return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
    }
#endif
    return filter(uint32_t(top), uint32_t(top >> 32), uint32_t(bottom), uint32_t(bottom >> 32), distx, disty);
  }
};

// The first column from `from` on (before w) where either row differs from v (w if none).
template <bool kSse2>
int plainUntil(const uint32_t* top, const uint32_t* bottom, int from, int w, uint32_t v, uint32_t alphaOr) {
  int e = from;
#if defined(__SSE2__)
  if constexpr (kSse2) {
    const __m128i value = _mm_set1_epi32(int32_t(v)), high = _mm_set1_epi32(int32_t(alphaOr));
    for (; e + 4 <= w; e += 4) {
      const __m128i t = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + e)), high);
      const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + e)), high);
      if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(t, value), _mm_cmpeq_epi32(b, value))) != 0xffff) break;
    }
  }
#endif
  while (e < w && (top[e] | alphaOr) == v && (bottom[e] | alphaOr) == v) ++e;
  return e;
}

// Scaled only (and moved): each row samples one pair of picture rows, and what lies beyond the
// picture is its edge pixels again (pad repeat), as the canvas draws pictures that are not turned.
// Where both rows hold one value over several columns (a plain area, the transparent ground, an
// iris's black) the pixels sampling them are that value: filled, skipped or blended as one.
template <bool kSse2, bool kTint, bool kAdd>
void scaled(const SourcePixels& source, const pixman_transform_t& transform, uint32_t maskAlpha, uint32_t* dst,
            int dstStride, int srcX, int srcY, int dstX, int dstY, int width, int height) {
  const Filter<kSse2, kTint> filter(source.tint);
  const int w = source.width, h = source.height;
  const uint32_t alphaOr = source.opaque ? 0xff000000u : 0;
  const uint64_t alphaOr2 = (uint64_t(alphaOr) << 32) | alphaOr;
  const uint32_t ux = uint32_t(transform.matrix[0][0]);
  const bool forward = int32_t(ux) > 0;  // runs of plain columns are followed left to right
  const auto padded = [](int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; };
  pixman_fixed_t fx = 0, fy = 0;
  rowStart(transform, srcX, srcY, &fx, &fy);  // in range: the caller looked
  const uint32_t vy = uint32_t(transform.matrix[1][1]);
  uint32_t y = uint32_t(fy) - 0x8000u;
  for (int j = 0; j < height; ++j, y += vy) {
    uint32_t* out = dst + std::ptrdiff_t(dstY + j) * dstStride + dstX;
    const int y1 = int32_t(y) >> 16;
    const RowFilter<kSse2, kTint> rowFilter(filter, weightOf(y));
    const uint32_t* top = source.bits + std::ptrdiff_t(padded(y1, h)) * source.stride;
    const uint32_t* bottom = source.bits + std::ptrdiff_t(padded(y1 + 1, h)) * source.stride;
    const auto column = [&](const uint32_t* row, int c) { return row[c] | alphaOr; };
    uint32_t x = uint32_t(fx) - 0x8000u;  // a scale moves no row sideways
    for (int i = 0; i < width;) {
      const int x1 = int32_t(x) >> 16;
      uint64_t t2, b2;
      if (unsigned(x1) < unsigned(w - 1)) {
        std::memcpy(&t2, top + x1, 8);
        std::memcpy(&b2, bottom + x1, 8);
        t2 |= alphaOr2;
        b2 |= alphaOr2;
      } else {
        const int left = padded(x1, w), right = padded(x1 + 1, w);
        t2 = (uint64_t(column(top, right)) << 32) | column(top, left);
        b2 = (uint64_t(column(bottom, right)) << 32) | column(bottom, left);
      }
      const uint32_t v = uint32_t(t2);
      if (t2 != b2 || v != uint32_t(t2 >> 32)) {
        put<kSse2, kAdd>(out + i, rowFilter(t2, b2, weightOf(x)), maskAlpha);
        ++i, x += ux;
        continue;
      }
      // A plain sample: so are the next ones as long as both rows keep the value.
      int n = 1;
      if (forward) {
        int e = x1 + 2 < 1 ? 1 : x1 + 2 > w ? w : x1 + 2;  // columns before e hold v (from the first sampled)
        e = plainUntil<kSse2>(top, bottom, e, w, v, alphaOr);
        // Samples up to column e - 2 read only such columns; at the right edge, all that follow do.
        const int64_t room = e == w ? int64_t(width - i) * int64_t(ux) : (int64_t(e - 1) << 16) - int64_t(int32_t(x));
        n = int(std::min<int64_t>(width - i, (room + int64_t(ux) - 1) / int64_t(ux)));
        if (n < 1) n = 1;
      }
      if (v != 0) {
        const uint32_t s = filter.one(v);
        if (!kAdd && maskAlpha == 255 && s >= 0xff000000u) std::fill_n(out + i, n, s);
        else blendRun<kSse2, kAdd>(out + i, n, s, maskAlpha);
      }
      i += n;
      x += uint32_t(n) * ux;
    }
  }
}

enum class Edges { Transparent, Padded };

template <bool kSse2>
bool composite(Edges edges, const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha,
               uint32_t* dst, int dstStride, int srcX, int srcY, int dstX, int dstY, int width, int height,
               BilinearBlend blend) {
  if (edges == Edges::Padded && (transform.matrix[0][1] != 0 || transform.matrix[1][0] != 0)) return false;
  if (width <= 0 || height <= 0) return true;
  pixman_fixed_t fx, fy;
  // Pixman gives up on a row whose start leaves its range; such a drawing is not made here.
  if (!rowStart(transform, srcX, srcY, &fx, &fy) || !rowStart(transform, srcX, srcY + height - 1, &fx, &fy))
    return false;
  if (maskAlpha == 0) return true;
  const bool tint = (source.tint & 0xffffffu) != 0xffffffu;
  const auto draw = [&]<bool kTint, bool kAdd>() {
    if (edges == Edges::Padded)
      scaled<kSse2, kTint, kAdd>(source, transform, maskAlpha, dst, dstStride, srcX, srcY, dstX, dstY, width, height);
    else
      turned<kSse2, kTint, kAdd>(source, transform, maskAlpha, dst, dstStride, srcX, srcY, dstX, dstY, width, height);
  };
  const bool add = blend == BilinearBlend::Add;
  if (tint) add ? draw.template operator()<true, true>() : draw.template operator()<true, false>();
  else add ? draw.template operator()<false, true>() : draw.template operator()<false, false>();
  return true;
}

#if defined(__SSE2__)
constexpr bool kHaveSse2 = true;
#else
constexpr bool kHaveSse2 = false;
#endif

}  // namespace

bool compositeBilinearOver(const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha,
                           uint32_t* dst, int dstStride, int srcX, int srcY, int dstX, int dstY, int width, int height,
                           BilinearBlend blend) {
  return composite<kHaveSse2>(Edges::Transparent, source, transform, maskAlpha, dst, dstStride, srcX, srcY, dstX, dstY,
                              width, height, blend);
}

bool compositeBilinearOverPortable(const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha,
                                   uint32_t* dst, int dstStride, int srcX, int srcY, int dstX, int dstY, int width,
                                   int height, BilinearBlend blend) {
  return composite<false>(Edges::Transparent, source, transform, maskAlpha, dst, dstStride, srcX, srcY, dstX, dstY,
                          width, height, blend);
}

double plainShare(const SourcePixels& source, const pixman_transform_t& transform, int srcX, int srcY, int width,
                  int height) {
  if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return 0;
  constexpr int kGrid = 6;
  const uint32_t alphaOr = source.opaque ? 0xff000000u : 0;
  const auto padded = [](double v, int size) { return v < 0 ? 0 : v >= size - 1 ? size - 1 : int(v); };
  const auto fixed = [](pixman_fixed_t f) { return double(f) / 65536.0; };
  int plain = 0;
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      // The centre of a pixel of the box through the transform, and the four neighbours it samples.
      const double px = srcX + (i + 0.5) * width / kGrid, py = srcY + (j + 0.5) * height / kGrid;
      const double sx =
          fixed(transform.matrix[0][0]) * px + fixed(transform.matrix[0][1]) * py + fixed(transform.matrix[0][2]) - 0.5;
      const double sy =
          fixed(transform.matrix[1][0]) * px + fixed(transform.matrix[1][1]) * py + fixed(transform.matrix[1][2]) - 0.5;
      const double fx = std::floor(sx), fy = std::floor(sy);
      const int x0 = padded(fx, source.width), x1 = padded(fx + 1, source.width);
      const int y0 = padded(fy, source.height), y1 = padded(fy + 1, source.height);
      const auto at = [&](int x, int y) { return source.bits[std::ptrdiff_t(y) * source.stride + x] | alphaOr; };
      const uint32_t tl = at(x0, y0);
      if (at(x1, y0) == tl && at(x0, y1) == tl && at(x1, y1) == tl) ++plain;
    }
  return double(plain) / (kGrid * kGrid);
}

bool compositeScaledBilinearOver(const SourcePixels& source, const pixman_transform_t& transform, uint8_t maskAlpha,
                                 uint32_t* dst, int dstStride, int srcX, int srcY, int dstX, int dstY, int width,
                                 int height, BilinearBlend blend) {
  return composite<kHaveSse2>(Edges::Padded, source, transform, maskAlpha, dst, dstStride, srcX, srcY, dstX, dstY,
                              width, height, blend);
}

bool compositeScaledBilinearOverPortable(const SourcePixels& source, const pixman_transform_t& transform,
                                         uint8_t maskAlpha, uint32_t* dst, int dstStride, int srcX, int srcY, int dstX,
                                         int dstY, int width, int height, BilinearBlend blend) {
  return composite<false>(Edges::Padded, source, transform, maskAlpha, dst, dstStride, srcX, srcY, dstX, dstY, width,
                          height, blend);
}

}  // namespace engine
