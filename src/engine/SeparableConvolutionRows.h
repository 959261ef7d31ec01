#pragma once
// The row maths of the separable convolution's RGBA path
// (SeparableConvolutionAction), in a plain build and an AVX2 build that
// answer the same bits. The sums keep the action's arithmetic exactly:
// colours weighted by alpha as u = (α + (α >> 7)) · v, each row adding
// (p · u) >> 8 per colour and u to the alpha weight, 32-bit sums, then the
// integer quotients. Rows that are opaque across the span add p · v and
// 256 · v, which is what the weighted form gives there; they go two at a
// time through the multiply-add of pairs (kit/PairSums.h), whose alpha lane
// takes 255 · v: addToAlpha gives the missing v per row back.
#include <cstdint>

#include "kit/PairSums.h"
#include "kit/SimdDispatch.h"

namespace separablerows {

// acc[4i + c] += (p[c] · u) >> 8 for the three colours, acc[4i + 3] += u,
// u = (α + (α >> 7)) · v, over `columns` RGBA pixels.
using AddRowFn = void (*)(int32_t* acc, const uint8_t* rgba, int columns, int32_t v);
// sums[j] = Σ_k h[k] · acc[j + 4k] for j < lanes.
using AcrossFn = void (*)(const int32_t* acc, const int* h, int taps, int32_t* sums, int lanes);
// The pixels from their sums: alpha is the alpha weight a = sums[4i + 3]
// over `weight` (0 for a weight below 1), coverage a >> 8, each colour
// sum over coverage (0 for a coverage below 1); quotients truncated,
// limited to 0 … 255.
using FinishFn = void (*)(const int32_t* sums, int32_t weight, uint8_t* out, int pixels);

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

// acc[4i + 3] += w for i < columns.
void addToAlpha(int32_t* acc, int columns, int32_t w);

}  // namespace separablerows
