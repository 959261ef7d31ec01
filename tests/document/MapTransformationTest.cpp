// Mirrors, quarter turns, shears and whole matrices on intensity maps,
// checked pixel by pixel against index arithmetic.
#include "document/masks/IntensityMap.h"
#include "document/masks/MutableIntensityMap.h"
#include "kit/HVMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

// Moves small intensity maps by mirrors, turns, shears and 2 x 2 matrices and compares the results
// with positions worked out here by index arithmetic. The patterned sources have no zero pixels,
// so a 0 in a result marks a place nothing was moved to. Whole-pixel moves must match exactly; for
// general matrices the tests settle for the total of the values and the position of the corners.
// Operations that change nothing are expected to return the very same map object.
unsigned char at(const IntensityMap& m, int x, int y) {
  unsigned char v = 0;
  m.getRow(&v, x, y, 1);
  return v;
}

// A map whose pixels are all different from their neighbours and non-zero.
std::shared_ptr<MutableIntensityMap> patterned(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  auto map = MutableIntensityMap::initWithSize(w, h);
  std::vector<unsigned char> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    // 1 + rng() % 255 lies between 1 and 255 and leaves out 0, which the shear test counts as
    // empty. A fixed seed makes the map the same in each run.
    for (int x = 0; x < w; ++x) row[size_t(x)] = static_cast<unsigned char>(1 + rng() % 255);
    map->compositeMax(row.data(), 0, y, w, 1);
  }
  return map;
}

// Empty margins add 0, so totals can be compared between maps of different sizes as a measure of
// the area covered.
long sum(const IntensityMap& m) {
  long s = 0;
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) s += at(m, x, y);
  return s;
}

}  // namespace

// op is the operation and to says where it must take pixel (x, y). With turn90 on a 5 x 3 map,
// pixel (4, 0) goes to (3 - 1 - 0, 4) = (2, 4) in a 3 x 5 result; turn270 on a 3 x 5 map takes (2,
// 4) back to (4, 0).
TEST(MapTransformation, MirrorAndTurnsMoveEveryPixel) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<IntensityMap>(const IntensityMap&)> op;
    bool swaps;
    std::function<void(int w, int h, int x, int y, int& nx, int& ny)> to;
  };
  const Case cases[] = {
      {"mirror", [](const IntensityMap& m) { return m.mirrorUpsideDown(); }, false,
       [](int, int h, int x, int y, int& nx, int& ny) { nx = x, ny = h - 1 - y; }},
      {"turn90", [](const IntensityMap& m) { return m.turn90(); }, true,
       [](int, int h, int x, int y, int& nx, int& ny) { nx = h - 1 - y, ny = x; }},
      {"turn180", [](const IntensityMap& m) { return m.turn180(); }, false,
       [](int w, int h, int x, int y, int& nx, int& ny) { nx = w - 1 - x, ny = h - 1 - y; }},
      {"turn270", [](const IntensityMap& m) { return m.turn270(); }, true,
       [](int w, int, int x, int y, int& nx, int& ny) { nx = y, ny = w - 1 - x; }},
  };
  const int sizes[][2] = {{1, 1}, {1, 5}, {6, 1}, {5, 3}, {9, 13}};
  for (const Case& c : cases)
    for (auto s : sizes) {
      const int w = s[0], h = s[1];
      auto map = patterned(w, h, unsigned(w * 31 + h));
      auto out = c.op(*map);
      ASSERT_TRUE(out);
      EXPECT_EQ(out->width(), c.swaps ? h : w) << c.name;
      EXPECT_EQ(out->height(), c.swaps ? w : h) << c.name;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int nx, ny;
          c.to(w, h, x, y, nx, ny);
          ASSERT_EQ(at(*out, nx, ny), at(*map, x, y)) << c.name << " " << w << "x" << h << " at " << x << "," << y;
        }
    }
}

TEST(MapTransformation, UnitShearsShiftLinesByWholePixels) {
  const int w = 5, h = 4;
  auto map = patterned(w, h, 5);
  struct Case {
    bool vertical;
    double shear;
  };
  for (Case c : {Case{true, 1}, Case{true, -1}, Case{true, 2}, Case{false, 1}, Case{false, -2}}) {
    auto out = c.vertical ? map->verticalShear(c.shear, 1) : map->horizontalShear(c.shear, 1);
    const int lines = c.vertical ? w : h, len = c.vertical ? h : w;
    // Neighbouring lines differ by the shear, so the result grows by its size for each line after
    // the first: a vertical shear of 2 over 5 columns adds 8 to the height of 4.
    const int spread = int(std::fabs(c.shear)) * (lines - 1);
    EXPECT_EQ(c.vertical ? out->height() : out->width(), len + spread);
    long nonzero = 0;
    for (int y = 0; y < out->height(); ++y)
      for (int x = 0; x < out->width(); ++x) nonzero += at(*out, x, y) != 0;
    // Whole-pixel shears must neither blend nor drop pixels: 20 go in and 20 come out.
    EXPECT_EQ(nonzero, w * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int line = c.vertical ? x : y;
        // A negative shear would push lines below index 0, so the count runs from the other end
        // and the last line stays put. With shear -2 over 4 rows the shifts are 6, 4, 2 and 0.
        const int shift = c.shear > 0 ? int(c.shear) * line : int(-c.shear) * (lines - 1 - line);
        const int nx = c.vertical ? x : x + shift, ny = c.vertical ? y + shift : y;
        ASSERT_EQ(at(*out, nx, ny), at(*map, x, y)) << c.vertical << " " << c.shear << " at " << x << "," << y;
      }
  }
  // On a map of 5 x 4 these values move nothing by more than about 0.002 pixels, and the source
  // object itself comes back. Callers may therefore hold the source and not a fresh copy.
  EXPECT_EQ(map->verticalShear(0.0002, 1.0003), map);  // close enough to unchanged
  EXPECT_EQ(map->horizontalShear(0, 1), map);
}

TEST(MapTransformation, UnimodularMatricesPlaceEveryPixel) {
  // Each matrix is S D: D, a mirror or quarter turn, moves pixel areas about
  // the origin corner; S, whole-pixel shears, then moves the lines of pixels
  // relative to those of pixel (0, 0). The offset is where the origin corner
  // lands in the result.
  struct Case {
    double d[4], s[4];
  };
  const Case cases[] = {
      {{1, 0, 0, 1}, {1, 0, 0, 1}},   {{0, -1, 1, 0}, {1, 0, 0, 1}},  {{-1, 0, 0, -1}, {1, 0, 0, 1}},
      {{0, 1, -1, 0}, {1, 0, 0, 1}},  {{1, 0, 0, -1}, {1, 0, 0, 1}},  {{-1, 0, 0, 1}, {1, 0, 0, 1}},
      {{0, 1, 1, 0}, {1, 0, 0, 1}},   {{0, -1, -1, 0}, {1, 0, 0, 1}}, {{1, 0, 0, 1}, {1, 0, 1, 1}},
      {{1, 0, 0, 1}, {1, 1, 0, 1}},   {{1, 0, 0, 1}, {1, 0, -1, 1}},  {{0, -1, 1, 0}, {1, 0, -1, 1}},
      {{-1, 0, 0, 1}, {1, 1, 0, 1}},  {{0, 1, -1, 0}, {1, 0, 1, 1}},  {{-1, 0, 0, -1}, {1, 1, 0, 1}},
  };
  for (auto [w, h] : {std::pair{6, 4}, std::pair{3, 7}, std::pair{1, 5}}) {
    auto map = patterned(w, h, unsigned(9 + w));
    for (const Case& c : cases) {
      const double* d = c.d;
      const double* s = c.s;
      // The product S D, row by row. The quarter turn {0, -1, 1, 0} with the shear {1, 0, -1, 1}
      // gives {0, -1, 1, 1}.
      const double m[4] = {s[0] * d[0] + s[1] * d[2], s[0] * d[1] + s[1] * d[3], s[2] * d[0] + s[3] * d[2],
                           s[2] * d[1] + s[3] * d[3]};
      SCOPED_TRACE(testing::Message() << w << "x" << h << " matrix " << m[0] << " " << m[1] << " " << m[2] << " "
                                      << m[3]);
      auto out = map->transformedMap(m[0], m[1], m[2], m[3]);
      ASSERT_TRUE(out);
      const QPointF off = map->transformationOffset(m[0], m[1], m[2], m[3]);
      EXPECT_GE(off.x(), 0);
      EXPECT_GE(off.y(), 0);
      // It takes floor and not a plain cast, because centres can land on negative coordinates: the
      // quarter turn takes (0.5, 0.5) to (-0.5, 0.5), which lies in pixel (-1, 0), while a cast
      // would give (0, 0).
      const int q0x = int(std::floor(0.5 * (d[0] + d[1]))), q0y = int(std::floor(0.5 * (d[2] + d[3])));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // The pixel holding the image of this pixel's centre under D.
          const int qx = int(std::floor(d[0] * (x + 0.5) + d[1] * (y + 0.5)));
          const int qy = int(std::floor(d[2] * (x + 0.5) + d[3] * (y + 0.5)));
          // Pixel (0, 0) sits beside the corner; the shears move the others from there.
          const int ax = qx - q0x, ay = qy - q0y;
          // For the plain quarter turn of 6 x 4 the offset is (4, 0). Pixel (0, 0) lands at x = 4
          // - 1 = 3, y = 0. Pixel (5, 3) has q = (-4, 5), hence a = (-3, 5), and lands at (0, 5).
          const int nx = int(off.x()) + q0x + int(s[0]) * ax + int(s[1]) * ay;
          const int ny = int(off.y()) + q0y + int(s[2]) * ax + int(s[3]) * ay;
          ASSERT_TRUE(nx >= 0 && nx < out->width() && ny >= 0 && ny < out->height()) << x << "," << y;
          ASSERT_EQ(at(*out, nx, ny), at(*map, x, y)) << x << "," << y;
        }
      // The loop accounts for the source pixels; the equal total shows that nothing else was added
      // around them.
      EXPECT_EQ(sum(*out), sum(*map));
    }
  }
  auto map = patterned(6, 4, 9);
  EXPECT_EQ(map->transformedMap(1, 0, 0, 1), map);
  EXPECT_EQ(map->transformationOffset(1, 0, 0, 1), QPointF(0, 0));
  // A quarter turn leaves the origin corner on the far side of the map's first column.
  EXPECT_EQ(map->transformationOffset(0, -1, 1, 0), QPointF(4, 0));
  EXPECT_EQ(map->transformationOffset(-1, 0, 0, -1), QPointF(6, 4));
  EXPECT_EQ(map->transformationOffset(0, 1, -1, 0), QPointF(0, 6));
  EXPECT_EQ(map->transformationOffset(1, 0, 0, -1), QPointF(0, 4));
}

// Column x of the result shows source column x / 2. The five source columns fill 0 to 8, the last
// of them once, and column 9 stays empty.
TEST(MapTransformation, ScaleTwoInXRepeatsColumns) {
  const int w = 5, h = 3;
  auto map = patterned(w, h, 2);
  auto out = map->transformedMap(2, 0, 0, 1);
  ASSERT_EQ(out->width(), 2 * w);
  ASSERT_EQ(out->height(), h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x <= 2 * w - 2; ++x) ASSERT_EQ(at(*out, x, y), at(*map, x / 2, y)) << x << "," << y;
    EXPECT_EQ(at(*out, 2 * w - 1, y), 0);
  }
}

TEST(MapTransformation, GeneralMatricesKeepTheAreaAndTheOrigin) {
  const int n = 24;
  auto map = MutableIntensityMap::initWithSize(n, n);
  std::vector<unsigned char> row(static_cast<size_t>(n), 255);
  for (int y = 0; y < n; ++y) map->compositeMax(row.data(), 0, y, n, 1);
  const double pi = 4 * std::atan(1.0);
  const double matrices[][4] = {
      {std::cos(0.5), -std::sin(0.5), std::sin(0.5), std::cos(0.5)},
      {1.5 * std::cos(2.0), -1.5 * std::sin(2.0), 1.5 * std::sin(2.0), 1.5 * std::cos(2.0)},
      {0.7, 0.2, -0.3, 1.2},
      {-0.8, 0.1, 0.4, 0.9},
      {std::cos(pi / 4), -std::sin(pi / 4), std::sin(pi / 4), std::cos(pi / 4)},
      {1, -3, 0.5, -1},  // a strong shear: the vertical scale would be negative
      {0.5, 0, 0, 0.5},
  };
  for (auto& m : matrices) {
    SCOPED_TRACE(testing::Message() << m[0] << " " << m[1] << " " << m[2] << " " << m[3]);
    auto out = map->transformedMap(m[0], m[1], m[2], m[3]);
    ASSERT_TRUE(out);
    // The total must come to this factor times the source's, within 15 percent: for the scale 0.5
    // it is 0.25, so 36720 of 146880, give or take 5508. The absolute value serves matrices that
    // mirror, such as the fourth with -0.76.
    const double det = std::fabs(m[0] * m[3] - m[1] * m[2]);
    EXPECT_NEAR(double(sum(*out)), det * double(sum(*map)), 0.15 * det * double(sum(*map)));
    // The map's corners land inside the result.
    const QPointF off = map->transformationOffset(m[0], m[1], m[2], m[3]);
    for (QPointF c : {QPointF(0, 0), QPointF(n - 1, 0), QPointF(0, n - 1), QPointF(n - 1, n - 1)}) {
      const double x = off.x() + m[0] * c.x() + m[1] * c.y(), y = off.y() + m[2] * c.x() + m[3] * c.y();
      EXPECT_GT(x, -1.5);
      EXPECT_GT(y, -1.5);
      EXPECT_LT(x, out->width() + 0.5);
      EXPECT_LT(y, out->height() + 0.5);
    }
  }
}

TEST(MapTransformation, DegenerateCases) {
  auto one = patterned(1, 1, 4);
  // A single output sample takes the source value instead of dividing by zero.
  auto tall = one->verticalShear(0, 3);
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->height(), 3);
  EXPECT_EQ(at(*tall, 0, 0), at(*one, 0, 0));
  // One column scaled by 0.25 would have no width left; a single pixel must remain.
  auto thin = patterned(1, 4, 6)->horizontalShear(0, 0.25);
  ASSERT_TRUE(thin);
  EXPECT_EQ(thin->width(), 1);
  // Matrices without area leave an empty map, at offset 0.
  for (auto m : {std::vector<double>{0, 0, 0, 1}, {1, 2, 2, 4}, {0, 0, 0, 0}, {NAN, 0, 0, 1}}) {
    // The first three determinants are 0, in the second case by 1 * 4 - 2 * 2. NaN compares
    // unequal to 0, so a plain test for a zero determinant would let the last matrix through.
    auto out = one->transformedMap(m[0], m[1], m[2], m[3]);
    ASSERT_TRUE(out);
    EXPECT_EQ(sum(*out), 0);
    EXPECT_EQ(one->transformationOffset(m[0], m[1], m[2], m[3]), QPointF(0, 0));
  }
  auto map = patterned(3, 2, 1);
  auto same = map->horizontalShear(0, 1);
  EXPECT_EQ(same, map);
}
