#pragma once
// Span functions: one call fills a horizontal run of screen pixels while the
// inverse of a layer's placement walks through the bitmap in a straight
// line. The k-th of `count` screen pixels (4 bytes each, left to right)
// samples the bitmap at (x + k·dx, y + k·dy), bitmap pixels with y counted
// from the bottom. Positions step in 8.24 fixed point, integer additions
// only.
//
// Four families: composite, fade, mask and bilinear interpolation. The
// common layouts (meshed 8-bit RGBA and RGB) have members that walk the raw
// bytes; every other layout gets a generic member built around its
// per-pixel function (HVBitmapPixelFunctions.h).
//
// Nothing is checked: every sampled position must lie inside the bitmap
// (for interpolation, x − 0.5 and y − 0.5 between −1 and the size − 1),
// which HVDisplayBitmap's clipping guarantees. The bitmap's cache must be
// built; the selectors build it.
#include "kit/SimdDispatch.h"
#include "raster/HVBitmap.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if OV_SIMD_X86
#include <immintrin.h>
#endif

using HVAffineSpanFunction = void (*)(const HVBitmap* bitmap, double x, double y, double dx, double dy, int count,
                                      unsigned char* pixels);

// The member for the bitmap's layout. Not kept: ask each time a layer is drawn.
HVAffineSpanFunction affineCompositeFunction(HVBitmap& bitmap);
HVAffineSpanFunction affineFadeFunction(HVBitmap& bitmap);
HVAffineSpanFunction affineMaskFunction(HVBitmap& bitmap);
HVAffineSpanFunction affineInterpolationFunction(HVBitmap& bitmap);

// The pointer members, by name.
void affineCompositeRGB24(const HVBitmap*, double x, double y, double dx, double dy, int count, unsigned char* pixels);
void affineCompositeRGBA32(const HVBitmap*, double x, double y, double dx, double dy, int count, unsigned char* pixels);
void affineFadeRGB24(const HVBitmap*, double x, double y, double dx, double dy, int count, unsigned char* pixels);
void affineFadeRGBA32(const HVBitmap*, double x, double y, double dx, double dy, int count, unsigned char* pixels);
// Bilinear over meshed 8-bit RGBA, one member per instruction set; all give
// the same bytes. The selector answers the widest that simdLevel() allows.
void affineInterpolateRGBA32(const HVBitmap*, double x, double y, double dx, double dy, int count,
                             unsigned char* pixels);
void affineInterpolateRGBA32SSE2(const HVBitmap*, double x, double y, double dx, double dy, int count,
                                 unsigned char* pixels);
void affineInterpolateRGBA32AVX2(const HVBitmap*, double x, double y, double dx, double dy, int count,
                                 unsigned char* pixels);

// A coordinate in 8.24 fixed point: integer part and a fraction 0 ≤ f < 2^24.
struct HVFixed {
  static constexpr int kOne = 1 << 24;
  int i;
  int f;
  // floor(v) and the fraction towards zero. A fraction that rounds up to a
  // whole unit (v just below an integer) carries into the integer part.
  static HVFixed from(double v) {
    const double fl = std::floor(v);
    HVFixed r{static_cast<int>(fl), static_cast<int>((v - fl) * kOne)};
    if (r.f >= kOne) r.f -= kOne, ++r.i;
    return r;
  }
  int64_t raw() const { return int64_t(i) * kOne + f; }
  // One step: the fraction's carry moves the integer part on.
  void step(const HVFixed& d) {
    f += d.f;
    i += d.i + (f >> 24);
    f &= kOne - 1;
  }
};

// The generic member around a per-pixel function: composite, fade or mask
// alike, the function is called once per screen pixel at the stepped
// position.
template <HVBitmap::PixelFunction Pixel>
void affineGeneric(const HVBitmap* bitmap, double x, double y, double dx, double dy, int count,
                   unsigned char* pixels) {
  HVFixed px = HVFixed::from(x), py = HVFixed::from(y);
  const HVFixed sx = HVFixed::from(dx), sy = HVFixed::from(dy);
  for (int k = 0; k < count; ++k, pixels += 4) {
    Pixel(bitmap, px.i, py.i, pixels);
    px.step(sx);
    py.step(sy);
  }
}

// The walk of the pointer members over meshed 8-bit pixels of `Bytes`
// bytes. The byte offset moves by the whole steps and by one pixel or one
// row more whenever a fraction carries.
template <int Bytes>
struct HVByteWalk {
  ptrdiff_t offset, step, bpr;
  unsigned fx, fy, fdx, fdy;
  HVByteWalk(const HVBitmap::Cache& c, double x, double y, double dx, double dy) : bpr(c.bpr) {
    const HVFixed px = HVFixed::from(x), py = HVFixed::from(y);
    const HVFixed sx = HVFixed::from(dx), sy = HVFixed::from(dy);
    offset = ptrdiff_t(px.i) * Bytes + ptrdiff_t(c.pixelsHigh - 1 - py.i) * bpr;
    step = ptrdiff_t(sx.i) * Bytes - ptrdiff_t(sy.i) * bpr;
    fx = unsigned(px.f), fy = unsigned(py.f), fdx = unsigned(sx.f), fdy = unsigned(sy.f);
  }
  void next() {
    fx += fdx;
    fy += fdy;
    offset += step + ptrdiff_t(fx >> 24) * Bytes - (-ptrdiff_t(fy >> 24) & bpr);
    fx &= HVFixed::kOne - 1;
    fy &= HVFixed::kOne - 1;
  }
};

// `op(source, screen)` for every screen pixel of the run.
template <int Bytes, class Op>
inline void HVAffineWalkBytes(const HVBitmap* bitmap, double x, double y, double dx, double dy, int count,
                              unsigned char* pixels, Op op) {
  const HVBitmap::Cache& c = bitmap->cache();
  const unsigned char* base = c.data[0];
  HVByteWalk<Bytes> walk(c, x, y, dx, dy);
  for (int k = 0; k < count; ++k, pixels += 4, walk.next()) op(base + walk.offset, pixels);
}

#if defined(__SSE2__)
// Four premultiplied pixels over four screen pixels: each byte becomes
// source + screen × (255 − a) / 255, exactly the over table (the division by
// 255 as a multiplication by 0x8081 and a shift by 23, exact for every 16-bit
// product), saturated at 255; pixels of alpha 0 keep the screen pixel.
inline __m128i hvOver4(__m128i src, __m128i dst) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_srli_epi32(src, 24);
  const __m128i inv = _mm_sub_epi32(_mm_set1_epi32(255), alpha);
  const __m128i inv2 = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
  const __m128i invLo = _mm_unpacklo_epi32(inv2, inv2), invHi = _mm_unpackhi_epi32(inv2, inv2);
  const __m128i k = _mm_set1_epi16(static_cast<short>(0x8081));
  const __m128i tLo = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), invLo), k), 7);
  const __m128i tHi = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), invHi), k), 7);
  const __m128i sum = _mm_packus_epi16(_mm_add_epi16(_mm_unpacklo_epi8(src, zero), tLo),
                                       _mm_add_epi16(_mm_unpackhi_epi8(src, zero), tHi));
  const __m128i keep = _mm_cmpeq_epi32(alpha, zero);
  return _mm_or_si128(_mm_and_si128(keep, dst), _mm_andnot_si128(keep, sum));
}
#endif

#if OV_SIMD_X86
// The same for eight pixels.
OV_TARGET_AVX2 inline __m256i hvOver8(__m256i src, __m256i dst) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alpha = _mm256_srli_epi32(src, 24);
  const __m256i inv = _mm256_sub_epi32(_mm256_set1_epi32(255), alpha);
  const __m256i inv2 = _mm256_or_si256(inv, _mm256_slli_epi32(inv, 16));
  const __m256i invLo = _mm256_unpacklo_epi32(inv2, inv2), invHi = _mm256_unpackhi_epi32(inv2, inv2);
  const __m256i k = _mm256_set1_epi16(static_cast<short>(0x8081));
  const __m256i tLo =
      _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), invLo), k), 7);
  const __m256i tHi =
      _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), invHi), k), 7);
  const __m256i sum = _mm256_packus_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(src, zero), tLo),
                                          _mm256_add_epi16(_mm256_unpackhi_epi8(src, zero), tHi));
  const __m256i keep = _mm256_cmpeq_epi32(alpha, zero);
  return _mm256_blendv_epi8(sum, dst, keep);
}
#endif
