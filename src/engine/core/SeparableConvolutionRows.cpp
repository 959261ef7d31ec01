#include "engine/core/SeparableConvolutionRows.h"

#include "kit/RoundedQuotient.h"

#include <bit>
#include <cstring>

#if OV_SIMD_X86
#include <immintrin.h>
#endif

namespace separablerows {

namespace {

// Sums wrap modulo 2^32 as the vector builds do; within the gains the
// action chooses they never need to.
inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

void addRowPlainRange(int32_t* acc, const uint8_t* p, int from, int to, int32_t v) {
  for (int i = from; i < to; ++i) {
    const uint8_t* q = p + 4 * i;
    int32_t* a = acc + 4 * i;
    const int32_t u = int32_t(uint32_t(q[3]) * uint32_t(v));
    for (int c = 0; c < 3; ++c) a[c] = wrapAdd(a[c], int32_t(uint32_t(q[c]) * uint32_t(u)));
    a[3] = wrapAdd(a[3], u);
  }
}

void addRowPlain(int32_t* acc, const uint8_t* p, int columns, int32_t v) { addRowPlainRange(acc, p, 0, columns, v); }

void acrossPlainRange(const int32_t* acc, const int* h, int taps, double* sums, int from, int to) {
  for (int j = from; j < to; ++j) {
    int64_t s = 0;
    for (int k = 0; k < taps; ++k) s += int64_t(h[k]) * acc[j + 4 * k];
    sums[j] = double(s);
  }
}

void acrossPlain(const int32_t* acc, const int* h, int taps, double* sums, int lanes) {
  acrossPlainRange(acc, h, taps, sums, 0, lanes);
}

void finishPlain(const double* sums, int64_t weight, uint8_t* out, int pixels) {
  for (int i = 0; i < pixels; ++i) {
    const double* s = sums + 4 * i;
    uint8_t* o = out + 4 * i;
    const auto a = int64_t(s[3]);
    o[3] = roundedQuotientByte(a, weight);
    for (int c = 0; c < 3; ++c) o[c] = roundedQuotientByte(int64_t(s[c]), a);
  }
}

#if OV_SIMD_X86

// Two pixels a step: the alpha of each broadcast over its four lanes.
OV_TARGET_AVX2 void addRowAVX2(int32_t* acc, const uint8_t* p, int columns, int32_t v) {
  const __m256i weight = _mm256_set1_epi32(v);
  int i = 0;
  for (; i + 2 <= columns; i += 2) {
    const __m256i x = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4 * i)));
    const __m256i u = _mm256_mullo_epi32(_mm256_shuffle_epi32(x, 0xFF), weight);
    const __m256i colours = _mm256_mullo_epi32(x, u);
    auto* a = reinterpret_cast<__m256i*>(acc + 4 * i);
    _mm256_storeu_si256(a, _mm256_add_epi32(_mm256_loadu_si256(a), _mm256_blend_epi32(colours, u, 0x88)));
  }
  addRowPlainRange(acc, p, i, columns, v);
}

OV_TARGET_AVX2 inline __m256d load4(const int32_t* a) {
  return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)));
}

// In double precision, exact (every partial sum stays below 2^53). A
// mirrored kernel (the Gaussians) adds the two taps of each weight first:
// half the products.
OV_TARGET_AVX2 void acrossAVX2(const int32_t* acc, const int* h, int taps, double* sums, int lanes) {
  bool mirrored = true;
  for (int k = 0; k < taps / 2; ++k) mirrored = mirrored && h[k] == h[taps - 1 - k];
  const int distinct = mirrored ? (taps + 1) / 2 : taps;
  int j = 0;
  for (; j + 8 <= lanes; j += 8) {
    __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd();
    for (int k = 0; k < distinct; ++k) {
      const __m256d w = _mm256_set1_pd(double(h[k]));
      const int32_t* a = acc + j + 4 * k;
      __m256d a0 = load4(a), a1 = load4(a + 4);
      if (mirrored && k != taps - 1 - k) {
        const int32_t* b = acc + j + 4 * (taps - 1 - k);
        a0 = _mm256_add_pd(a0, load4(b));
        a1 = _mm256_add_pd(a1, load4(b + 4));
      }
      s0 = _mm256_add_pd(s0, _mm256_mul_pd(w, a0));
      s1 = _mm256_add_pd(s1, _mm256_mul_pd(w, a1));
    }
    _mm256_storeu_pd(sums + j, s0);
    _mm256_storeu_pd(sums + j + 4, s1);
  }
  acrossPlainRange(acc, h, taps, sums, j, lanes);
}

// A pixel a step, its four quotients (2n + d) / 2d in double precision:
// the quotient, correctly rounded, is at most one above the integer
// quotient and never below it, so its floor is corrected once by the exact
// remainder. Every term stays below 2^53 for quotients up to 256; above
// that the result is 255 whichever way the correction goes.
OV_TARGET_AVX2 void finishAVX2(const double* sums, int64_t weight, uint8_t* out, int pixels) {
  const __m256d weights = _mm256_set1_pd(double(weight)), one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0);
  const __m256d zero = _mm256_setzero_pd(), top = _mm256_set1_pd(255.0);
  for (int i = 0; i < pixels; ++i) {
    const __m256d n = _mm256_loadu_pd(sums + 4 * i);
    const __m256d d = _mm256_blend_pd(_mm256_permute4x64_pd(n, 0xFF), weights, 0x8);
    const __m256d valid = _mm256_cmp_pd(d, one, _CMP_GE_OQ);
    const __m256d t = _mm256_add_pd(_mm256_mul_pd(two, n), d), den = _mm256_mul_pd(two, d);
    __m256d q = _mm256_floor_pd(_mm256_div_pd(t, den));
    const __m256d over = _mm256_cmp_pd(_mm256_sub_pd(t, _mm256_mul_pd(q, den)), zero, _CMP_LT_OQ);
    q = _mm256_sub_pd(q, _mm256_and_pd(over, one));
    q = _mm256_and_pd(_mm256_min_pd(_mm256_max_pd(q, zero), top), valid);
    const __m128i v = _mm256_cvttpd_epi32(q);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
    const int32_t word = _mm_cvtsi128_si32(bytes);
    std::memcpy(out + 4 * i, &word, 4);
  }
}

OV_TARGET_AVX2 bool opaqueAVX2(const uint8_t* rgba, int columns) {
  __m256i all = _mm256_set1_epi8(-1);
  int i = 0;
  for (; i + 8 <= columns; i += 8)
    all = _mm256_and_si256(all, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rgba + 4 * i)));
  const int alphaBits = _mm256_movemask_epi8(_mm256_cmpeq_epi8(all, _mm256_set1_epi8(-1))) & int(0x88888888u);
  return alphaBits == int(0x88888888u) && opaque(rgba + 4 * i, columns - i);
}

#endif

}  // namespace

RowFns rowFnsFor(SimdLevel level) {
  RowFns fns{opaque, pairsums::sumsFor<uint8_t, int32_t>(level), addRowPlain, acrossPlain, finishPlain};
#if OV_SIMD_X86
  if (level >= SimdLevel::AVX2) {
    fns.opaque = opaqueAVX2;
    fns.addRow = addRowAVX2;
    fns.across = acrossAVX2;
    fns.finish = finishAVX2;
  }
#endif
  return fns;
}

bool opaque(const uint8_t* rgba, int columns) {
  // The alpha byte of a pixel read as one word.
  constexpr uint32_t kAlpha = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;
  uint32_t all = kAlpha;
  for (int i = 0; i < columns; ++i) {
    uint32_t word;
    std::memcpy(&word, rgba + 4 * i, 4);
    all &= word;
  }
  return (all & kAlpha) == kAlpha;
}

void scaleColours(int32_t* acc, int columns) {
  for (int i = 0; i < 4 * columns; ++i)
    if (i % 4 != 3) acc[i] = int32_t(uint32_t(acc[i]) * 255u);
}

}  // namespace separablerows
