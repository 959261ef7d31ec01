#include "engine/SeparableConvolutionRows.h"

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

inline uint8_t clampByte(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

void addRowPlainRange(int32_t* acc, const uint8_t* p, int from, int to, int32_t v) {
  for (int i = from; i < to; ++i) {
    const uint8_t* q = p + 4 * i;
    int32_t* a = acc + 4 * i;
    const int32_t u = (q[3] + (q[3] >> 7)) * v;
    for (int c = 0; c < 3; ++c) a[c] = wrapAdd(a[c], (q[c] * u) >> 8);
    a[3] = wrapAdd(a[3], u);
  }
}

void addRowPlain(int32_t* acc, const uint8_t* p, int columns, int32_t v) { addRowPlainRange(acc, p, 0, columns, v); }

void acrossPlainRange(const int32_t* acc, const int* h, int taps, int32_t* sums, int from, int to) {
  for (int j = from; j < to; ++j) {
    uint32_t s = 0;
    for (int k = 0; k < taps; ++k) s += uint32_t(h[k]) * uint32_t(acc[j + 4 * k]);
    sums[j] = int32_t(s);
  }
}

void acrossPlain(const int32_t* acc, const int* h, int taps, int32_t* sums, int lanes) {
  acrossPlainRange(acc, h, taps, sums, 0, lanes);
}

void finishPlainRange(const int32_t* sums, int32_t weight, uint8_t* out, int from, int to) {
  for (int i = from; i < to; ++i) {
    const int32_t* s = sums + 4 * i;
    uint8_t* o = out + 4 * i;
    const int32_t a = s[3];
    o[3] = weight < 1 ? 0 : clampByte(a / weight);
    const int32_t coverage = a >> 8;
    for (int c = 0; c < 3; ++c) o[c] = coverage < 1 ? 0 : clampByte(s[c] / coverage);
  }
}

void finishPlain(const int32_t* sums, int32_t weight, uint8_t* out, int pixels) {
  finishPlainRange(sums, weight, out, 0, pixels);
}

#if OV_SIMD_X86

// Two pixels a step: the alpha of each broadcast over its four lanes.
OV_TARGET_AVX2 void addRowAVX2(int32_t* acc, const uint8_t* p, int columns, int32_t v) {
  const __m256i weight = _mm256_set1_epi32(v);
  int i = 0;
  for (; i + 2 <= columns; i += 2) {
    const __m256i x = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4 * i)));
    __m256i alpha = _mm256_shuffle_epi32(x, 0xFF);
    alpha = _mm256_add_epi32(alpha, _mm256_srli_epi32(alpha, 7));
    const __m256i u = _mm256_mullo_epi32(alpha, weight);
    const __m256i colours = _mm256_srai_epi32(_mm256_mullo_epi32(x, u), 8);
    auto* a = reinterpret_cast<__m256i*>(acc + 4 * i);
    _mm256_storeu_si256(a, _mm256_add_epi32(_mm256_loadu_si256(a), _mm256_blend_epi32(colours, u, 0x88)));
  }
  addRowPlainRange(acc, p, i, columns, v);
}

// A mirrored kernel (the Gaussians) adds the two taps of each weight
// first: half the products, the same sums modulo 2^32.
OV_TARGET_AVX2 void acrossAVX2(const int32_t* acc, const int* h, int taps, int32_t* sums, int lanes) {
  bool mirrored = true;
  for (int k = 0; k < taps / 2; ++k) mirrored = mirrored && h[k] == h[taps - 1 - k];
  const int distinct = mirrored ? (taps + 1) / 2 : taps;
  int j = 0;
  for (; j + 16 <= lanes; j += 16) {
    __m256i s0 = _mm256_setzero_si256(), s1 = _mm256_setzero_si256();
    for (int k = 0; k < distinct; ++k) {
      const __m256i w = _mm256_set1_epi32(h[k]);
      const int32_t* a = acc + j + 4 * k;
      __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
      __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 8));
      if (mirrored && k != taps - 1 - k) {
        const int32_t* b = acc + j + 4 * (taps - 1 - k);
        a0 = _mm256_add_epi32(a0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)));
        a1 = _mm256_add_epi32(a1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 8)));
      }
      s0 = _mm256_add_epi32(s0, _mm256_mullo_epi32(w, a0));
      s1 = _mm256_add_epi32(s1, _mm256_mullo_epi32(w, a1));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + j), s0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + j + 8), s1);
  }
  acrossPlainRange(acc, h, taps, sums, j, lanes);
}

// A pixel a step, its four quotients in double precision: the quotient of
// two int32 values correctly rounded never reaches the next integer, so
// truncating it is the integer quotient. Where every divisor is the full
// weight (an opaque neighbourhood) the quotient is (s + ½) / weight by the
// reciprocal instead: it stays more than ½ / weight from every integer
// below 256, far beyond its rounding error, and truncates the same way
// (at 256 and above, and below 0, both end limited to 255 and 0).
OV_TARGET_AVX2 void finishAVX2(const int32_t* sums, int32_t weight, uint8_t* out, int pixels) {
  const __m128i weights = _mm_set1_epi32(weight);
  const __m128i one = _mm_set1_epi32(1), zero = _mm_setzero_si128();
  // The full coverage: alpha weight 256 · weight gives the weight itself.
  const __m128i full = weight >= 1 ? weights : _mm_set1_epi32(0);
  const __m256d half = _mm256_set1_pd(0.5), inverse = _mm256_set1_pd(weight >= 1 ? 1.0 / weight : 0.0);
  for (int i = 0; i < pixels; ++i) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + 4 * i));
    const __m128i a = _mm_shuffle_epi32(s, 0xFF);
    const __m128i numerators = s;
    const __m128i divisors = _mm_blend_epi32(_mm_srai_epi32(a, 8), weights, 0x8);
    const __m256d n = _mm256_cvtepi32_pd(numerators);
    __m128i q;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(divisors, full)) == 0xFFFF) {
      q = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(n, half), inverse));
    } else {
      const __m128i valid = _mm_cmpgt_epi32(divisors, zero);
      const __m256d d = _mm256_cvtepi32_pd(_mm_max_epi32(divisors, one));
      q = _mm_and_si128(_mm256_cvttpd_epi32(_mm256_div_pd(n, d)), valid);
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q, q), q);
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

void addToAlpha(int32_t* acc, int columns, int32_t w) {
  for (int i = 0; i < columns; ++i) acc[4 * i + 3] = wrapAdd(acc[4 * i + 3], w);
}

}  // namespace separablerows
