#pragma once
// The row maths of the 9 × 9 convolution, apart from how rows are fetched.
//
// A call convolves `count` pixels of P bytes (4 for RGBA, 5 for CMYKA, 3 for
// RGB8)
// from the window rows that carry weights. Channels are not told apart: a
// row is a flat run of bytes and the tap k of lane j sits k·P bytes further
// on, so each kernel row is one plain loop over the lanes that the
// compiler vectorises. The lanes go in strips whose sums stay in L1.
//
// Forms chosen once per run: narrow kernels hold weights in 16 bits and
// sum in 16 bits where no sum can leave that range (small kernels) or else
// in 32 bits; the wide kernel sums in 64 bits, so huge weights or
// denominators still give the exact quotient. Each narrow kernel exists in
// a plain and an AVX2 build, picked by what the processor offers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "kit/SimdDispatch.h"

namespace convolution {

constexpr int kStrip = 512;  // pixels per strip
constexpr int kMaxRows = 9;
constexpr int kMaxTaps = 9;

struct Plan {
  int rows = 0;  // window rows with a non-zero weight
  int taps = 1;  // columns of the weight box
  int16_t weights16[kMaxRows][kMaxTaps] = {};
  int32_t weights32[kMaxRows][kMaxTaps] = {};
  int32_t base32 = 0;  // d × bias, the start of every sum
  int64_t base64 = 0;
  int32_t d = 1;
  double inverseD = 1.0;
  float inverseDf = 1.0f;
  bool floatQuotient = false;  // exact in float for these sums and d
  int shift = -1;  // log2 d where d is a power of two above 1: the quotient is a shift
  // Set where the weights are the outer product column[r] · row[k] and the
  // two passes of SeparableConvolution.h give the same sums: the vertical
  // sums less verticalOffset fit 16 bits, separableBase is base32 with the
  // offset's share added back (modulo 2^32).
  bool separable = false;
  int16_t column16[kMaxRows] = {};
  int16_t row16[kMaxTaps] = {};
  int32_t verticalOffset = 0;
  int32_t separableBase = 0;
  bool smallColumn = false;  // every pair of column weights suits pairsums::smallWeights
  // Non-zero for the lanes of a strip whose channel keeps the source byte.
  uint8_t keepRGBA[kStrip * 4] = {};
  uint8_t keepCMYKA[kStrip * 5] = {};
  // RGB8 pixels (P = 3) have colour lanes only, each computed.
  uint8_t keepNone[kStrip * 3] = {};
  template <int P>
  const uint8_t* keep() const {
    return P == 4 ? keepRGBA : P == 5 ? keepCMYKA : keepNone;
  }
};

// Scratch for one call: the sums of one strip.
struct Scratch {
  alignas(64) int16_t sums16[kStrip * 5];
  alignas(64) int32_t sums32[kStrip * 5];
  alignas(64) int64_t sums64[kStrip * 5];
  // The vertical pass of a separable kernel: a strip and the taps beyond it.
  alignas(64) int16_t vertical[(kStrip + kMaxTaps) * 5];
};

// The quotient's form for a denominator d ≥ 1 and the largest magnitude
// `reach` any sum can take.
inline void setDenominator(Plan& p, int32_t d, int64_t reach) {
  p.d = d;
  p.inverseD = 1.0 / d;
  p.inverseDf = 1.0f / static_cast<float>(d);
  p.floatQuotient = d <= 4096 && reach < (int64_t(1) << 23);
  p.shift = -1;
  if (d > 1 && (d & (d - 1)) == 0)
    for (p.shift = 0; (int32_t(1) << p.shift) < d; ++p.shift) {
    }
}

using ConvolveFn = void (*)(const Plan& plan, const uint8_t* const* rows, uint8_t* out, int count,
                            Scratch& scratch);

namespace detail {

#define OV_CONVOLUTION_INLINE inline __attribute__((always_inline))

template <class Sum>
OV_CONVOLUTION_INLINE Sum* sumsOf(Scratch& scratch) {
  if constexpr (sizeof(Sum) == 2)
    return scratch.sums16;
  else
    return scratch.sums32;
}

// sums[j] += Σ_k w[k] · row[j + k·P] for j < lanes. In 16 bits the plan
// guarantees that no sum leaves the range, so the truncated product is the
// product.
template <class Sum, int P, int NU>
OV_CONVOLUTION_INLINE void addRow(Sum* __restrict sums, const uint8_t* __restrict row, const int16_t* w, int lanes) {
  Sum wk[NU];
  for (int k = 0; k < NU; ++k) wk[k] = Sum(w[k]);
  for (int j = 0; j < lanes; ++j) {
    Sum s = sums[j];
    for (int k = 0; k < NU; ++k) s = Sum(s + Sum(wk[k] * Sum(row[j + k * P])));
    sums[j] = s;
  }
}

// The quotient sum / d truncated toward zero and limited to 0 … 255. For
// 0 ≤ sum the value (sum + ½) / d stays at least ½ / d away from every
// integer, more than the rounding error of F wherever the result is below
// 256 (the plan picks float only where that holds), so truncating it is
// exact; negative sums stay negative and give 0.
template <class F>
OV_CONVOLUTION_INLINE uint8_t quotient(int32_t sum, F inverseD) {
  F v = (F(sum) + F(0.5)) * inverseD;
  v = v < F(0) ? F(0) : v;
  v = v > F(255) ? F(255) : v;
  return uint8_t(int32_t(v));
}

OV_CONVOLUTION_INLINE uint8_t clampByte(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

inline uint8_t quotient64(int64_t sum, int64_t d) {
  const int64_t q = sum / d;
  return uint8_t(q < 0 ? 0 : q > 255 ? 255 : q);
}

template <class Sum, class F>
OV_CONVOLUTION_INLINE void finish(const Sum* __restrict sums, const uint8_t* __restrict keep, uint8_t* __restrict o,
                                  int lanes, F inverseD) {
  for (int j = 0; j < lanes; ++j) {
    const uint8_t q = quotient<F>(sums[j], inverseD);
    o[j] = keep[j] ? o[j] : q;
  }
}

// A strip's sums into bytes, past the lanes whose channel keeps its byte.
template <class Sum>
OV_CONVOLUTION_INLINE void finishStrip(const Plan& plan, const Sum* __restrict sums, const uint8_t* __restrict keep,
                                       uint8_t* __restrict o, int lanes) {
  if (plan.d == 1) {
    for (int j = 0; j < lanes; ++j) {
      const uint8_t q = clampByte(sums[j]);
      o[j] = keep[j] ? o[j] : q;
    }
  } else if (plan.shift > 0) {
    // Truncation and flooring differ only below zero, where both give 0.
    const int s = plan.shift;
    for (int j = 0; j < lanes; ++j) {
      const uint8_t q = clampByte(int32_t(sums[j]) >> s);
      o[j] = keep[j] ? o[j] : q;
    }
  } else if (plan.floatQuotient) {
    finish<Sum, float>(sums, keep, o, lanes, plan.inverseDf);
  } else {
    finish<Sum, double>(sums, keep, o, lanes, plan.inverseD);
  }
}

template <class Sum, int P, int NU>
OV_CONVOLUTION_INLINE void convolveNarrow(const Plan& plan, const uint8_t* const* rows, uint8_t* __restrict out,
                                          int count, Scratch& scratch) {
  Sum* __restrict sums = sumsOf<Sum>(scratch);
  const uint8_t* __restrict keep = plan.keep<P>();
  const Sum base = Sum(plan.base32);
  for (int first = 0; first < count; first += kStrip) {
    const int lanes = (count - first < kStrip ? count - first : kStrip) * P;
    const size_t offset = size_t(first) * P;
    for (int j = 0; j < lanes; ++j) sums[j] = base;
    for (int r = 0; r < plan.rows; ++r) addRow<Sum, P, NU>(sums, rows[r] + offset, plan.weights16[r], lanes);
    finishStrip<Sum>(plan, sums, keep, out + offset, lanes);
  }
}

template <class Sum, int P, int NU>
void convolvePlain(const Plan& plan, const uint8_t* const* rows, uint8_t* out, int count, Scratch& scratch) {
  convolveNarrow<Sum, P, NU>(plan, rows, out, count, scratch);
}

template <class Sum, int P, int NU>
OV_TARGET_AVX2 void convolveAVX2(const Plan& plan, const uint8_t* const* rows, uint8_t* out, int count,
                                 Scratch& scratch) {
  convolveNarrow<Sum, P, NU>(plan, rows, out, count, scratch);
}

template <class Sum, int P, bool AVX2, int... NU>
constexpr std::array<ConvolveFn, sizeof...(NU)> kernelTable(std::integer_sequence<int, NU...>) {
  if constexpr (AVX2)
    return {convolveAVX2<Sum, P, NU + 1>...};
  else
    return {convolvePlain<Sum, P, NU + 1>...};
}

}  // namespace detail

template <int P>
void convolveWide(const Plan& plan, const uint8_t* const* rows, uint8_t* __restrict out, int count,
                  Scratch& scratch) {
  int64_t* __restrict sums = scratch.sums64;
  const int taps = plan.taps;
  for (int first = 0; first < count; first += kStrip) {
    const int lanes = (count - first < kStrip ? count - first : kStrip) * P;
    const size_t offset = size_t(first) * P;
    for (int j = 0; j < lanes; ++j) sums[j] = plan.base64;
    for (int r = 0; r < plan.rows; ++r) {
      const uint8_t* __restrict row = rows[r] + offset;
      for (int k = 0; k < taps; ++k) {
        const int64_t w = plan.weights32[r][k];
        if (w == 0) continue;
        const uint8_t* __restrict tap = row + k * P;
        for (int j = 0; j < lanes; ++j) sums[j] += w * tap[j];
      }
    }
    const uint8_t* __restrict keep = plan.keep<P>();
    uint8_t* __restrict o = out + offset;
    for (int j = 0; j < lanes; ++j)
      if (!keep[j]) o[j] = detail::quotient64(sums[j], plan.d);
  }
}

// The narrow kernel for `taps` columns (1 … 9) of P-byte pixels, with
// 16- or 32-bit sums, for AVX2 or any x86-64.
template <int P>
ConvolveFn narrowKernel(int taps, bool shortSums, bool avx2) {
  using Taps = std::make_integer_sequence<int, kMaxTaps>;
  static constexpr auto plain16 = detail::kernelTable<int16_t, P, false>(Taps{});
  static constexpr auto plain32 = detail::kernelTable<int32_t, P, false>(Taps{});
  static constexpr auto avx16 = detail::kernelTable<int16_t, P, true>(Taps{});
  static constexpr auto avx32 = detail::kernelTable<int32_t, P, true>(Taps{});
  const size_t i = size_t(taps < 1 ? 0 : taps > kMaxTaps ? kMaxTaps - 1 : taps - 1);
  if (avx2) return shortSums ? avx16[i] : avx32[i];
  return shortSums ? plain16[i] : plain32[i];
}

}  // namespace convolution
