#include "raster/PixelInterpolationFast.h"

#include "kit/SimdDispatch.h"

#include <cstring>

// Integer quotients are taken in double precision: for 32-bit operands the
// truncated double quotient is the C quotient exactly (the rounding error
// of a / b stays below 1 / |b|, the least distance from a non-integral
// quotient to the next integer).
#if OV_SIMD_X86
#include <immintrin.h>
#endif

namespace interpolationfast {

namespace {

inline uint8_t clampByte(int32_t v) { return v < 1 ? 0 : (v > 255 ? 255 : static_cast<uint8_t>(v)); }

void accumulateColumn(const RGBAPixel* const* rows, const int32_t* weights, int n, int j, int32_t* s) {
  for (int k = 0; k < n; ++k) {
    const RGBAPixel p = rows[k][j];
    const int32_t w = weights[k] * p.a;
    s[0] += p.r * w;
    s[1] += p.g * w;
    s[2] += p.b * w;
    s[3] += w;
  }
}

#if OV_SIMD_X86

OV_TARGET_AVX2 inline void finish(__m128i t, RGBAPixel* out) {
  const int32_t tw = _mm_extract_epi32(t, 3);
  if (tw > 0) {
    const __m128i q = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(t), _mm256_set1_pd(tw)));
    t = _mm_insert_epi32(q, tw >> 12, 3);
  }
  // Saturating packs clamp to 0 … 255: for integers "below 1" is "at most 0".
  const __m128i p16 = _mm_packs_epi32(t, t);
  const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(p16, p16));
  std::memcpy(out, &bytes, 4);
}

#endif

}  // namespace

bool available() { return OV_SIMD_X86 && simdAllows(SimdLevel::AVX2); }

OV_TARGET_AVX2 void accumulateColumns(const RGBAPixel* const* rows, const int32_t* weights, int n, int m,
                                      int32_t* sums) {
  int j = 0;
#if OV_SIMD_X86
  // Four columns at a time: R·A, G·A, B·A and A (alpha times 1) in 16-bit
  // lanes, which hold them unsigned, then widened and times the tap's weight.
  const __m256i alphaSpread = _mm256_setr_epi8(6, -1, 6, -1, 6, -1, -1, -1, 14, -1, 14, -1, 14, -1, -1, -1,  //
                                               6, -1, 6, -1, 6, -1, -1, -1, 14, -1, 14, -1, 14, -1, -1, -1);
  const __m256i alphaOne = _mm256_setr_epi16(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1);
  for (; j + 4 <= m; j += 4) {
    __m256i* out = reinterpret_cast<__m256i*>(sums + 4 * j);
    __m256i s0 = _mm256_loadu_si256(out), s1 = _mm256_loadu_si256(out + 1);
    for (int k = 0; k < n; ++k) {
      const __m256i v =
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + j)));  // 4 pixels
      const __m256i a = _mm256_or_si256(_mm256_shuffle_epi8(v, alphaSpread), alphaOne);
      const __m256i ca = _mm256_mullo_epi16(v, a);
      const __m256i w = _mm256_set1_epi32(weights[k]);
      s0 = _mm256_add_epi32(s0, _mm256_mullo_epi32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(ca)), w));
      s1 = _mm256_add_epi32(s1, _mm256_mullo_epi32(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(ca, 1)), w));
    }
    _mm256_storeu_si256(out, s0);
    _mm256_storeu_si256(out + 1, s1);
  }
#endif
  for (; j < m; ++j) accumulateColumn(rows, weights, n, j, sums + 4 * j);
}

OV_TARGET_AVX2 void normaliseColumns(int32_t* sums, int m) {
  for (int j = 0; j < m; ++j) {
    int32_t* s = sums + 4 * j;
    const int32_t w = s[3];
    if (w <= 0) {
      s[0] = s[1] = s[2] = s[3] = 0;
      continue;
    }
#if OV_SIMD_X86
    // w / w is 1 in the alpha lane, so that lane becomes w >> 12 as well.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i q = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(v), _mm256_set1_pd(w)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s), _mm_mullo_epi32(q, _mm_set1_epi32(w >> 12)));
#else
    const int32_t w12 = w >> 12;
    for (int c = 0; c < 3; ++c) s[c] = (s[c] / w) * w12;
    s[3] = w12;
#endif
  }
}

OV_TARGET_AVX2 void filterRow(const int32_t* columns, const int32_t* weights, int taps, const int* first,
                              const int* phase, int count, RGBAPixel* out) {
  int i = 0;
#if OV_SIMD_X86
  // Two output pixels at a time, one in each half; a pair of one phase (a
  // whole-number gap gives nothing else) shares its weights.
  for (; i + 2 <= count; i += 2) {
    const __m128i* c0 = reinterpret_cast<const __m128i*>(columns + 4 * first[i]);
    const __m128i* c1 = reinterpret_cast<const __m128i*>(columns + 4 * first[i + 1]);
    const int32_t* w0 = weights + phase[i] * taps;
    const int32_t* w1 = weights + phase[i + 1] * taps;
    __m256i t = _mm256_setzero_si256();
    if (w0 == w1) {
      for (int j = 0; j < taps; ++j) {
        const __m256i col =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(c0 + j)), _mm_loadu_si128(c1 + j), 1);
        t = _mm256_add_epi32(t, _mm256_mullo_epi32(col, _mm256_set1_epi32(w0[j])));
      }
    } else {
      for (int j = 0; j < taps; ++j) {
        const __m256i col =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(c0 + j)), _mm_loadu_si128(c1 + j), 1);
        const __m256i w = _mm256_inserti128_si256(_mm256_set1_epi32(w0[j]), _mm_set1_epi32(w1[j]), 1);
        t = _mm256_add_epi32(t, _mm256_mullo_epi32(col, w));
      }
    }
    finish(_mm256_castsi256_si128(t), out + i);
    finish(_mm256_extracti128_si256(t, 1), out + i + 1);
  }
#endif
  for (; i < count; ++i) {
    const int32_t* c = columns + 4 * first[i];
    const int32_t* w = weights + phase[i] * taps;
    int32_t t[4] = {};
    for (int j = 0; j < taps; ++j)
      for (int k = 0; k < 4; ++k) t[k] += w[j] * c[4 * j + k];
    if (t[3] > 0) {
      out[i] = {clampByte(t[0] / t[3]), clampByte(t[1] / t[3]), clampByte(t[2] / t[3]), clampByte(t[3] >> 12)};
    } else {
      out[i] = {clampByte(t[0]), clampByte(t[1]), clampByte(t[2]), clampByte(t[3])};
    }
  }
}

}  // namespace interpolationfast
