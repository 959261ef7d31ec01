#include "StochasticMatrices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "kit/HVRandom.h"

namespace halftone {

namespace {

constexpr int kSide = kStochasticSide;
constexpr int kCells = kSide * kSide;
constexpr int kPerValue = kCells / 256;
using Matrix = std::array<uint8_t, kCells>;

// The first values of row 0 that the stored matrices start with.
constexpr uint8_t kLeading[4][16] = {
    {231, 24, 140, 119, 31, 210, 48, 151, 20, 140, 37, 238, 26, 194, 112, 219},
    {235, 119, 67, 242, 113, 179, 100, 154, 76, 192, 55, 227, 27, 137, 35, 91},
    {74, 247, 103, 219, 148, 9, 215, 49, 245, 6, 196, 63, 205, 83, 227, 169},
    {45, 209, 1, 216, 40, 237, 15, 102, 248, 3, 208, 65, 13, 215, 35, 228},
};

// How far a ranked cell crowds the cells around it: a Gaussian over the
// torus, cut where it no longer tells voids apart.
constexpr int kReach = 8;
constexpr double kSpread = 2.0;

// Ranks 0 … 16383 given by filling voids: each next rank goes to the free
// cell where the crowding by the cells ranked so far is least, so the
// cells below every threshold lie evenly spread, like a void-and-cluster
// array; the value of a cell is its rank / 64. A faint seeded noise settles
// equal crowding, which makes the four matrices unrelated. The leading
// cells are held back for their given values and take the first ranks of
// those values, the others fill the voids around them.
Matrix make(int which) {
  std::array<double, (2 * kReach + 1) * (2 * kReach + 1)> kernel{};
  for (int dy = -kReach; dy <= kReach; ++dy)
    for (int dx = -kReach; dx <= kReach; ++dx)
      kernel[std::size_t((dy + kReach) * (2 * kReach + 1) + dx + kReach)] =
          std::exp(-(dx * dx + dy * dy) / (2 * kSpread * kSpread));

  std::vector<double> crowding(kCells);
  uint32_t state = 0;
  HVSetSeed(&state, 0x5eed0000u + uint32_t(which) * 0x9e3779b9u);
  for (double& c : crowding) c = (HVRandom(&state) & 0xffff) * 1e-12;
  std::vector<bool> taken(kCells, false);  // ranked, or held for a given value
  std::array<std::vector<int>, 256> given;
  for (int j = 0; j < 16; ++j) {
    given[kLeading[which][j]].push_back(j);
    taken[std::size_t(j)] = true;
  }

  // The least crowded free cell of each row, -1 when none is free.
  std::array<int, kSide> rowBest{};
  const auto findRowBest = [&](int r) {
    int best = -1;
    for (int i = r * kSide; i < (r + 1) * kSide; ++i)
      if (!taken[std::size_t(i)] && (best < 0 || crowding[std::size_t(i)] < crowding[std::size_t(best)])) best = i;
    rowBest[std::size_t(r)] = best;
  };
  for (int r = 0; r < kSide; ++r) findRowBest(r);

  Matrix m{};
  int rank = 0;
  const auto place = [&](int cell) {
    m[std::size_t(cell)] = uint8_t(rank++ / kPerValue);
    taken[std::size_t(cell)] = true;
    const int cx = cell % kSide, cy = cell / kSide;
    for (int dy = -kReach; dy <= kReach; ++dy) {
      const int y = (cy + dy + kSide) % kSide;
      const double* k = kernel.data() + (dy + kReach) * (2 * kReach + 1) + kReach;
      for (int dx = -kReach; dx <= kReach; ++dx) crowding[std::size_t(y * kSide + (cx + dx + kSide) % kSide)] += k[dx];
      // Crowding only grows: a row's best cell outside the window stays best.
      const int b = rowBest[std::size_t(y)];
      const int off = b < 0 ? kSide : std::abs(b % kSide - cx);
      if (b >= 0 && std::min(off, kSide - off) <= kReach) findRowBest(y);
    }
  };
  for (int v = 0; v < 256; ++v) {
    for (int cell : given[std::size_t(v)]) place(cell);
    while (rank < (v + 1) * kPerValue) {
      int best = -1;
      for (int b : rowBest)
        if (b >= 0 && (best < 0 || crowding[std::size_t(b)] < crowding[std::size_t(best)])) best = b;
      if (best < 0) break;  // cannot happen: the held cells leave room for every value
      place(best);
    }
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
