#pragma once
// The row maths of the separable convolution's RGBA path
// (SeparableConvolutionAction), in a plain build and an AVX2 build that
// answer the same bits. Colours are weighted by alpha: each row adds
// c · α · v per colour and α · v to the alpha weight in 32 bits (the
// vertical gain keeps 255 · 255 · Σ|v| inside them), the horizontal sums
// are exact in double precision (Σ|h| · 2^31 stays below 2^53), and the
// quotients are rounded to nearest. Rows that are opaque across the span
// go two at a time through the multiply-add of pairs (kit/PairSums.h),
// which gives c · v and 255 · v; scaleColours makes the first c · 255 · v.
#include <cstdint>

#include "kit/PairSums.h"
#include "kit/SimdDispatch.h"

namespace separablerows {

// acc[4i + c] += p[c] · α · v for the three colours, acc[4i + 3] += α · v,
// over `columns` RGBA pixels.
using AddRowFn = void (*)(int32_t* acc, const uint8_t* rgba, int columns, int32_t v);
// sums[j] = Σ_k h[k] · acc[j + 4k] for j < lanes (exact).
using AcrossFn = void (*)(const int32_t* acc, const int* h, int taps, double* sums, int lanes);
// The pixels from their sums: alpha is the alpha weight sums[4i + 3] over
// `weight`, each colour its sum over the alpha weight; quotients rounded
// to nearest, limited to 0 … 255, 0 where the divisor is below 1.
using FinishFn = void (*)(const double* sums, int64_t weight, uint8_t* out, int pixels);

struct RowFns {
  bool (*opaque)(const uint8_t* rgba, int columns);  // as separablerows::opaque
  pairsums::SumsFn<uint8_t, int32_t> opaquePairs;
  AddRowFn addRow;
  AcrossFn across;
  FinishFn finish;
};

// The build for a level: AVX2 where allowed, else plain (the pairs take
// SSE2 where there is nothing better).
RowFns rowFnsFor(SimdLevel level);

// Whether every pixel of the span has alpha 255.
bool opaque(const uint8_t* rgba, int columns);

// acc[4i + c] *= 255 for the three colours, i < columns.
void scaleColours(int32_t* acc, int columns);

}  // namespace separablerows
