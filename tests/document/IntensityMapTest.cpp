/*
 * Checks intensity maps by comparing them with plain integer grids worked out one pixel at a time.
 * A test typically stamps a grid into a map with mapFrom, runs the operation, reads the result
 * back with gridOf and compares it with a slow reference such as at, combine, convolveDirect or
 * expectedMap. Those two helpers go through compositeMax and getRow, so a break in either makes
 * tests fail far from its cause. The tests share no state, and the random ones seed their own
 * generator with a constant, so a failing trial repeats. The archive tests also build byte streams
 * by hand to reach field values a real map would not write.
 */
#include "document/masks/IntensityMap.h"
#include "document/masks/MutableIntensityMap.h"
#include "platform/ArchiveFormat.h"
#include "platform/Archiver.h"

#include "MaskFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <random>
#include <vector>

using maskfixtures::Grid;

namespace {

// A mutable map holding the grid.
std::shared_ptr<MutableIntensityMap> mapFrom(const Grid& g) {
  // The width comes from the first row, so the grid needs at least one row and all its rows must
  // have the same length.
  const int h = int(g.size()), w = int(g.front().size());
  auto map = MutableIntensityMap::initWithSize(w, h);
  std::vector<unsigned char> row(static_cast<size_t>(w));
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) row[size_t(c)] = static_cast<unsigned char>(g[size_t(r)][size_t(c)]);
    // A new map is all zero, so taking the maximum with a row stores that row unchanged. Grid row
    // r becomes map row r, without a flip.
    map->compositeMax(row.data(), 0, r, w, 1);
  }
  return map;
}

// Reads the pixels through getRow instead of the storage, so padding bytes at the end of a stored
// row never reach the comparison.
Grid gridOf(const IntensityMap& map) {
  Grid g(static_cast<size_t>(map.height()), std::vector<int>(size_t(map.width())));
  std::vector<unsigned char> row(static_cast<size_t>(map.width()));
  for (int r = 0; r < map.height(); ++r) {
    map.getRow(row.data(), 0, r, map.width());
    for (int c = 0; c < map.width(); ++c) g[size_t(r)][size_t(c)] = row[size_t(c)];
  }
  return g;
}

// The reference rule for reading: a pixel outside the grid is 0, on all four sides. The span,
// smoothing and zero-test checks all lean on it, so changing it changes what they demand of the
// map.
int at(const Grid& g, int x, int y) {
  if (y < 0 || y >= int(g.size()) || x < 0 || x >= int(g.front().size())) return 0;
  return g[size_t(y)][size_t(x)];
}

// Reference for mergeRow, with b the byte already in the buffer and w the map's pixel. For b = 10
// and w = 30, mode 0 gives 30, mode 1 gives 0 because the difference is held at zero, and mode 2
// gives 10. An unknown mode keeps b.
int combine(int b, int w, int mode) {
  switch (mode) {
    case 0: return std::max(b, w);
    case 1: return std::max(b - w, 0);
    case 2: return std::min(b, w);
    default: return b;
  }
}

}  // namespace

// Sizes without pixels give null. So does 2^20 × 2^12, which is 2^32 bytes and more than a 32-bit
// int can hold.
TEST(IntensityMap, SizeGeometryAndRefusals) {
  EXPECT_EQ(IntensityMap::initWithSize(0, 3), nullptr);
  EXPECT_EQ(IntensityMap::initWithSize(3, -1), nullptr);
  // Storage an int cannot count is refused rather than allocated.
  EXPECT_EQ(IntensityMap::initWithSize(1 << 20, 1 << 12), nullptr);
  auto m = IntensityMap::initWithSize(5, 3);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->width(), 5);
  EXPECT_EQ(m->height(), 3);
  // Rows are padded to a multiple of 4, so 5 pixels take 8 bytes. Three such rows make 24 bytes,
  // which means memorySize also counts 16 bytes that are not pixels.
  EXPECT_EQ(m->bytesPerRow(), 8);
  EXPECT_EQ(m->memorySize(), 40);
  // Both ends of the range are included: 0 to 4 covers the whole row of five pixels.
  EXPECT_TRUE(m->isZeroRow(0, 0, 4));
}

TEST(IntensityMap, GetRowPadsOutsideWithZeros) {
  auto m = mapFrom({{10, 20, 30, 40}});
  unsigned char buf[12];
  // The fill value differs from the pixels and from the zero padding, so a byte that getRow failed
  // to write, or wrote past the count, stands out.
  std::fill(buf, buf + 12, 0xEE);
  // Ten pixels from x = -3 cover x = -3 to 6: three zeros before the map, its four pixels, then
  // three zeros after it.
  m->getRow(buf, -3, 0, 10);
  const unsigned char want[10] = {0, 0, 0, 10, 20, 30, 40, 0, 0, 0};
  EXPECT_TRUE(std::equal(want, want + 10, buf));
  EXPECT_EQ(buf[10], 0xEE);  // exactly count bytes
}

// Rows, columns and merges of random spans, inside, across and outside the
// map, against the grid read pixel by pixel.
TEST(IntensityMap, SpansMatchPixelByPixel) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 40; ++trial) {
    // Odd trials use widths 1 to 9 and even trials 1 to 50, so spans often run over both ends of a
    // narrow map yet also lie wholly inside a wide one.
    const int w = 1 + int(rng() % (trial % 2 ? 9 : 50)), h = 1 + int(rng() % 6);
    const Grid g = maskfixtures::randomGrid(rng, w, h);
    auto map = mapFrom(g);
    for (int k = 0; k < 60; ++k) {
      // x runs from -5 to 10, y from -3 to 8 and n from 1 to 60. The 64-byte buffer therefore has
      // room for the guard byte at index n.
      const int x = int(rng() % 16) - 5, y = int(rng() % 12) - 3, n = 1 + int(rng() % 60);
      unsigned char buf[64];
      std::fill(buf, buf + 64, 0xEE);
      map->getRow(buf, x, y, n);
      for (int i = 0; i < n; ++i) ASSERT_EQ(buf[i], at(g, x + i, y)) << "row " << x << "," << y;
      EXPECT_EQ(buf[n], 0xEE);
      map->getCol(buf, x, y, n);
      for (int i = 0; i < n; ++i) ASSERT_EQ(buf[i], at(g, x, y + i)) << "col " << x << "," << y;
      EXPECT_EQ(buf[n], 0xEE);
      // Modes 3 and -1 stand for unknown modes, which must leave the buffer as it was.
      for (int mode : {0, 1, 2, 3, -1}) {
        unsigned char before[64];
        // The old bytes are kept in a second array because mergeRow overwrites its input, and the
        // expected value needs both operands.
        for (int i = 0; i < n; ++i) before[i] = buf[i] = static_cast<unsigned char>(rng());
        buf[n] = 0xEE;
        map->mergeRow(buf, x, y, n, mode);
        for (int i = 0; i < n; ++i) ASSERT_EQ(buf[i], combine(before[i], at(g, x + i, y), mode)) << "mode " << mode;
        EXPECT_EQ(buf[n], 0xEE);
      }
      // The range includes last and spans 1 to 8 pixels. It may lie partly or wholly outside the
      // map, where pixels count as zero, so a range entirely outside must answer true.
      const int first = int(rng() % 16) - 5, last = first + int(rng() % 8);
      bool zeroRow = true, zeroCol = true;
      for (int i = first; i <= last; ++i) {
        zeroRow = zeroRow && at(g, i, y) == 0;
        zeroCol = zeroCol && at(g, x, i) == 0;
      }
      EXPECT_EQ(map->isZeroRow(y, first, last), zeroRow);
      EXPECT_EQ(map->isZeroCol(x, first, last), zeroCol);
    }
  }
}

TEST(IntensityMap, SubMapIsAPlainCopyZeroOutside) {
  std::mt19937 rng(3);
  const Grid g = maskfixtures::randomGrid(rng, 7, 5);
  auto map = mapFrom(g);
  // The arguments are x, y, width and height, while the grid is indexed by row first. Column 2 of
  // row 1 is therefore g[1][2], the first pixel of the copy.
  auto sub = map->intensityMapAt(2, 1, 4, 3);
  ASSERT_NE(sub, nullptr);
  // typeid on the dereferenced pointer gives the dynamic class, so this fails if copying out of a
  // mutable map yields another mutable map.
  EXPECT_EQ(typeid(*sub), typeid(IntensityMap));
  EXPECT_EQ(gridOf(*sub), (Grid{{g[1][2], g[1][3], g[1][4], g[1][5]},
                                {g[2][2], g[2][3], g[2][4], g[2][5]},
                                {g[3][2], g[3][3], g[3][4], g[3][5]}}));
  // Reaching past the map reads zeros instead of foreign memory.
  auto edge = map->intensityMapAt(5, 4, 3, 2);
  ASSERT_NE(edge, nullptr);
  // The map is 7 × 5 and the request covers columns 5 to 7 and rows 4 to 5. Column 7 and row 5 do
  // not exist, which leaves just two real pixels.
  EXPECT_EQ(gridOf(*edge), (Grid{{g[4][5], g[4][6], 0}, {0, 0, 0}}));
  EXPECT_EQ(map->intensityMapAt(0, 0, 0, 1), nullptr);
}

// ---- smoothing -----------------------------------------------------------

namespace {

// The convolution written out: rows then columns, each output the window's
// weighted sum plus half the total, divided by the total, clamped.
Grid convolveDirect(const Grid& g, const std::vector<int>& w) {
  // The weights must have a positive total, since clampDiv divides by it. The random kernels in
  // the tests are adjusted to guarantee this.
  const int L = int(w.size()), h = int(g.size()), wd = int(g.front().size());
  long long total = 0;
  for (int v : w) total += v;
  // Adding half the total first rounds to the nearest value. With three weights of 1 and a sum of
  // 200, (200 + 1) / 3 gives 67, where plain division would give 66.
  auto clampDiv = [&](long long s) {
    const long long q = (s + total / 2) / total;
    return int(q < 1 ? 0 : q > 255 ? 255 : q);
  };
  // The row results are rounded and clamped before the columns are summed. Summing the whole
  // square at once would round only once and could differ by one from what the map must return.
  Grid rows = g;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < wd; ++x) {
      long long s = 0;
      // The window starts L / 2 pixels before x. A length of 3 covers x - 1 to x + 1, while a
      // length of 2 covers x - 1 and x, so an even kernel is off centre.
      for (int k = 0; k < L; ++k) s += (long long)w[size_t(k)] * at(g, x - L / 2 + k, y);
      rows[size_t(y)][size_t(x)] = clampDiv(s);
    }
  Grid out = rows;
  for (int x = 0; x < wd; ++x)
    for (int y = 0; y < h; ++y) {
      long long s = 0;
      // Reads the finished row pass, never the output being filled, so pixels already smoothed in
      // this column do not feed into later ones.
      for (int k = 0; k < L; ++k) s += (long long)w[size_t(k)] * at(rows, x, y - L / 2 + k);
      out[size_t(y)][size_t(x)] = clampDiv(s);
    }
  return out;
}

// Samples a bell curve from -1.7 to 1.7 over the window and scales it to 1024. Size 3 gives c = 1
// and the weights 56, 1024, 56. Size 1 would make c zero and divide by it, so callers must pass at
// least 2.
std::vector<int> gaussWeights(int size) {
  const double c = (size - 1) / 2.0;
  std::vector<int> w;
  for (int i = 0; i < size; ++i) {
    const double t = (i - c) * 1.7 / c;
    w.push_back(int(std::floor(1024 * std::exp(-t * t))));
  }
  return w;
}

}  // namespace

TEST(MutableIntensityMap, BoxSmoothingOfOnePixel) {
  Grid g(7, std::vector<int>(7, 0));
  g[3][3] = 255;
  auto map = mapFrom(g);
  map->boxSmoothWithSize(3);
  Grid want(7, std::vector<int>(7, 0));
  // The row pass turns 255 into (255 + 1) / 3 = 85 over three columns, and the column pass turns
  // 85 into (85 + 1) / 3 = 28 over three rows.
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 4; ++x) want[size_t(y)][size_t(x)] = 28;
  EXPECT_EQ(gridOf(*map), want);
}

TEST(MutableIntensityMap, EvenBoxShiftsTowardsTopRight) {
  auto map = mapFrom({{0, 0, 0}, {0, 200, 0}, {0, 0, 0}});
  // Rows first, 200 becomes (200 + 1) / 2 = 100 in two columns; then columns give (100 + 1) / 2 =
  // 50 in two rows.
  map->boxSmoothWithSize(2);
  // Output x averages columns x - 1 and x; output y rows y - 1 and y.
  EXPECT_EQ(gridOf(*map), (Grid{{0, 0, 0}, {0, 50, 50}, {0, 50, 50}}));
}

// Every kernel against the written-out convolution: box and Gaussian of odd
// and even sizes, random weights, flat areas where the run shortcut acts.
TEST(MutableIntensityMap, ConvolutionMatchesDirectSum) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 60; ++trial) {
    const int w = 1 + int(rng() % 12), h = 1 + int(rng() % 12);
    Grid g = maskfixtures::randomGrid(rng, w, h);
    // This is the same condition that picks the box kernel below, so the flat regions are always
    // smoothed with equal weights, and the steps between 255, 0 and 90 test where a run starts and
    // ends.
    if (trial % 3 == 0)  // large flat regions
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g[size_t(y)][size_t(x)] = (x < w / 2) ? 255 : (y < h / 2 ? 0 : 90);
    // Lengths 1 to 9 are chosen without regard to the map's size, so some windows are wider than
    // the whole map and take in zeros on both sides.
    const int L = 1 + int(rng() % 9);
    std::vector<int> kernel;
    switch (trial % 3) {
      case 0: kernel.assign(size_t(L), 1); break;
      // gaussWeights cannot handle length 1, so a single weight of 1 replaces it; that kernel
      // leaves the map unchanged.
      case 1: kernel = L > 1 ? gaussWeights(L) : std::vector<int>{1}; break;
      default:
        for (int i = 0; i < L; ++i) kernel.push_back(int(rng() % 40));
        // All the random weights may be 0, and such a kernel is refused instead of applied. Adding
        // 1 to one of them keeps the reference from dividing by zero.
        kernel[rng() % size_t(L)] += 1;  // a positive total
    }
    auto map = mapFrom(g);
    map->applyConvolutionKernel(kernel.data(), L);
    ASSERT_EQ(gridOf(*map), convolveDirect(g, kernel)) << "trial " << trial << " length " << L;
  }
}

TEST(MutableIntensityMap, GaussAndBoxUseTheirKernels) {
  std::mt19937 rng(5);
  const Grid g = maskfixtures::randomGrid(rng, 9, 8);
  // Odd and even sizes are both needed, because only the even ones show on which side the extra
  // pixel of the window lies.
  for (int size : {2, 3, 6, 7}) {
    auto gauss = mapFrom(g);
    gauss->gaussSmoothWithSize(size);
    EXPECT_EQ(gridOf(*gauss), convolveDirect(g, gaussWeights(size))) << size;
    auto box = mapFrom(g);
    box->boxSmoothWithSize(size);
    EXPECT_EQ(gridOf(*box), convolveDirect(g, std::vector<int>(size_t(size), 1))) << size;
  }
  // A window of one pixel or less has nothing to average, so both calls must leave the map exactly
  // as it was.
  for (int size : {1, 0, -4}) {
    auto m = mapFrom(g);
    m->boxSmoothWithSize(size);
    m->gaussSmoothWithSize(size);
    EXPECT_EQ(gridOf(*m), g);
  }
}

TEST(MutableIntensityMap, ConstantMapFallsOffOnlyAtItsBorder) {
  auto map = MutableIntensityMap::initWithSize(20, 20);
  // The block is packed without row padding: 400 bytes for 20 × 20 pixels.
  std::vector<unsigned char> full(400, 255);
  map->compositeMax(full.data(), 0, 0, 20, 20);
  map->boxSmoothWithSize(5);
  const Grid out = gridOf(*map);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // A window of 5 reaches two pixels each way, so it stays inside the map for positions 2 to
      // 17. At x = 1 one of its five columns is outside, and the row pass gives (4 × 255 + 2) / 5
      // = 204.
      const bool inner = x >= 2 && x <= 17 && y >= 2 && y <= 17;
      if (inner) EXPECT_EQ(out[size_t(y)][size_t(x)], 255) << x << "," << y;
      else EXPECT_LT(out[size_t(y)][size_t(x)], 255) << x << "," << y;
    }
}

TEST(MutableIntensityMap, OversizedAndUnusableKernels) {
  std::mt19937 rng(9);
  const Grid g = maskfixtures::randomGrid(rng, 6, 5);
  // Sizes past the kernel tables are clamped to the longest kernel.
  auto big = mapFrom(g), capped = mapFrom(g);
  // An exact result for 5000 is not checked, just that it equals the result for the longest
  // length. Maps this small lie far inside such a window.
  big->boxSmoothWithSize(5000);
  capped->boxSmoothWithSize(MutableIntensityMap::kMaxKernelLength);
  EXPECT_EQ(gridOf(*big), gridOf(*capped));
  auto bigGauss = mapFrom(g), cappedGauss = mapFrom(g);
  bigGauss->gaussSmoothWithSize(1 << 20);
  cappedGauss->gaussSmoothWithSize(MutableIntensityMap::kMaxKernelLength);
  EXPECT_EQ(gridOf(*bigGauss), gridOf(*cappedGauss));
  // Kernels that cannot be applied leave the map as it is.
  std::vector<int> zeros(3, 0), negative{1, -3, 1}, longKernel(1024, 1);
  auto m = mapFrom(g);
  // Here the weights add up to 0, in the next call to -1; neither total can serve as a divisor.
  // The 1024 weights after that are too many, and unlike an oversized smoothing size they are
  // refused, not cut short. The last call passes no weights at all.
  m->applyConvolutionKernel(zeros.data(), 3);
  m->applyConvolutionKernel(negative.data(), 3);
  m->applyConvolutionKernel(longKernel.data(), 1024);
  m->applyConvolutionKernel(zeros.data(), 0);
  EXPECT_EQ(gridOf(*m), g);
}

// A single-pixel-wide or -high map smooths like any other (outside is 0).
TEST(MutableIntensityMap, ThinMapsSmooth) {
  // In these maps at least one direction has a single pixel, so the window there holds one real
  // pixel and two zeros. For the lone 200 that gives 67 after the rows and 22 after the columns.
  for (const Grid& g : {Grid{{255}, {255}, {255}, {255}}, Grid{{255, 0, 255, 255, 255}}, Grid{{200}}}) {
    auto m = mapFrom(g);
    m->boxSmoothWithSize(3);
    EXPECT_EQ(gridOf(*m), convolveDirect(g, {1, 1, 1}));
  }
}

// ---- stamping -------------------------------------------------------------

TEST(MutableIntensityMap, StampClipsToTheMap) {
  auto map = MutableIntensityMap::initWithSize(4, 4);
  const unsigned char block[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 4 × 3
  // The first two columns and the first row fall outside, so the source must be advanced as well
  // as the target. Row 1 of the block puts 7 and 8 into map row 0, and row 2 puts 11 and 12 into
  // row 1.
  map->compositeMax(block, -2, -1, 4, 3);
  EXPECT_EQ(gridOf(*map), (Grid{{7, 8, 0, 0}, {11, 12, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
  map->compositeMax(block, 3, 3, 4, 3);  // only its first byte lands, at (3, 3)
  map->compositeMax(block, 4, 0, 4, 3);  // entirely outside
  // The block covers rows -3 to -1, so it ends just below row 0. Together with x = 4 above, it
  // checks both limits at the exact position where nothing overlaps any more.
  map->compositeMax(block, 0, -3, 4, 3);
  EXPECT_EQ(gridOf(*map), (Grid{{7, 8, 0, 0}, {11, 12, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}));
}

TEST(MutableIntensityMap, StampByMaximumMatchesPixelByPixel) {
  std::mt19937 rng(21);
  for (int trial = 0; trial < 30; ++trial) {
    const int w = 1 + int(rng() % 8), h = 1 + int(rng() % 8);
    Grid g = maskfixtures::randomGrid(rng, w, h);
    auto map = mapFrom(g);
    const int bw = 1 + int(rng() % 6), bh = 1 + int(rng() % 6);
    // Positions run from -6 to 7, with blocks up to 6 and maps up to 8 pixels a side. Stamps can
    // thus land inside, cross an edge or miss the map completely.
    const int x = int(rng() % 14) - 6, y = int(rng() % 14) - 6;
    const Grid block = maskfixtures::randomGrid(rng, bw, bh);
    std::vector<unsigned char> bytes;
    // Flattened row by row with no gaps, since compositeMax takes the block's width as the
    // distance between its rows, even when that is not a multiple of 4.
    for (const auto& row : block)
      for (int v : row) bytes.push_back(static_cast<unsigned char>(v));
    map->compositeMax(bytes.data(), x, y, bw, bh);
    for (int j = 0; j < bh; ++j)
      for (int i = 0; i < bw; ++i)
        if (x + i >= 0 && x + i < w && y + j >= 0 && y + j < h)
          g[size_t(y + j)][size_t(x + i)] = std::max(g[size_t(y + j)][size_t(x + i)], block[size_t(j)][size_t(i)]);
    ASSERT_EQ(gridOf(*map), g) << "trial " << trial;
  }
}

TEST(MutableIntensityMap, AirbrushRaisesTowardsTheBlockOnly) {
  std::mt19937 rng(4);
  const int w = 16, h = 16;
  const Grid start = maskfixtures::randomGrid(rng, w, h);
  const Grid block = maskfixtures::randomGrid(rng, w, h);
  std::vector<unsigned char> bytes, zeros(size_t(w * h), 0);
  for (const auto& row : block)
    for (int v : row) bytes.push_back(static_cast<unsigned char>(v));
  // A density of zero or less must stamp nothing, whatever the block holds.
  for (double density : {0.0, -2.0}) {
    auto m = mapFrom(start);
    m->compositeMax(bytes.data(), 0, 0, w, h, density);
    EXPECT_EQ(gridOf(*m), start) << density;
  }
  auto m = mapFrom(start);
  // With a positive density a block of zeros still changes nothing, as no pixel of it is above the
  // map.
  m->compositeMax(zeros.data(), 0, 0, w, h, 1.0);
  EXPECT_EQ(gridOf(*m), start);
  // The density of 7.0 is held to the same limits as the others, so a large value may neither
  // overshoot the block nor exceed the gain of a single stamp.
  for (double density : {0.5, 1.0, 7.0}) {
    auto map = mapFrom(start);
    bool raised = false;
    // Stamping repeatedly brings the pixels closer to the block's values, where an overshoot would
    // first show.
    for (int pass = 0; pass < 4; ++pass) {
      const Grid before = gridOf(*map);
      map->compositeMax(bytes.data(), 0, 0, w, h, density);
      const Grid after = gridOf(*map);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int b = before[size_t(y)][size_t(x)], a = after[size_t(y)][size_t(x)];
          const int s = block[size_t(y)][size_t(x)];
          if (s <= b) {
            ASSERT_EQ(a, b);  // never lowered, never touched
          } else {
            ASSERT_GE(a, b);
            ASSERT_LE(a, s);
            // For s = 200 one stamp may add 101 at most, so a pixel starting at 0 needs several
            // passes to come near 200.
            ASSERT_LE(a - b, s / 2 + 1);  // one stamp gives at most about half of s
            raised = raised || a > b;
          }
        }
    }
    // The limits above also hold for a stamp that does nothing, so at least one pixel must have
    // risen.
    EXPECT_TRUE(raised) << density;
  }
}

// ---- conversion from a bitmap ----------------------------------------------

namespace {

// The map a bitmap's alpha must give, written out: map row r is memory row
// H - 1 - r; antialiased, the 2 × 2 average (the 2-bit planar form rounds
// its upper pair up by 3/4).
Grid expectedMap(const maskfixtures::BitmapLayout& l, const Grid& alpha, bool aa) {
  const int pw = int(alpha.front().size()), ph = int(alpha.size());
  // Averaging halves both sizes and rounds down: 7 × 5 pixels become 3 × 2.
  const int w = aa ? pw / 2 : pw, h = aa ? ph / 2 : ph;
  // A bitmap without alpha counts as opaque, so the grid starts at 255 and is returned as it is.
  Grid out(static_cast<size_t>(h), std::vector<int>(size_t(w), 255));
  if (!l.alpha) return out;
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      if (!aa) {
        out[size_t(r)][size_t(x)] = alpha[size_t(h - 1 - r)][size_t(x)];
        continue;
      }
      // Picks the two memory rows behind map row r. With five rows and h = 2, map row 0 reads rows
      // 2 and 3 and map row 1 reads rows 0 and 1, so row 4, the bottom one, is left out.
      const auto& up = alpha[size_t(2 * (h - 1 - r))];
      const auto& lo = alpha[size_t(2 * (h - 1 - r) + 1)];
      const int a = up[size_t(2 * x)], b = up[size_t(2 * x + 1)], c = lo[size_t(2 * x)], d = lo[size_t(2 * x + 1)];
      // The planar 2-bit form shifts the two pairs separately. Four values of 255 give (510 + 3)
      // >> 2 = 128 and 510 >> 2 = 127, together 255; without the 3 an opaque block would reach
      // just 254. The other layouts shift the full sum once, which loses less.
      out[size_t(r)][size_t(x)] = (l.planar && l.bps == 2) ? ((a + b + 3) >> 2) + ((c + d) >> 2)
                                                                       : (a + b + c + d) >> 2;
    }
  return out;
}

}  // namespace

TEST(IntensityMap, FromBitmapAlphaInEveryLayout) {
  // The list pairs colour space, bits, alpha and planar or meshed storage so that the separate
  // conversion routes are all entered. A new shortcut in the conversion needs a layout here that
  // reaches it.
  const std::vector<maskfixtures::BitmapLayout> layouts = {
      testsupport::layoutOf(NSCalibratedWhiteColorSpace, 2, true, true),   // the 2-bit alpha plane, by table
      testsupport::layoutOf(NSCalibratedRGBColorSpace, 2, true, true),
      testsupport::layoutOf(NSCalibratedRGBColorSpace, 8, true, false),    // meshed RGBA, fourth byte
      testsupport::layoutOf(NSCalibratedRGBColorSpace, 8, true, true),     // the rest through the row functions
      testsupport::layoutOf(NSCalibratedWhiteColorSpace, 8, true, false),
      testsupport::layoutOf(NSDeviceWhiteColorSpace, 2, true, false),
      testsupport::layoutOf(NSDeviceRGBColorSpace, 4, true, false),
      testsupport::layoutOf(NSCalibratedRGBColorSpace, 16, true, false),
      testsupport::layoutOf(NSDeviceCMYKColorSpace, 8, true, false),
      testsupport::layoutOf(NSDeviceCMYKColorSpace, 8, true, true),
      testsupport::layoutOf(NSCalibratedRGBColorSpace, 8, false, false),   // no alpha: 255 everywhere
      testsupport::layoutOf(NSCalibratedWhiteColorSpace, 1, false, false),
  };
  std::mt19937 rng(13);
  for (const auto& l : layouts) {
    // Odd sizes lose a column and the bottom row when averaged; 1100 pixels
    // cross the pieces of the row functions.
    for (auto [w, h] : {std::pair{7, 5}, std::pair{1, 1}, std::pair{1100, 3}}) {
      // The alpha is generated for the layout's bit depth, so that the comparison can be exact.
      const Grid alpha = maskfixtures::randomAlpha(rng, w, h, l.bps);
      auto bitmap = maskfixtures::bitmapWithAlpha(l, alpha);
      ASSERT_NE(bitmap, nullptr) << l.space << " " << l.bps;
      for (bool aa : {false, true}) {
        SCOPED_TRACE(l.space + " bits " + std::to_string(l.bps) + " spp " +
                     std::to_string(l.spp) + (l.planar ? " planar" : " meshed") + " " +
                     std::to_string(w) + "x" + std::to_string(h) + (aa ? " aa" : ""));
        auto map = IntensityMap::initWithBitmap(*bitmap, aa);
        // A single pixel halves to a size of zero, and a map without pixels is refused, as with
        // initWithSize.
        if (aa && (w < 2 || h < 2)) {
          EXPECT_EQ(map, nullptr);
          continue;
        }
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(gridOf(*map), expectedMap(l, alpha, aa));
        // The mutable class has to build the same pixels from the same bitmap, so it is compared
        // with the map already checked.
        auto mutableMap = MutableIntensityMap::initWithBitmap(*bitmap, aa);
        ASSERT_NE(mutableMap, nullptr);
        EXPECT_EQ(gridOf(*mutableMap), gridOf(*map));
      }
    }
  }
}

TEST(IntensityMap, OpaqueTwoBitPlaneAveragesToFull) {
  const maskfixtures::BitmapLayout l = testsupport::layoutOf(NSCalibratedWhiteColorSpace, 2, true, true);
  // Full alpha throughout is the case where separate rounding of the pairs could fall to 254, so
  // it is tested on its own and not left to random values.
  auto bitmap = maskfixtures::bitmapWithAlpha(l, Grid(6, std::vector<int>(10, 255)));
  auto map = IntensityMap::initWithBitmap(*bitmap, true);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(gridOf(*map), Grid(3, std::vector<int>(5, 255)));
  // An empty bitmap gives null here, without a crash and without an empty map.
  EXPECT_EQ(IntensityMap::initWithBitmap(BitmapImageRep()), nullptr);
}

// ---- archiving --------------------------------------------------------------

TEST(IntensityMap, ArchiveRoundTripKeepsClassAndPadding) {
  std::mt19937 rng(17);
  const Grid g = maskfixtures::randomGrid(rng, 5, 3);
  // The source map is a temporary that is gone after this statement, which works because the part
  // taken from it has storage of its own. It also yields the plain class for the loop below.
  std::shared_ptr<IntensityMap> plain = mapFrom(g)->intensityMapAt(0, 0, 5, 3);
  std::shared_ptr<IntensityMap> mutableMap = mapFrom(g);
  for (const auto& original : {plain, mutableMap}) {
    const auto data = Archiver::archivedDataWithRootObject(original);
    ASSERT_FALSE(data.empty());
    auto back = Unarchiver::unarchiveObjectWithData<IntensityMap>(data);
    ASSERT_NE(back, nullptr);
    // Both maps are archived through a base class pointer, so the stream itself must record which
    // class to create again.
    EXPECT_EQ(typeid(*back), typeid(*original));
    EXPECT_EQ(back->bytesPerRow(), 8);
    EXPECT_EQ(gridOf(*back), g);
    // Same bytes again, padding included.
    EXPECT_EQ(Archiver::archivedDataWithRootObject(back), data);
  }
  // Asking for the mutable class must not turn an archived plain map into one; the mismatch gives
  // null.
  EXPECT_EQ(Unarchiver::unarchiveObjectWithData<MutableIntensityMap>(Archiver::archivedDataWithRootObject(plain)),
            nullptr);
}

namespace {

// A hand-built stream holding one map object with the given fields, in the
// archive's documented layout.
std::vector<uint8_t> mapStream(int32_t w, int32_t h, int32_t bpr, size_t length, size_t present) {
  // length is the byte count the stream claims and present the count it really holds. Keeping them
  // apart lets a test promise more data than follows.
  std::vector<uint8_t> b(std::begin(archiveformat::kMagic), std::end(archiveformat::kMagic));
  auto le32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  // Writes seven bits at a time, lowest first, and sets the top bit on all bytes but the last. 300
  // becomes 0xAC, 0x02.
  auto varint = [&](uint64_t v) {
    for (; v >= 0x80; v >>= 7) b.push_back(static_cast<uint8_t>(v | 0x80));
    b.push_back(static_cast<uint8_t>(v));
  };
  le32(archiveformat::kFormatVersion);
  varint(1);
  const std::string name = "IntensityMap";
  varint(name.size());
  b.insert(b.end(), name.begin(), name.end());
  le32(1);
  b.push_back(archiveformat::kNewObject);
  varint(0);
  // The order is part of the format: width, height, then bytes per row, each with its own type
  // tag.
  for (int32_t v : {w, h, bpr}) {
    b.push_back(archiveformat::kInt32);
    le32(static_cast<uint32_t>(v));
  }
  b.push_back(archiveformat::kData);
  varint(length);
  // Padding bytes get the same value 9 as pixels, so a correct reader must return 9 for the pixels
  // whatever the row length.
  b.insert(b.end(), present, 9);
  b.push_back(archiveformat::kEndObject);
  return b;
}

}  // namespace

TEST(IntensityMap, DamagedArchivesAnswerNil) {
  auto map = mapFrom({{1, 2, 3}, {4, 5, 6}});
  const auto data = Archiver::archivedDataWithRootObject(map);
  // Stops one byte before the full size, so all the proper prefixes are tried and even a missing
  // last byte must give null.
  for (size_t n = 0; n < data.size(); ++n) {
    std::vector<uint8_t> cut(data.begin(), data.begin() + long(n));
    EXPECT_EQ(Unarchiver::unarchiveObjectWithData<IntensityMap>(cut), nullptr) << n;
  }
  // The hand-built form is read when its fields agree.
  auto good = Unarchiver::unarchiveObjectWithData<IntensityMap>(mapStream(3, 2, 4, 8, 8));
  ASSERT_NE(good, nullptr);
  // Three pixels pad to 4 bytes and two rows make 8, which matches the length given. This success
  // shows that the failures below come from the changed fields and not from the hand-built form.
  EXPECT_EQ(gridOf(*good), Grid(2, std::vector<int>(3, 9)));
  struct Case {
    const char* what;
    int32_t w, h, bpr;
    size_t bytes;
  };
  // The negative sizes multiply to 8, exactly the data length, so comparing the product is not
  // enough and the signs must be checked too. In the huge case the product of rows and bytes is
  // 2^60, far beyond 32 bits.
  for (const Case& c : {Case{"short data", 3, 2, 4, 7}, Case{"long data", 3, 2, 4, 9},
                        Case{"row not padded to 4", 3, 2, 3, 6}, Case{"row padded too far", 3, 2, 8, 16},
                        Case{"no width", 0, 2, 4, 0}, Case{"negative size", -4, -2, 4, 8},
                        Case{"huge size, little data", 1 << 30, 1 << 30, 1 << 30, 8}}) {
    // Claimed and present lengths are equal here, so the stream itself is well formed and the
    // map's own checks must do the refusing.
    EXPECT_EQ(Unarchiver::unarchiveObjectWithData<IntensityMap>(mapStream(c.w, c.h, c.bpr, c.bytes, c.bytes)),
              nullptr)
        << c.what;
  }
  // A data length beyond the stream is refused before anything is read.
  EXPECT_EQ(Unarchiver::unarchiveObjectWithData<IntensityMap>(mapStream(3, 2, 4, 1u << 31, 8)), nullptr);
}
