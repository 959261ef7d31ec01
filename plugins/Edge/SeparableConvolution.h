#pragma once
// Two faster forms of the convolution's narrow kernel (ConvolutionKernels.h)
// with the very same sums, so the same bytes:
// - pairs: the full kernel with its 32-bit sums built two rows at a time by
//   the multiply-add of pairs (kit/PairSums.h);
// - separable: a kernel that is the outer product column[r] · row[k] of two
//   integer vectors runs as a vertical pass over the window rows and a
//   horizontal pass over its results, rows + taps products per sample in
//   place of rows × taps.
//
// Why the separable sums are exact: every pass adds in 32 bits modulo 2^32,
// so the total equals the full kernel's sum wherever that fits an int32,
// which a narrow plan guarantees (its reach). The one truncation on the
// way is the vertical result stored in 16 bits; the plan takes an offset c
// so that V − c fits whenever V lies in its possible range (the bytes at 0
// or 255 against the signs of the column), and gives c · Σ row back in the
// horizontal pass's start. Kernels whose vertical range is wider than
// 16 bits stay on the full path.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "ConvolutionKernels.h"
#include "kit/PairSums.h"
#include "kit/SimdDispatch.h"

namespace convolution {

// Integer vectors with weights32[r][k] == column[r] · row[k] for the plan's
// rows and taps, the row primitive (gcd 1) and its first non-zero entry
// positive; false where the weights are no such product.
inline bool outerFactors(const Plan& p, int64_t* column, int64_t* row) {
  if (p.rows < 1 || p.taps < 1) return false;
  int64_t g = 0;
  int first = -1;
  for (int k = 0; k < p.taps; ++k) {
    const int64_t w = p.weights32[0][k];
    g = std::gcd(g, std::llabs(w));
    if (first < 0 && w != 0) first = k;
  }
  if (g == 0) return false;
  const int64_t sign = p.weights32[0][first] < 0 ? -1 : 1;
  for (int k = 0; k < p.taps; ++k) row[k] = p.weights32[0][k] / g * sign;
  // Each row a rational multiple of a primitive row is an integer multiple.
  for (int r = 0; r < p.rows; ++r) {
    const int64_t lead = p.weights32[r][first];
    if (lead % row[first] != 0) return false;
    column[r] = lead / row[first];
    for (int k = 0; k < p.taps; ++k)
      if (int64_t(p.weights32[r][k]) != column[r] * row[k]) return false;
  }
  return true;
}

// Fills the separable fields of a plan (weights32, rows, taps and base32
// set; every sum of the full kernel within an int32, whatever the size of
// its weights) and answers whether the two
// passes are exact for it. The common factor of the column goes to the
// row as far as 16 bits allow, keeping the vertical range small.
inline bool planSeparable(Plan& p) {
  p.separable = false;
  int64_t column[kMaxRows], row[kMaxTaps];
  if (!outerFactors(p, column, row)) return false;
  int64_t content = 0;
  for (int r = 0; r < p.rows; ++r) content = std::gcd(content, std::llabs(column[r]));
  if (content == 0) return false;
  if (column[0] < 0) content = -content;
  int64_t rowLow = 0, rowHigh = 0;
  for (int k = 0; k < p.taps; ++k) rowLow = std::min(rowLow, row[k]), rowHigh = std::max(rowHigh, row[k]);
  // The largest divisor of the content that the row can take.
  const int64_t whole = std::llabs(content);
  int64_t toRow = 0;
  for (int64_t f = 1; f * f <= whole; ++f) {
    if (whole % f != 0) continue;
    for (const int64_t q : {f, whole / f})
      if (q > toRow && q * rowHigh <= INT16_MAX && q * rowLow >= INT16_MIN) toRow = q;
  }
  if (toRow == 0) return false;
  const int64_t toColumn = content / toRow;
  int64_t low = 0, high = 0;
  for (int r = 0; r < p.rows; ++r) {
    const int64_t c = column[r] / content * toColumn;
    if (c < INT16_MIN || c > INT16_MAX) return false;
    (c < 0 ? low : high) += 255 * c;
    p.column16[r] = int16_t(c);
  }
  if (high - low > UINT16_MAX) return false;
  int64_t rowSum = 0;
  for (int k = 0; k < p.taps; ++k) {
    p.row16[k] = int16_t(row[k] * toRow);
    rowSum += p.row16[k];
  }
  p.smallColumn = true;
  for (int r = 0; r < p.rows; r += 2)
    p.smallColumn = p.smallColumn && pairsums::smallWeights(p.column16[r], r + 1 < p.rows ? p.column16[r + 1] : 0);
  p.verticalOffset = int32_t(low + 32768);
  p.separableBase = int32_t(uint32_t(int64_t(p.base32) + int64_t(p.verticalOffset) * rowSum));
  p.separable = true;
  return true;
}

// Whether the two passes beat the full kernel, counted in pair steps per
// lane: a pair step is one multiply-add of pairs over two rows; the 16-bit
// full kernel does about two weights in one; the vertical results cost a
// store and loads.
inline bool separatingPays(const Plan& p, bool shortSums) {
  const int rowPairs = (p.rows + 1) / 2, tapPairs = (p.taps + 1) / 2;
  const double full = shortSums ? p.rows * p.taps * 0.5 : double(rowPairs * p.taps);
  return rowPairs + tapPairs + 1 < full;
}

namespace detail {

template <SimdLevel L, class Src, class Out>
constexpr pairsums::SumsFn<Src, Out> sumsAt() {
#if OV_SIMD_X86
  if constexpr (L == SimdLevel::AVX2) return pairsums::sumsAVX2<Src, Out>;
  if constexpr (L == SimdLevel::SSE2) return pairsums::sumsSSE2<Src, Out>;
#endif
  return pairsums::sumsPlain<Src, Out>;
}

template <int P, SimdLevel L>
OV_CONVOLUTION_INLINE void pairsBody(const Plan& plan, const uint8_t* const* rows, uint8_t* out, int count,
                                     Scratch& scratch) {
  constexpr auto sums = sumsAt<L, uint8_t, int32_t>();
  pairsums::Term<uint8_t> terms[(kMaxRows + 1) / 2 * kMaxTaps];
  const uint8_t* keep = plan.keep<P>();
  for (int first = 0; first < count; first += kStrip) {
    const int lanes = (count - first < kStrip ? count - first : kStrip) * P;
    const size_t offset = size_t(first) * P;
    int n = 0;
    for (int k = 0; k < plan.taps; ++k)
      for (int r = 0; r < plan.rows; r += 2) {
        const bool pair = r + 1 < plan.rows;
        const int16_t wa = plan.weights16[r][k], wb = pair ? plan.weights16[r + 1][k] : int16_t(0);
        if (wa == 0 && wb == 0) continue;
        const uint8_t* a = rows[r] + offset + size_t(k) * P;
        const uint8_t* b = pair ? rows[r + 1] + offset + size_t(k) * P : a;
        terms[n++] = pairsums::term(a, b, wa, wb);
      }
    sums(terms, n, plan.base32, scratch.sums32, lanes);
    finishStrip<int32_t>(plan, scratch.sums32, keep, out + offset, lanes);
  }
}

template <int P, SimdLevel L>
OV_CONVOLUTION_INLINE void separableBody(const Plan& plan, const uint8_t* const* rows, uint8_t* out, int count,
                                         Scratch& scratch) {
  auto vertical = sumsAt<L, uint8_t, int16_t>();
#if OV_SIMD_X86
  if constexpr (L == SimdLevel::AVX2)
    if (plan.smallColumn) vertical = pairsums::smallSumsAVX2;
#endif
  constexpr auto horizontal = sumsAt<L, int16_t, int32_t>();
  pairsums::Term<uint8_t> down[(kMaxRows + 1) / 2];
  pairsums::Term<int16_t> across[(kMaxTaps + 1) / 2];
  const uint8_t* keep = plan.keep<P>();
  const int16_t* v = scratch.vertical;
  for (int first = 0; first < count; first += kStrip) {
    const int pixels = count - first < kStrip ? count - first : kStrip;
    const int lanes = pixels * P;
    const size_t offset = size_t(first) * P;
    int n = 0;
    for (int r = 0; r < plan.rows; r += 2) {
      const bool pair = r + 1 < plan.rows;
      down[n++] = pairsums::term(rows[r] + offset, (pair ? rows[r + 1] : rows[r]) + offset, plan.column16[r],
                                 pair ? plan.column16[r + 1] : int16_t(0));
    }
    vertical(down, n, -plan.verticalOffset, scratch.vertical, (pixels + plan.taps - 1) * P);
    n = 0;
    for (int k = 0; k < plan.taps; k += 2) {
      const bool pair = k + 1 < plan.taps;
      const int16_t wa = plan.row16[k], wb = pair ? plan.row16[k + 1] : int16_t(0);
      if (wa == 0 && wb == 0) continue;
      across[n++] = pairsums::term(v + k * P, v + (pair ? k + 1 : k) * P, wa, wb);
    }
    horizontal(across, n, plan.separableBase, scratch.sums32, lanes);
    finishStrip<int32_t>(plan, scratch.sums32, keep, out + offset, lanes);
  }
}

template <int P>
void pairsPlain(const Plan& p, const uint8_t* const* rows, uint8_t* out, int count, Scratch& s) {
  pairsBody<P, SimdLevel::Scalar>(p, rows, out, count, s);
}
template <int P>
void separablePlain(const Plan& p, const uint8_t* const* rows, uint8_t* out, int count, Scratch& s) {
  separableBody<P, SimdLevel::Scalar>(p, rows, out, count, s);
}
#if OV_SIMD_X86
template <int P>
void pairsSSE2(const Plan& p, const uint8_t* const* rows, uint8_t* out, int count, Scratch& s) {
  pairsBody<P, SimdLevel::SSE2>(p, rows, out, count, s);
}
template <int P>
OV_TARGET_AVX2 void pairsAVX2(const Plan& p, const uint8_t* const* rows, uint8_t* out, int count, Scratch& s) {
  pairsBody<P, SimdLevel::AVX2>(p, rows, out, count, s);
}
template <int P>
void separableSSE2(const Plan& p, const uint8_t* const* rows, uint8_t* out, int count, Scratch& s) {
  separableBody<P, SimdLevel::SSE2>(p, rows, out, count, s);
}
template <int P>
OV_TARGET_AVX2 void separableAVX2(const Plan& p, const uint8_t* const* rows, uint8_t* out, int count, Scratch& s) {
  separableBody<P, SimdLevel::AVX2>(p, rows, out, count, s);
}
#endif

}  // namespace detail

// The full kernel with 32-bit sums by pairs, for a level.
template <int P>
ConvolveFn pairKernel(SimdLevel level) {
#if OV_SIMD_X86
  if (level >= SimdLevel::AVX2) return detail::pairsAVX2<P>;
  if (level >= SimdLevel::SSE2) return detail::pairsSSE2<P>;
#endif
  (void)level;
  return detail::pairsPlain<P>;
}

// The two passes of a separable plan, for a level.
template <int P>
ConvolveFn separableKernel(SimdLevel level) {
#if OV_SIMD_X86
  if (level >= SimdLevel::AVX2) return detail::separableAVX2<P>;
  if (level >= SimdLevel::SSE2) return detail::separableSSE2<P>;
#endif
  (void)level;
  return detail::separablePlain<P>;
}

// The kernel for a plan: two passes where planSeparable found them exact
// and they were chosen, else the full kernel in 16-bit sums, in 32-bit sums
// by pairs, or in 64 bits where weights or sums are not narrow.
template <int P>
ConvolveFn kernelFor(const Plan& p, bool narrow, bool shortSums, SimdLevel level) {
  if (p.separable) return separableKernel<P>(level);
  if (!narrow) return convolveWide<P>;
  if (!shortSums && level >= SimdLevel::SSE2) return pairKernel<P>(level);
  return narrowKernel<P>(p.taps, shortSums, level >= SimdLevel::AVX2);
}

}  // namespace convolution
