#pragma once
// The four 128 × 128 dispersed threshold matrices of stochastic dithering,
// row by row: every value 0 … 255 exactly 64 times, the cells below any
// threshold spread evenly without a regular pattern (equal and close
// values lie far apart), the four unrelated. Made once, read-only
// afterwards.
#include <cstdint>

namespace halftone {

constexpr int kStochasticSide = 128;
// Matrix 1 … 4.
const uint8_t* stochasticMatrix(int which);

}  // namespace halftone
