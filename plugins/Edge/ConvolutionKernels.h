#pragma once
// The row maths of the 9 × 9 convolution, apart from how rows are fetched.
//
// A call convolves `count` pixels of P bytes (4 for RGBA, 5 for CMYKA)
// from the window rows that carry weights. Channels are not told apart: a
// row is a flat run of bytes and the tap k of lane j sits k·P bytes further
// on, so each kernel row is one plain loop over the lanes that the
// compiler vectorises. The lanes go in strips whose sums stay in L1.
//
// Two forms, chosen once per run: the narrow form holds weights in 16 bits
// and sums in 32 bits, for every kernel whose sums cannot leave that range;
// the wide form sums in 64 bits, so huge weights or denominators still give
// the exact quotient.
#include <cstddef>
#include <cstdint>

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
  // Non-zero for the lanes of a strip whose channel keeps the source byte.
  uint8_t keepRGBA[kStrip * 4] = {};
  uint8_t keepCMYKA[kStrip * 5] = {};
  template <int P>
  const uint8_t* keep() const {
    return P == 4 ? keepRGBA : keepCMYKA;
  }
};

// Scratch for one call: the sums of one strip.
struct Scratch {
  alignas(64) int32_t sums32[kStrip * 5];
  alignas(64) int64_t sums64[kStrip * 5];
};

using ConvolveFn = void (*)(const Plan& plan, const uint8_t* const* rows, uint8_t* out, int count,
                            Scratch& scratch);

namespace detail {

// sums[j] += Σ_k w[k] · row[j + k·P] for j < lanes.
template <int P, int NU>
inline void addRowNarrow(int32_t* __restrict sums, const uint8_t* __restrict row, const int16_t* w, int lanes) {
  int16_t wk[NU];
  for (int k = 0; k < NU; ++k) wk[k] = w[k];
  for (int j = 0; j < lanes; ++j) {
    int32_t s = sums[j];
    for (int k = 0; k < NU; ++k) s += int32_t(wk[k]) * int32_t(row[j + k * P]);
    sums[j] = s;
  }
}

// The quotient sum / d truncated toward zero and limited to 0 … 255. For
// 0 ≤ sum the double (sum + ½) / d stays at least ½ / d away from every
// integer, far more than its rounding error, so truncating it is exact.
inline uint8_t quotient(int32_t sum, double inverseD) {
  double v = (double(sum) + 0.5) * inverseD;
  v = v < 0.0 ? 0.0 : v;
  v = v > 255.0 ? 255.0 : v;
  return uint8_t(int32_t(v));
}

inline uint8_t clampByte(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

inline uint8_t quotient64(int64_t sum, int64_t d) {
  const int64_t q = sum / d;
  return uint8_t(q < 0 ? 0 : q > 255 ? 255 : q);
}

}  // namespace detail

template <int P, int NU>
void convolveNarrow(const Plan& plan, const uint8_t* const* rows, uint8_t* __restrict out, int count,
                    Scratch& scratch) {
  int32_t* __restrict sums = scratch.sums32;
  const uint8_t* __restrict keep = plan.keep<P>();
  const int32_t base = plan.base32;
  const double inverseD = plan.inverseD;
  for (int first = 0; first < count; first += kStrip) {
    const int lanes = (count - first < kStrip ? count - first : kStrip) * P;
    const size_t offset = size_t(first) * P;
    for (int j = 0; j < lanes; ++j) sums[j] = base;
    for (int r = 0; r < plan.rows; ++r) detail::addRowNarrow<P, NU>(sums, rows[r] + offset, plan.weights16[r], lanes);
    uint8_t* __restrict o = out + offset;
    if (plan.d == 1) {
      for (int j = 0; j < lanes; ++j) {
        const uint8_t q = detail::clampByte(sums[j]);
        o[j] = keep[j] ? o[j] : q;
      }
    } else {
      for (int j = 0; j < lanes; ++j) {
        const uint8_t q = detail::quotient(sums[j], inverseD);
        o[j] = keep[j] ? o[j] : q;
      }
    }
  }
}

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

// The narrow kernel for `taps` columns (1 … 9) of P-byte pixels.
template <int P>
ConvolveFn narrowKernel(int taps) {
  static constexpr ConvolveFn table[kMaxTaps] = {
      convolveNarrow<P, 1>, convolveNarrow<P, 2>, convolveNarrow<P, 3>, convolveNarrow<P, 4>, convolveNarrow<P, 5>,
      convolveNarrow<P, 6>, convolveNarrow<P, 7>, convolveNarrow<P, 8>, convolveNarrow<P, 9>};
  return table[taps < 1 ? 0 : taps > kMaxTaps ? kMaxTaps - 1 : taps - 1];
}

}  // namespace convolution
