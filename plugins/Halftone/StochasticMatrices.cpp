#include "StochasticMatrices.h"

#include <array>
#include <cstddef>
#include <utility>

#include "kit/HVRandom.h"

namespace halftone {

namespace {

constexpr int kCells = kStochasticSide * kStochasticSide;
using Matrix = std::array<uint8_t, kCells>;

// The first values of row 0 that the stored matrices start with.
constexpr uint8_t kLeading[4][16] = {
    {231, 24, 140, 119, 31, 210, 48, 151, 20, 140, 37, 238, 26, 194, 112, 219},
    {235, 119, 67, 242, 113, 179, 100, 154, 76, 192, 55, 227, 27, 137, 35, 91},
    {74, 247, 103, 219, 148, 9, 215, 49, 245, 6, 196, 63, 205, 83, 227, 169},
    {45, 209, 1, 216, 40, 237, 15, 102, 248, 3, 208, 65, 13, 215, 35, 228},
};

// Each value 64 times, shuffled by a seeded generator of its own; then the
// leading values are swapped into place, which keeps every count.
Matrix make(int which) {
  Matrix m;
  for (int i = 0; i < kCells; ++i) m[std::size_t(i)] = uint8_t(i / (kCells / 256));
  uint32_t state = 0;
  HVSetSeed(&state, 0x5eed0000u + uint32_t(which) * 0x9e3779b9u);
  for (int i = kCells - 1; i > 0; --i) std::swap(m[std::size_t(i)], m[std::size_t(HVRandom(&state) % (i + 1))]);
  for (int j = 0; j < 16; ++j) {
    int k = j;
    while (m[std::size_t(k)] != kLeading[which][j]) ++k;
    std::swap(m[std::size_t(j)], m[std::size_t(k)]);
  }
  return m;
}

}  // namespace

const uint8_t* stochasticMatrix(int which) {
  static const std::array<Matrix, 4> matrices = {make(0), make(1), make(2), make(3)};
  if (which < 1 || which > 4) which = 1;
  return matrices[std::size_t(which - 1)].data();
}

}  // namespace halftone
