#pragma once
// The two passes of an interpolated RGBA run in 32-bit sums, with AVX2 when
// simdLevel() allows it (kit/SimdDispatch.h). Every function gives exactly the numbers of the general code in
// PixelInterpolation.cpp; used by it alone.
#include <cstdint>

#include "raster/PixelRow.h"

namespace interpolationfast {

// Whether these functions may be called.
bool available();

// For every column j < m: sums[4j … 4j + 3] += Σ_k weights[k] · A · (R, G, B, 1)
// of rows[k][j].
void accumulateColumns(const RGBAPixel* const* rows, const int32_t* weights, int n, int m, int32_t* sums);

// Each column's sums (R, G, B, W) become (R / W · (W >> 12), …, W >> 12), or
// zeros where W ≤ 0.
void normaliseColumns(int32_t* sums, int m);

// Output pixel i: T = Σ_{j < taps} weights[phase[i] · taps + j] · column
// first[i] + j; colours T / T_W and alpha T_W >> 12 when T_W > 0, else the
// sums themselves; each clamped to 0 … 255.
void filterRow(const int32_t* columns, const int32_t* weights, int taps, const int* first, const int* phase, int count,
               RGBAPixel* out);

}  // namespace interpolationfast
