#include "raster/PixelRowFast.h"

#include "kit/SimdDispatch.h"
#include "raster/PixelReciprocals.h"

#include <cstring>

// Each row runs through up to three stages: blocks of 8 pixels with AVX2
// when simdLevel() allows it, then blocks of 4 with SSE2 when it allows
// that, then single pixels. Every stage gives the same bytes as the
// single-pixel code.
#if defined(__SSE2__)
#include <emmintrin.h>
#define OV_ROW_SSE2 1
#endif
#if OV_SIMD_X86
#include <immintrin.h>
#define OV_ROW_AVX2 1
#endif

namespace {

using u8 = uint8_t;


void getRGB8Scalar(const u8* __restrict p, RGBAPixel* __restrict out, int count) {
  for (int j = 0; j < count; ++j) out[j] = {p[3 * j], p[3 * j + 1], p[3 * j + 2], 255};
}

void getRGBA8Scalar(const u8* __restrict p, RGBAPixel* __restrict out, int count) {
  for (int j = 0; j < count; ++j) {
    const u8* q = p + 4 * j;
    const unsigned a = q[3];
    out[j] = {unpremultiplied(q[0], a), unpremultiplied(q[1], a), unpremultiplied(q[2], a), q[3]};
  }
}

void putRGB8Scalar(u8* __restrict p, const RGBAPixel* __restrict in, int count) {
  for (int j = 0; j < count; ++j) {
    p[3 * j] = in[j].r;
    p[3 * j + 1] = in[j].g;
    p[3 * j + 2] = in[j].b;
  }
}

void putRGBA8Scalar(u8* __restrict p, const RGBAPixel* __restrict in, int count) {
  for (int j = 0; j < count; ++j) {
    const RGBAPixel s = in[j];
    p[4 * j] = premultiplied(s.r, s.a);
    p[4 * j + 1] = premultiplied(s.g, s.a);
    p[4 * j + 2] = premultiplied(s.b, s.a);
    p[4 * j + 3] = s.a;
  }
}


void getPlanarRGBA8Scalar(const u8* const s[4], bool alpha, RGBAPixel* __restrict out, int count) {
  const u8* __restrict r = s[0];
  const u8* __restrict g = s[1];
  const u8* __restrict b = s[2];
  if (!alpha) {
    for (int j = 0; j < count; ++j) out[j] = {r[j], g[j], b[j], 255};
    return;
  }
  const u8* __restrict a = s[3];
  for (int j = 0; j < count; ++j)
    out[j] = {unpremultiplied(r[j], a[j]), unpremultiplied(g[j], a[j]), unpremultiplied(b[j], a[j]), a[j]};
}

void putPlanarRGBA8Scalar(u8* const d[4], bool alpha, const RGBAPixel* __restrict in, int count) {
  u8* __restrict r = d[0];
  u8* __restrict g = d[1];
  u8* __restrict b = d[2];
  for (int j = 0; j < count; ++j) {
    const unsigned a = in[j].a;
    r[j] = premultiplied(in[j].r, a);
    g[j] = premultiplied(in[j].g, a);
    b[j] = premultiplied(in[j].b, a);
  }
  if (alpha) {
    u8* __restrict da = d[3];
    for (int j = 0; j < count; ++j) da[j] = in[j].a;
  }
}

void getCMYKA8Scalar(const u8* __restrict p, CMYKAPixel* __restrict out, int count) {
  for (int j = 0; j < count; ++j) {
    const u8* q = p + 5 * j;
    const unsigned a = q[4];
    out[j] = {unpremultiplied(q[0], a), unpremultiplied(q[1], a), unpremultiplied(q[2], a), unpremultiplied(q[3], a),
              q[4]};
  }
}

void putCMYKA8Scalar(u8* __restrict p, const CMYKAPixel* __restrict in, int count) {
  for (int j = 0; j < count; ++j) {
    const CMYKAPixel s = in[j];
    const unsigned a = s.a;
    u8* q = p + 5 * j;
    q[0] = premultiplied(s.c, a);
    q[1] = premultiplied(s.m, a);
    q[2] = premultiplied(s.y, a);
    q[3] = premultiplied(s.k, a);
    q[4] = s.a;
  }
}

#if OV_ROW_SSE2

// Per alpha, the factors of one pixel's four lanes: 255 / a for the
// colours (0 where a = 0) and 1 for the alpha itself.
struct alignas(16) LaneFactors {
  float f[4];
};
struct LaneFactorTable {
  LaneFactors m[256];
};

constexpr LaneFactorTable makeLaneFactors() {
  LaneFactorTable t{};
  for (int a = 0; a < 256; ++a) {
    for (int i = 0; i < 3; ++i) t.m[a].f[i] = a ? 255.0f / float(a) : 0.0f;
    t.m[a].f[3] = 1.0f;
  }
  return t;
}

alignas(16) constexpr LaneFactorTable kLaneFactors = makeLaneFactors();

// round(s × 255 / a) in float, exact: s × (255 / a) is within 2^-15 of the
// true value (at most 256), the true value plus ½ lies at least 1 / (2a) ≥
// 1/510 below the next integer, and a bias of ½ + 1/1024 lifts it above its
// own integer without reaching that one. The alpha lane (factor 1) comes
// out as it went in.
inline __m128i roundedPixel(__m128i lanes, const u8 a) {
  const __m128 f = _mm_load_ps(kLaneFactors.m[a].f);
  const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(lanes), f), _mm_set1_ps(0.5f + 1.0f / 1024));
  return _mm_cvttps_epi32(_mm_min_ps(v, _mm_set1_ps(255.0f)));
}

inline bool opaque4(__m128i x) {
  const __m128i o = _mm_or_si128(x, _mm_set1_epi32(0x00FFFFFF));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(o, _mm_set1_epi32(-1))) == 0xFFFF;
}

inline bool transparent4(__m128i x) {
  const __m128i a = _mm_and_si128(x, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF;
}

// Four premultiplied pixels at q (already loaded into x) to straight ones.
inline __m128i unpremultiply4(const u8* q, __m128i x) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(x, zero), hi = _mm_unpackhi_epi8(x, zero);
  const __m128i p0 = roundedPixel(_mm_unpacklo_epi16(lo, zero), q[3]);
  const __m128i p1 = roundedPixel(_mm_unpackhi_epi16(lo, zero), q[7]);
  const __m128i p2 = roundedPixel(_mm_unpacklo_epi16(hi, zero), q[11]);
  const __m128i p3 = roundedPixel(_mm_unpackhi_epi16(hi, zero), q[15]);
  return _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
}

int getRGBA8SSE2(const u8* __restrict p, RGBAPixel* __restrict out, int count) {
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    const u8* q = p + 4 * j;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    __m128i* dst = reinterpret_cast<__m128i*>(out + j);
    if (opaque4(x))  // whole blocks opaque or transparent are common in layers
      _mm_storeu_si128(dst, x);
    else if (transparent4(x))
      _mm_storeu_si128(dst, _mm_setzero_si128());
    else
      _mm_storeu_si128(dst, unpremultiply4(q, x));
  }
  return j;
}

// round(p / 255) in 16-bit lanes, exact for every product of two bytes:
// with t = p + 128, (t + (t >> 8)) >> 8.
inline __m128i divide255(__m128i p) {
  const __m128i t = _mm_add_epi16(p, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// SWAR products: r and b share one 32-bit lane, g and a another, each
// 16-bit half c * a <= 255 * 255, divided by 255 in place.
int putRGBA8SSE2(u8* __restrict p, const RGBAPixel* __restrict in, int count) {
  const __m128i mrb = _mm_set1_epi32(0x00FF00FF), mg = _mm_set1_epi32(0x0000FF00);
  const __m128i ma = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j));
    const __m128i a = _mm_srli_epi32(x, 24);
    const __m128i w = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i rb = divide255(_mm_mullo_epi16(_mm_and_si128(x, mrb), w));
    const __m128i g = _mm_and_si128(_mm_slli_epi16(divide255(_mm_mullo_epi16(_mm_srli_epi16(x, 8), w)), 8), mg);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * j), _mm_or_si128(_mm_or_si128(rb, g), _mm_and_si128(x, ma)));
  }
  return j;
}

// Reads 16 bytes for 12: stops while those stay inside the run.
int getRGB8SSE2(const u8* __restrict p, RGBAPixel* __restrict out, int count) {
  const __m128i ma = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int j = 0;
  for (; j + 6 <= count; j += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * j));
    const __m128i a = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
    const __m128i b = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_or_si128(_mm_unpacklo_epi64(a, b), ma));
  }
  return j;
}

// Writes exactly the run's 12 bytes per 4 pixels.
int putRGB8SSE2(u8* __restrict p, const RGBAPixel* __restrict in, int count) {
  const __m128i even = _mm_set1_epi64x(0x0000000000FFFFFFll), odd = _mm_set1_epi64x(0x00FFFFFF00000000ll);
  const __m128i low6 = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j));
    const __m128i t = _mm_or_si128(_mm_and_si128(x, even), _mm_srli_epi64(_mm_and_si128(x, odd), 8));
    const __m128i r = _mm_or_si128(_mm_and_si128(t, low6), _mm_slli_si128(_mm_srli_si128(t, 8), 6));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 3 * j), r);
    const int tail = _mm_cvtsi128_si32(_mm_srli_si128(r, 8));
    std::memcpy(p + 3 * j + 8, &tail, 4);
  }
  return j;
}


// Sixteen pixels a step: the planes interleaved with A = 255.
int getPlanarRGB8SSE2(const u8* const s[4], RGBAPixel* __restrict out, int count) {
  const __m128i ff = _mm_set1_epi8(-1);
  int j = 0;
  for (; j + 16 <= count; j += 16) {
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s[0] + j));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s[1] + j));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s[2] + j));
    const __m128i rgLo = _mm_unpacklo_epi8(r, g), rgHi = _mm_unpackhi_epi8(r, g);
    const __m128i baLo = _mm_unpacklo_epi8(b, ff), baHi = _mm_unpackhi_epi8(b, ff);
    __m128i* dst = reinterpret_cast<__m128i*>(out + j);
    _mm_storeu_si128(dst, _mm_unpacklo_epi16(rgLo, baLo));
    _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(rgLo, baLo));
    _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(rgHi, baHi));
    _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(rgHi, baHi));
  }
  return j;
}

// Eight pixels a step: the four channels split into 16-bit lanes, the
// colours multiplied by alpha and divided by 255, each packed to its plane.
int putPlanarRGBA8SSE2(u8* const d[4], bool alpha, const RGBAPixel* __restrict in, int count) {
  const __m128i m8 = _mm_set1_epi32(0xFF);
  auto lane = [&](__m128i x0, __m128i x1, int shift) {
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(x0, shift), m8), _mm_and_si128(_mm_srli_epi32(x1, shift), m8));
  };
  int j = 0;
  for (; j + 8 <= count; j += 8) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j + 4));
    const __m128i a = lane(x0, x1, 24);
    for (int c = 0; c < 3; ++c) {
      const __m128i q = divide255(_mm_mullo_epi16(lane(x0, x1, 8 * c), a));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d[c] + j), _mm_packus_epi16(q, q));
    }
    if (alpha) _mm_storel_epi64(reinterpret_cast<__m128i*>(d[3] + j), _mm_packus_epi16(a, a));
  }
  return j;
}

#endif  // OV_ROW_SSE2

#if OV_ROW_AVX2

// divide255 (SSE2) in 16-bit lanes.
OV_TARGET_AVX2 inline __m256i divide255x16(__m256i p) {
  const __m256i t = _mm256_add_epi16(p, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// round(c * 255 / a) in float, exact as in roundedPixel (SSE2).
OV_TARGET_AVX2 int getRGBA8AVX2(const u8* __restrict p, RGBAPixel* __restrict out, int count) {
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF), ones = _mm256_set1_epi32(-1);
  const __m256i m8 = _mm256_set1_epi32(0xFF), ma = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256 k255 = _mm256_set1_ps(255.0f), bias = _mm256_set1_ps(0.5f + 1.0f / 1024), top = k255;
  int j = 0;
  for (; j + 8 <= count; j += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * j));
    __m256i* dst = reinterpret_cast<__m256i*>(out + j);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_or_si256(x, rgb), ones)) == -1) {
      _mm256_storeu_si256(dst, x);
      continue;
    }
    const __m256i a = _mm256_srli_epi32(x, 24);
    if (_mm256_testz_si256(a, a)) {
      _mm256_storeu_si256(dst, _mm256_setzero_si256());
      continue;
    }
    __m256 r = _mm256_div_ps(k255, _mm256_cvtepi32_ps(a));
    r = _mm256_andnot_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(a, _mm256_setzero_si256())), r);
    const __m256 fr = _mm256_cvtepi32_ps(_mm256_and_si256(x, m8));
    const __m256 fg = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(x, 8), m8));
    const __m256 fb = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(x, 16), m8));
    const __m256i cr = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_add_ps(_mm256_mul_ps(fr, r), bias), top));
    const __m256i cg = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_add_ps(_mm256_mul_ps(fg, r), bias), top));
    const __m256i cb = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_add_ps(_mm256_mul_ps(fb, r), bias), top));
    _mm256_storeu_si256(dst, _mm256_or_si256(_mm256_or_si256(cr, _mm256_slli_epi32(cg, 8)),
                                             _mm256_or_si256(_mm256_slli_epi32(cb, 16), _mm256_and_si256(x, ma))));
  }
  return j;
}

OV_TARGET_AVX2 int putRGBA8AVX2(u8* __restrict p, const RGBAPixel* __restrict in, int count) {
  const __m256i mrb = _mm256_set1_epi32(0x00FF00FF), mg = _mm256_set1_epi32(0x0000FF00);
  const __m256i ma = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int j = 0;
  for (; j + 8 <= count; j += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j));
    const __m256i a = _mm256_srli_epi32(x, 24);
    const __m256i w = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    const __m256i rb = divide255x16(_mm256_mullo_epi16(_mm256_and_si256(x, mrb), w));
    const __m256i g =
        _mm256_and_si256(_mm256_slli_epi16(divide255x16(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), w)), 8), mg);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 4 * j),
                        _mm256_or_si256(_mm256_or_si256(rb, g), _mm256_and_si256(x, ma)));
  }
  return j;
}

// Two 16-byte loads of 12 useful bytes each: stops while the second stays
// inside the run.
OV_TARGET_AVX2 int getRGB8AVX2(const u8* __restrict p, RGBAPixel* __restrict out, int count) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i ma = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int j = 0;
  for (; j + 10 <= count; j += 8) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * j));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * j + 12));
    const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_or_si256(_mm256_shuffle_epi8(v, spread), ma));
  }
  return j;
}

// Writes exactly the run's 24 bytes per 8 pixels: the first 16-byte store's
// last 4 bytes are written again at once by the second half.
OV_TARGET_AVX2 int putRGB8AVX2(u8* __restrict p, const RGBAPixel* __restrict in, int count) {
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                        0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int j = 0;
  for (; j + 8 <= count; j += 8) {
    const __m256i v = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j)), pack);
    u8* q = p + 3 * j;
    const __m128i hi = _mm256_extracti128_si256(v, 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm256_castsi256_si128(v));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q + 12), hi);
    const int tail = _mm_cvtsi128_si32(_mm_srli_si128(hi, 8));
    std::memcpy(q + 20, &tail, 4);
  }
  return j;
}


// round(c * 255 / a) in float, exact as in roundedPixel (SSE2). k is
// 255 / a, or 0 where a = 0.
OV_TARGET_AVX2 inline __m256i unpremultiplied8(__m256i c, __m256 k) {
  const __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(c), k), _mm256_set1_ps(0.5f + 1.0f / 1024));
  return _mm256_cvttps_epi32(_mm256_min_ps(v, _mm256_set1_ps(255.0f)));
}

OV_TARGET_AVX2 inline __m256 reciprocals255(__m256i a) {
  const __m256 k = _mm256_div_ps(_mm256_set1_ps(255.0f), _mm256_cvtepi32_ps(a));
  return _mm256_andnot_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(a, _mm256_setzero_si256())), k);
}

OV_TARGET_AVX2 inline __m256i load8(const u8* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}


OV_TARGET_AVX2 int getPlanarRGBA8AVX2(const u8* const s[4], bool alpha, RGBAPixel* __restrict out, int count) {
  if (!alpha) return 0;
  int j = 0;
  for (; j + 8 <= count; j += 8) {
    const __m256i a = load8(s[3] + j);
    __m256i r = load8(s[0] + j), g = load8(s[1] + j), b = load8(s[2] + j);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, _mm256_set1_epi32(255))) != -1) {
      const __m256 k = reciprocals255(a);
      r = unpremultiplied8(r, k);
      g = unpremultiplied8(g, k);
      b = unpremultiplied8(b, k);
    }
    const __m256i px = _mm256_or_si256(_mm256_or_si256(r, _mm256_slli_epi32(g, 8)),
                                       _mm256_or_si256(_mm256_slli_epi32(b, 16), _mm256_slli_epi32(a, 24)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), px);
  }
  return j;
}

// Eight pixels a step, four in each half of a register. Of four pixels'
// 20 bytes, bytes 0 … 15 and 4 … 19 are loaded, and shuffles take the inks
// into one 32-bit word a pixel and the alpha into another; the results go
// back to five bytes a pixel by one shuffle per 16 bytes.
OV_TARGET_AVX2 int getCMYKA8AVX2(const u8* __restrict p, CMYKAPixel* __restrict out, int count) {
  const __m256i inksA = _mm256_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1,  //
                                         0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1);
  const __m256i inksB = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 11, 12, 13, 14,  //
                                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 11, 12, 13, 14);
  const __m256i alphaA = _mm256_setr_epi8(4, -1, -1, -1, 9, -1, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1,  //
                                          4, -1, -1, -1, 9, -1, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1);
  const __m256i alphaB = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 15, -1, -1, -1,  //
                                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 15, -1, -1, -1);
  const __m256i m8 = _mm256_set1_epi32(0xFF);
  // Bytes 0 … 15 and 16 … 19 of four pixels from their inks and alphas.
  const __m256i inks16 = _mm256_setr_epi8(0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1, 12,  //
                                          0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1, 12);
  const __m256i alpha16 = _mm256_setr_epi8(-1, -1, -1, -1, 0, -1, -1, -1, -1, 4, -1, -1, -1, -1, 8, -1,  //
                                           -1, -1, -1, -1, 0, -1, -1, -1, -1, 4, -1, -1, -1, -1, 8, -1);
  const __m256i inks4 = _mm256_setr_epi8(13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                         13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i alpha4 = _mm256_setr_epi8(-1, -1, -1, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                          -1, -1, -1, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  int j = 0;
  for (; j + 8 <= count; j += 8) {
    const u8* q = p + 5 * j;
    const __m256i x = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 20)), 1);
    const __m256i y = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 4))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 24)), 1);
    __m256i inks = _mm256_or_si256(_mm256_shuffle_epi8(x, inksA), _mm256_shuffle_epi8(y, inksB));
    const __m256i a = _mm256_or_si256(_mm256_shuffle_epi8(x, alphaA), _mm256_shuffle_epi8(y, alphaB));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, _mm256_set1_epi32(255))) != -1) {
      const __m256 k = reciprocals255(a);
      __m256i v = unpremultiplied8(_mm256_and_si256(inks, m8), k);
      for (int c = 1; c < 4; ++c)
        v = _mm256_or_si256(
            v, _mm256_slli_epi32(unpremultiplied8(_mm256_and_si256(_mm256_srli_epi32(inks, 8 * c), m8), k), 8 * c));
      inks = v;
    }
    const __m256i head = _mm256_or_si256(_mm256_shuffle_epi8(inks, inks16), _mm256_shuffle_epi8(a, alpha16));
    const __m256i tail = _mm256_or_si256(_mm256_shuffle_epi8(inks, inks4), _mm256_shuffle_epi8(a, alpha4));
    u8* o = reinterpret_cast<u8*>(out + j);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(head));
    const int t0 = _mm_cvtsi128_si32(_mm256_castsi256_si128(tail));
    std::memcpy(o + 16, &t0, 4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 20), _mm256_extracti128_si256(head, 1));
    const int t1 = _mm_cvtsi128_si32(_mm256_extracti128_si256(tail, 1));
    std::memcpy(o + 36, &t1, 4);
  }
  return j;
}

// Six pixels a step, as two runs of three in the halves of a register: each
// byte multiplied by its pixel's alpha (spread by a shuffle) and divided by
// 255, the alpha bytes kept. A half's 16th byte belongs to the next pixel
// and is wrong; the next store (or the scalar tail) writes it again, so
// the loop stops while that byte stays inside the run.
OV_TARGET_AVX2 int putCMYKA8AVX2(u8* __restrict p, const CMYKAPixel* __restrict in, int count) {
  const __m256i spread = _mm256_setr_epi8(4, 4, 4, 4, 4, 9, 9, 9, 9, 9, 14, 14, 14, 14, 14, -1,  //
                                          4, 4, 4, 4, 4, 9, 9, 9, 9, 9, 14, 14, 14, 14, 14, -1);
  const __m256i keep = _mm256_setr_epi8(0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0,  //
                                        0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0);
  const __m256i zero = _mm256_setzero_si256();
  const u8* src = reinterpret_cast<const u8*>(in);
  int j = 0;
  for (; j + 7 <= count; j += 6) {
    const u8* q = src + 5 * j;
    const __m256i x = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 15)), 1);
    const __m256i a = _mm256_shuffle_epi8(x, spread);
    const __m256i lo = divide255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(a, zero)));
    const __m256i hi = divide255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(a, zero)));
    const __m256i v = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), x, keep);
    u8* o = p + 5 * j;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 15), _mm256_extracti128_si256(v, 1));
  }
  return j;
}

#endif  // OV_ROW_AVX2

#if OV_ROW_AVX2
#define OV_AVX2_STAGE(f) f
#else
#define OV_AVX2_STAGE(f) nullptr
#endif
#if OV_ROW_SSE2
#define OV_SSE2_STAGE(f) f
#else
#define OV_SSE2_STAGE(f) nullptr
#endif

// The ladder, written once: a stage answers how many pixels it did (whole
// blocks), the next one goes on from there. B is the byte side (kBytes a
// pixel), P the pixel side; a stage the build lacks is null. The stages are
// template arguments so that they are called directly (and the SSE2 one
// inlined).
template <int kBytes, auto avx2, auto sse2, class B, class P>
inline void runStages(void (*scalar)(B, P, int), B bytes, P pixels, int count) {
  int done = 0;
  [[maybe_unused]] const SimdLevel level = simdLevel();
  if constexpr (avx2 != nullptr)
    if (level >= SimdLevel::AVX2) done = avx2(bytes, pixels, count);
  if constexpr (sse2 != nullptr)
    if (level >= SimdLevel::SSE2) done += sse2(bytes + kBytes * done, pixels + done, count - done);
  scalar(bytes + kBytes * done, pixels + done, count - done);
}

}  // namespace

namespace pixelrow {

void getRGB8(const uint8_t* src, RGBAPixel* out, int count) {
  runStages<3, OV_AVX2_STAGE(getRGB8AVX2), OV_SSE2_STAGE(getRGB8SSE2)>(getRGB8Scalar, src, out, count);
}

void getRGBA8(const uint8_t* src, RGBAPixel* out, int count) {
  runStages<4, OV_AVX2_STAGE(getRGBA8AVX2), OV_SSE2_STAGE(getRGBA8SSE2)>(getRGBA8Scalar, src, out, count);
}

void putRGB8(uint8_t* dst, const RGBAPixel* in, int count) {
  runStages<3, OV_AVX2_STAGE(putRGB8AVX2), OV_SSE2_STAGE(putRGB8SSE2)>(putRGB8Scalar, dst, in, count);
}

void putRGBA8(uint8_t* dst, const RGBAPixel* in, int count) {
  runStages<4, OV_AVX2_STAGE(putRGBA8AVX2), OV_SSE2_STAGE(putRGBA8SSE2)>(putRGBA8Scalar, dst, in, count);
}

void getPlanarRGBA8(const uint8_t* const s[4], bool alpha, RGBAPixel* out, int count) {
  int done = 0;
  [[maybe_unused]] const SimdLevel level = simdLevel();
#if OV_ROW_AVX2
  if (level >= SimdLevel::AVX2) done = getPlanarRGBA8AVX2(s, alpha, out, count);
#endif
#if OV_ROW_SSE2
  if (!alpha && level >= SimdLevel::SSE2) done = getPlanarRGB8SSE2(s, out, count);
#endif
  const u8* rest[4] = {s[0] + done, s[1] + done, s[2] + done, alpha ? s[3] + done : nullptr};
  getPlanarRGBA8Scalar(rest, alpha, out + done, count - done);
}

void putPlanarRGBA8(uint8_t* const d[4], bool alpha, const RGBAPixel* in, int count) {
  int done = 0;
#if OV_ROW_SSE2
  if (simdLevel() >= SimdLevel::SSE2) done = putPlanarRGBA8SSE2(d, alpha, in, count);
#endif
  u8* rest[4] = {d[0] + done, d[1] + done, d[2] + done, alpha ? d[3] + done : nullptr};
  putPlanarRGBA8Scalar(rest, alpha, in + done, count - done);
}

void getCMYKA8(const uint8_t* src, CMYKAPixel* out, int count) {
  runStages<5, OV_AVX2_STAGE(getCMYKA8AVX2), nullptr>(getCMYKA8Scalar, src, out, count);
}

void putCMYKA8(uint8_t* dst, const CMYKAPixel* in, int count) {
  runStages<5, OV_AVX2_STAGE(putCMYKA8AVX2), nullptr>(putCMYKA8Scalar, dst, in, count);
}

void interleave3(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* out, int count) {
  for (int j = 0; j < count; ++j) {
    out[3 * j] = r[j];
    out[3 * j + 1] = g[j];
    out[3 * j + 2] = b[j];
  }
}

void deinterleave3(const uint8_t* in, uint8_t* r, uint8_t* g, uint8_t* b, int count) {
  for (int j = 0; j < count; ++j) {
    r[j] = in[3 * j];
    g[j] = in[3 * j + 1];
    b[j] = in[3 * j + 2];
  }
}

}  // namespace pixelrow
