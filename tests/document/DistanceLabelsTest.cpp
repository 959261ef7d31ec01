#include "document/masks/BitmapMask.h"
#include "document/masks/IntensityMap.h"
#include "document/masks/Mask.h"
#include "document/masks/MaskGroup.h"
#include "document/masks/MutableIntensityMap.h"

#include "MaskFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

using maskfixtures::Grid;

namespace {

std::shared_ptr<BitmapMask> maskOf(const Grid& g, int x = 0, int y = 0) {
  const int h = int(g.size()), w = int(g.front().size());
  auto map = MutableIntensityMap::initWithSize(w, h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const unsigned char v = static_cast<unsigned char>(g[size_t(r)][size_t(c)]);
      map->compositeMax(&v, c, r, 1, 1);
    }
  auto m = std::make_shared<BitmapMask>(x, y, std::shared_ptr<IntensityMap>(map));
  m->setUpMask();
  return m;
}

Grid labelsOf(const Mask& m) {
  const int w = m.maxX() - m.minX() + 1, h = m.maxY() - m.minY() + 1;
  Grid out(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w)));
  for (int r = 0; r < h; ++r) m.getDistanceLabels(out[size_t(r)].data(), m.minX(), m.minY() + r, w);
  return out;
}

// The labels written out: 0 without coverage; otherwise the shortest sum of
// move weights from an uncovered pixel of the bounds, through covered
// pixels of the bounds, found by relaxing until nothing changes. With no
// uncovered pixel or no move, covered pixels count their ring from the
// border instead.
Grid expectedLabels(const Grid& coverage, int accuracy) {
  struct Move {
    int dx, dy, w;
  };
  std::vector<Move> moves;
  auto sym = [&](int a, int b, int w) {
    for (int sa : {-1, 1})
      for (int sb : {-1, 1}) {
        moves.push_back({sa * a, sb * b, w});
        if (a != b) moves.push_back({sb * b, sa * a, w});
      }
  };
  if (accuracy >= 0)
    for (Move m : {Move{0, -1, 17}, Move{0, 1, 17}, Move{-1, 0, 17}, Move{1, 0, 17}}) moves.push_back(m);
  if (accuracy >= 1) sym(1, 1, 24);
  if (accuracy >= 2) sym(1, 2, 38);
  if (accuracy >= 3) sym(1, 3, 54), sym(2, 3, 61);
  const int h = int(coverage.size()), w = int(coverage.front().size());
  Grid d(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w), 0));
  bool anyUncovered = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (coverage[size_t(y)][size_t(x)]) d[size_t(y)][size_t(x)] = INT_MAX;
      else anyUncovered = true;
    }
  if (!anyUncovered || moves.empty()) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (d[size_t(y)][size_t(x)]) d[size_t(y)][size_t(x)] = 17 * (1 + std::min({x, y, w - 1 - x, h - 1 - y}));
    return d;
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!coverage[size_t(y)][size_t(x)]) continue;
        for (const Move& m : moves) {
          const int qx = x + m.dx, qy = y + m.dy;
          if (qx < 0 || qy < 0 || qx >= w || qy >= h || d[size_t(qy)][size_t(qx)] == INT_MAX) continue;
          if (d[size_t(qy)][size_t(qx)] + m.w < d[size_t(y)][size_t(x)]) {
            d[size_t(y)][size_t(x)] = d[size_t(qy)][size_t(qx)] + m.w;
            changed = true;
          }
        }
      }
  }
  return d;
}

int maximum(const Grid& g) {
  int m = 0;
  for (const auto& row : g)
    for (int v : row) m = std::max(m, v);
  return m;
}

}  // namespace

// Random coverages (blobs, scattered holes, full and empty) at every
// accuracy against the written-out search.
TEST(DistanceLabels, MatchTheShortestPaths) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 120; ++trial) {
    const int w = 1 + int(rng() % 14), h = 1 + int(rng() % 14);
    Grid cov(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w)));
    const int style = trial % 4;
    const int cx = int(rng() % unsigned(w)), cy = int(rng() % unsigned(h)), rad = 1 + int(rng() % 7);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int& v = cov[size_t(y)][size_t(x)];
        switch (style) {
          case 0: v = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad ? 1 + int(rng() % 255) : 0; break;
          case 1: v = rng() % 9 == 0 ? 0 : 200; break;
          case 2: v = 255; break;
          default: v = rng() % 2 ? 0 : 90;
        }
      }
    for (int accuracy : {-1, 0, 1, 2, 3, 5}) {
      auto mask = maskOf(cov, int(rng() % 7) - 3, int(rng() % 7) - 3);
      mask->createDistanceLabelsWithAccuracy(accuracy);
      const Grid want = expectedLabels(cov, accuracy);
      ASSERT_EQ(labelsOf(*mask), want) << "trial " << trial << " accuracy " << accuracy;
      ASSERT_EQ(mask->distanceLabelMaximum(), maximum(want));
    }
  }
}

TEST(DistanceLabels, RectangleCountsRingsFromItsBorder) {
  Mask m(10, 20, 5, 3);
  m.setUpMask();
  m.createDistanceLabelsWithAccuracy(1);
  EXPECT_EQ(labelsOf(m), (Grid{{17, 17, 17, 17, 17}, {17, 34, 34, 34, 17}, {17, 17, 17, 17, 17}}));
  EXPECT_EQ(m.distanceLabelMaximum(), 34);
  EXPECT_EQ(m.distanceLabelMinimum(), 0);
  EXPECT_EQ(m.distanceLabelScale(), 17.0);
  // A second computation, at any accuracy, keeps the labels.
  m.createDistanceLabelsWithAccuracy(-1);
  EXPECT_EQ(labelsOf(m)[1][2], 34);
  // Rows outside the bounds and columns beside them read 0.
  std::vector<int> row(9, -1);
  m.getDistanceLabels(row.data(), 8, 21, 9);
  EXPECT_EQ(row, (std::vector<int>{0, 0, 17, 34, 34, 34, 17, 0, 0}));
  m.getDistanceLabels(row.data(), 8, 19, 9);
  EXPECT_EQ(row, std::vector<int>(9, 0));
  m.getDistanceLabels(row.data(), 8, 23, 9);
  EXPECT_EQ(row, std::vector<int>(9, 0));
}

TEST(DistanceLabels, MovesByAccuracy) {
  // Only a diagonal neighbour is uncovered: two straight steps or one diagonal.
  Grid g(3, std::vector<int>(3, 255));
  g[0][0] = 0;
  for (auto [accuracy, label] : {std::pair{0, 34}, std::pair{1, 24}}) {
    auto m = maskOf(g);
    m->createDistanceLabelsWithAccuracy(accuracy);
    EXPECT_EQ(labelsOf(*m)[1][1], label) << accuracy;
    EXPECT_EQ(labelsOf(*m)[0][1], 17);
  }
  // Three columns and two rows from the only uncovered pixel.
  Grid far(3, std::vector<int>(4, 255));
  far[0][0] = 0;
  auto m = maskOf(far);
  m->createDistanceLabelsWithAccuracy(3);
  EXPECT_EQ(labelsOf(*m)[2][3], 61);
}

TEST(DistanceLabels, NothingToLabel) {
  // A group without members has empty bounds: every label reads 0.
  MaskGroup empty;
  empty.createDistanceLabelsWithAccuracy(2);
  std::vector<int> row(5, -1);
  empty.getDistanceLabels(row.data(), -2, 0, 5);
  EXPECT_EQ(row, std::vector<int>(5, 0));
  EXPECT_EQ(empty.distanceLabelMaximum(), 0);
  // Without any coverage nothing is inside, whatever the accuracy.
  for (int accuracy : {-1, 0, 3}) {
    auto blank = maskOf(Grid(4, std::vector<int>(6, 0)));
    blank->createDistanceLabelsWithAccuracy(accuracy);
    EXPECT_EQ(labelsOf(*blank), Grid(4, std::vector<int>(6, 0)));
    EXPECT_EQ(blank->distanceLabelMaximum(), 0);
  }
  // Labels never asked for read 0.
  Mask fresh(0, 0, 3, 3);
  fresh.getDistanceLabels(row.data(), 0, 1, 3);
  EXPECT_EQ(row[1], 0);
}

// Without moves the ring labels go to covered pixels only: uncovered
// pixels stay 0.
TEST(DistanceLabels, NegativeAccuracyKeepsUncoveredAtZero) {
  Grid g(3, std::vector<int>(5, 255));
  g[1][2] = 0;
  auto m = maskOf(g);
  m->createDistanceLabelsWithAccuracy(-1);
  EXPECT_EQ(labelsOf(*m), (Grid{{17, 17, 17, 17, 17}, {17, 34, 0, 34, 17}, {17, 17, 17, 17, 17}}));
}
