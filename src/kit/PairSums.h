#pragma once
// Weighted sums of many rows in 32 bits, two rows at a time, for the
// integer convolutions: out[j] = base + Σ_t (wa_t · a_t[j] + wb_t · b_t[j]).
// Sources are bytes or 16-bit samples, weights 16 bits. On x86 the pairs
// (a[j], b[j]) go through the processor's multiply-add of pairs
// (pmaddwd: two 16 × 16-bit products summed into 32 bits in one step); the
// plain build computes the same sums.
//
// The arithmetic is modular in 32 bits (pmaddwd's one overflowing case,
// −32768 · −32768 twice, wraps as well), so every build answers the same
// bits whatever the intermediate values, and the exact sum wherever it
// fits an int32. A 16-bit output keeps the low 16 bits: exact where the
// caller knows the sum fits.
#include <cstdint>

#include "kit/SimdDispatch.h"

#if OV_SIMD_X86
#include <immintrin.h>
#endif

namespace pairsums {

template <class Src>
struct Term {
  const Src* a;
  const Src* b;
  int32_t w;  // wa in the low half, wb in the high half, as pmaddwd takes them
};

template <class Src>
inline Term<Src> term(const Src* a, const Src* b, int16_t wa, int16_t wb) {
  return {a, b, int32_t(uint32_t(uint16_t(wa)) | (uint32_t(uint16_t(wb)) << 16))};
}

template <class Src, class Out>
using SumsFn = void (*)(const Term<Src>* terms, int n, int32_t base, Out* out, int lanes);

namespace detail {

template <class Src, class Out>
inline void plainRange(const Term<Src>* t, int n, int32_t base, Out* out, int from, int to) {
  for (int j = from; j < to; ++j) {
    uint32_t s = uint32_t(base);
    for (int i = 0; i < n; ++i) {
      const int32_t wa = int16_t(t[i].w & 0xffff), wb = int16_t(t[i].w >> 16);
      s += uint32_t(wa * int32_t(t[i].a[j])) + uint32_t(wb * int32_t(t[i].b[j]));
    }
    out[j] = Out(int32_t(s));
  }
}

}  // namespace detail

template <class Src, class Out>
void sumsPlain(const Term<Src>* terms, int n, int32_t base, Out* out, int lanes) {
  detail::plainRange(terms, n, base, out, 0, lanes);
}

#if OV_SIMD_X86

namespace detail {

template <class Src>
inline __m128i load8(const Src* p) {
  if constexpr (sizeof(Src) == 1)
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
  else
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

template <class Src>
OV_TARGET_AVX2 inline __m256i load16(const Src* p) {
  if constexpr (sizeof(Src) == 1)
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  else
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace detail

// Eight lanes a step; the pairs of unpacklo/unpackhi are lanes 0–3 and 4–7.
template <class Src, class Out>
void sumsSSE2(const Term<Src>* t, int n, int32_t base, Out* out, int lanes) {
  const __m128i start = _mm_set1_epi32(base);
  int j = 0;
  for (; j + 8 <= lanes; j += 8) {
    __m128i lo = start, hi = start;
    for (int i = 0; i < n; ++i) {
      const __m128i w = _mm_set1_epi32(t[i].w);
      const __m128i a = detail::load8(t[i].a + j), b = detail::load8(t[i].b + j);
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w));
    }
    if constexpr (sizeof(Out) == 2) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16),
                                                                            _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16)));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j + 4), hi);
    }
  }
  detail::plainRange(t, n, base, out, j, lanes);
}

// Sixteen lanes a step. The 256-bit unpacks work within 128-bit halves:
// `lo` holds lanes 0–3 and 8–11, `hi` 4–7 and 12–15; packing the two puts
// the lanes back in order, and the 32-bit stores cross the halves back.
template <class Src, class Out>
OV_TARGET_AVX2 void sumsAVX2(const Term<Src>* t, int n, int32_t base, Out* out, int lanes) {
  const __m256i start = _mm256_set1_epi32(base);
  int j = 0;
  for (; j + 16 <= lanes; j += 16) {
    __m256i lo = start, hi = start;
    for (int i = 0; i < n; ++i) {
      const __m256i w = _mm256_set1_epi32(t[i].w);
      const __m256i a = detail::load16(t[i].a + j), b = detail::load16(t[i].b + j);
      lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
      hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
    }
    if constexpr (sizeof(Out) == 2) {
      // Keep the low 16 bits of each sum (sign-extended, so the saturating
      // pack cannot change them).
      lo = _mm256_srai_epi32(_mm256_slli_epi32(lo, 16), 16);
      hi = _mm256_srai_epi32(_mm256_slli_epi32(hi, 16), 16);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_packs_epi32(lo, hi));
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_permute2x128_si256(lo, hi, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
  }
  detail::plainRange(t, n, base, out, j, lanes);
}

// The 16-bit sums of bytes where every weight fits 8 bits and each pair's
// |wa| + |wb| ≤ 128 (smallWeights), so no pair leaves 16 bits: pmaddubsw
// takes 32 lanes a step. The same bits as the 16-bit sums above.
OV_TARGET_AVX2 inline void smallSumsAVX2(const Term<uint8_t>* t, int n, int32_t base, int16_t* out, int lanes) {
  __m256i weights[16];
  const int m = n < 16 ? n : 16;
  for (int i = 0; i < m; ++i) {
    const auto wa = uint16_t(uint8_t(t[i].w & 0xff)), wb = uint16_t(uint8_t((t[i].w >> 16) & 0xff));
    weights[i] = _mm256_set1_epi16(int16_t(wa | (wb << 8)));
  }
  const __m256i start = _mm256_set1_epi16(int16_t(base));
  int j = 0;
  if (n == m)
    for (; j + 32 <= lanes; j += 32) {
      __m256i lo = start, hi = start;
      for (int i = 0; i < n; ++i) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[i].a + j));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t[i].b + j));
        lo = _mm256_add_epi16(lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights[i]));
        hi = _mm256_add_epi16(hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights[i]));
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_permute2x128_si256(lo, hi, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 16), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
  detail::plainRange(t, n, base, out, j, lanes);
}

#endif

// Whether byte weights (wa, wb) suit smallSumsAVX2.
inline bool smallWeights(int16_t wa, int16_t wb) {
  return wa >= -128 && wa <= 127 && wb >= -128 && wb <= 127 && (wa < 0 ? -wa : wa) + (wb < 0 ? -wb : wb) <= 128;
}

// The build for a level: AVX2, SSE2 or plain.
template <class Src, class Out>
SumsFn<Src, Out> sumsFor(SimdLevel level) {
#if OV_SIMD_X86
  if (level >= SimdLevel::AVX2) return sumsAVX2<Src, Out>;
  if (level >= SimdLevel::SSE2) return sumsSSE2<Src, Out>;
#endif
  (void)level;
  return sumsPlain<Src, Out>;
}

}  // namespace pairsums
