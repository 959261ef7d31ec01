/*
 * Turns the stored level count into three 256-entry tables and fills one threshold matrix per
 * channel, then replaces each channel byte by the level below or above it. preLaunchExecThread
 * prepares both through the virtual size and build hooks, so it has to run before pixels are
 * requested; postEndExecThread releases the matrices. In between, the row methods only read this
 * state.
 */
#include "RegularDitherAction.h"

#include <algorithm>
#include <cmath>

#include "HalftoneParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(RegularDitherAction, Action)

void add(int* matrix, int side, int value, int stride) {
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) matrix[r * stride + c] += value;
}

// Each quadrant is built at half the side and then raised by 0 to 3 units. With 8 bits the
// innermost 2 × 2 blocks are 0, 192 over 128, 64, and the outermost step adds 0 … 3, so a 16 × 16
// matrix holds each of 0 … 255 once.
void regular(int* matrix, int depth, int bits, int stride) {
  if (depth <= 0) {
    matrix[0] = 0;
    return;
  }
  // bits must be at least 2 * depth, or the shift count for unit turns negative.
  const int half = 1 << (depth - 1), unit = 1 << (bits - 2 * depth);
  int* quadrant[4] = {matrix, matrix + half, matrix + half * stride, matrix + half * stride + half};
  const int offset[4] = {0, 3 * unit, 2 * unit, unit};  // top-left, top-right, bottom-left, bottom-right
  for (int q = 0; q < 4; ++q) {
    // The recursion assigns its cells, so the offset can only be added afterwards.
    regular(quadrant[q], depth - 1, bits, stride);
    add(quadrant[q], half, offset[q], stride);
  }
}

void RegularDitherAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  wantsRow = true;
  const double stored = data ? data->doubleForKey(halftone::levelsKey) : 0.0;
  // Converting a NaN to int is undefined, hence the test before the clamp and cast.
  levels = std::isfinite(stored)
               ? int(std::clamp(stored, double(halftone::kFewestLevels), double(halftone::kMostLevels)))
               : halftone::kFewestLevels;
}

void RegularDitherAction::buildMatrix(int* m) { regular(m, 4, 8, 16); }

void RegularDitherAction::buildLevelTables() {
  const int L = levels - 1;
  for (int v = 0; v < 256; ++v) {
    // With 3 levels, v = 100 gives q = 0, low 0, high 127 and index 100 * 255 / 126 = 202:
    // thresholds 0 … 201 choose 127, the rest 0.
    const int q = L * v / 255;
    low[v] = q * 255 / L;
    high[v] = std::min((q + 1) * 255 / L, 255);  // above 255 only for v = 255, whose index is 0
    // From 129 levels on neighbouring levels can lie one apart; the value
    // is then one of the two and keeps it (256 is above every threshold).
    const int span = (q + 1) * 255 / L - low[v] - 1;
    index[v] = span > 0 ? (v - low[v]) * 255 / span : v > low[v] ? 256 : 0;
  }
}

void RegularDitherAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  halftoneWidths = {halftoneWidthR(), halftoneWidthG(), halftoneWidthB(), halftoneWidthK(), halftoneWidthA()};
  halftoneHeights = {halftoneHeightR(), halftoneHeightG(), halftoneHeightB(), halftoneHeightK(), halftoneHeightA()};
  // Calls through these pointers still dispatch virtually, so a subclass's own builders run.
  void (RegularDitherAction::*builders[kChannels])(int*) = {
      &RegularDitherAction::buildMatrixR, &RegularDitherAction::buildMatrixG, &RegularDitherAction::buildMatrixB,
      &RegularDitherAction::buildMatrixK, &RegularDitherAction::buildMatrixA};
  for (int c = 0; c < kChannels; ++c) {
    // A size of at least 1 keeps the remainders in ditherRow from dividing by zero.
    halftoneWidths[c] = std::max(halftoneWidths[c], 1);
    halftoneHeights[c] = std::max(halftoneHeights[c], 1);
    matrix[c].assign(size_t(halftoneWidths[c]) * size_t(halftoneHeights[c]), 0);
    (this->*builders[c])(matrix[c].data());
  }
  buildLevelTables();
}

void RegularDitherAction::postEndExecThread() {
  // clear() would keep the capacity; swapping with an empty vector gives the memory back.
  for (auto& m : matrix) std::vector<int>().swap(m);
  Action::postEndExecThread();
}

template <int P, class Pixel>
void RegularDitherAction::ditherRow(Pixel* pixels, int x, int y, int count) {
  // Channel byte c of a pixel uses the matrix of that channel: RGBA R G B A,
  // CMYKA C M Y K A.
  static constexpr Channel kOf[5] = {R, G, B, P == 4 ? A : K, A};
  uint8_t* bytes = reinterpret_cast<uint8_t*>(pixels);
  for (int c = 0; c < P; ++c) {
    const Channel ch = kOf[c];
    const int w = halftoneWidths[ch], h = halftoneHeights[ch];
    // The remainder of a negative number is negative in C++, so h is added and reduced again: y =
    // -3 with h = 16 reads row 13.
    const int* row = matrix[ch].data() + size_t(((y % h) + h) % h) * size_t(w);
    int column = ((x % w) + w) % w;
    uint8_t* p = bytes + c;
    for (int i = 0; i < count; ++i, p += P) {
      *p = uint8_t(dither(*p, row[column]));
      if (++column == w) column = 0;
    }
  }
}

void RegularDitherAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  ditherRow<4>(pixels, x, y, count);
}

void RegularDitherAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  ditherRow<5>(pixels, x, y, count);
}
