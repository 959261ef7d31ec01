#pragma once
// Small fixtures for the mask and intensity-map tests: random weight grids
// and bitmaps whose alpha samples are known.
#include "platform/BitmapImageRep.h"
#include "platform/Color.h"
#include "support/Bitmaps.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace maskfixtures {

// weights[r][c], row 0 at the bottom.
using Grid = std::vector<std::vector<int>>;

// Random weights with plenty of 0 and 255 among them, so that every branch
// of the combining arithmetic is met.
inline Grid randomGrid(std::mt19937& rng, int width, int height) {
  Grid g(static_cast<size_t>(height), std::vector<int>(size_t(width)));
  for (auto& row : g)
    for (auto& v : row) {
      const int pick = int(rng() % 4);
      v = pick == 0 ? 0 : pick == 1 ? 255 : int(rng() % 256);
    }
  return g;
}

using BitmapLayout = testsupport::BitmapLayout;

// Writes sample `s` of pixel x in memory row `row` (counted from the top).
inline void setSample(BitmapImageRep& b, int x, int row, int s, unsigned value) {
  const int bps = b.bitsPerSample();
  int plane = 0;
  long long bit;
  if (b.isPlanar()) {
    plane = s;
    bit = (long long)x * bps;
  } else {
    bit = ((long long)x * b.samplesPerPixel() + s) * bps;
  }
  unsigned char* p = b.planes()[plane] + (long long)row * b.bytesPerRow();
  if (bps == 16) {
    p[bit / 8] = static_cast<unsigned char>(value >> 8);
    p[bit / 8 + 1] = static_cast<unsigned char>(value);
    return;
  }
  if (bps == 8) {
    p[bit / 8] = static_cast<unsigned char>(value);
    return;
  }
  const int shift = 8 - bps - int(bit % 8);
  const unsigned mask = ((1u << bps) - 1) << shift;
  p[bit / 8] = static_cast<unsigned char>((p[bit / 8] & ~mask) | ((value << shift) & mask));
}

// A zero-filled bitmap of the layout whose alpha at (x, memory row) is
// alpha[row][x] (8-bit values; for fewer bits the value must be exact in
// that depth). Colour samples stay 0, which is valid premultiplied data.
inline std::shared_ptr<BitmapImageRep> bitmapWithAlpha(const BitmapLayout& l, const Grid& alphaByMemoryRow) {
  const int height = int(alphaByMemoryRow.size());
  const int width = int(alphaByMemoryRow.front().size());
  std::shared_ptr<BitmapImageRep> b = testsupport::makeBitmap(l, width, height);
  if (!b) return nullptr;
  if (l.alpha) {
    const int maxValue = (1 << l.bps) - 1;
    for (int r = 0; r < height; ++r)
      for (int x = 0; x < width; ++x)
        setSample(*b, x, r, l.spp - 1, unsigned(alphaByMemoryRow[size_t(r)][size_t(x)] * maxValue / 255));
  }
  return b;
}

// Random alpha values exact in `bits` per sample (multiples of 255 / (2^bits - 1)).
inline Grid randomAlpha(std::mt19937& rng, int width, int height, int bits) {
  const int levels = (1 << std::min(bits, 8)) - 1;
  Grid g(static_cast<size_t>(height), std::vector<int>(size_t(width)));
  for (auto& row : g)
    for (auto& v : row) v = int(rng() % unsigned(levels + 1)) * 255 / levels;
  return g;
}

}  // namespace maskfixtures
