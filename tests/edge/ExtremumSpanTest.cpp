// The order-statistic filters, loaded from the built module: Extremum
// against the darkest-or-brightest choice made here per pixel from the
// window's keys and opacity-weighted mean, Span against the per-channel
// range over its disc; window sizes and discs from lengths.
#include "Edge/EdgeParameters.h"
#include "support/FilterRows.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace filtertest;

// Runs both filters over noise images and compares their output byte by byte with values worked
// out here the slow way. A test builds the filter's data from length strings, rawRows runs the
// filter, and the expected pixel comes from the same image through sample with the same edge mode,
// so both sides read alike beyond the borders. The fixture loads the module before each test, and
// a failed load stops that test before its body runs.
class OrderFilters : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::loadBuiltModule("Edge")); }
};

std::shared_ptr<ActionData> extremumData(const std::string& w, const std::string& h) {
  auto data = dataFor("Extremum");
  data->setObject(PlistValue(w), edge::widthKey);
  data->setObject(PlistValue(h), edge::heightKey);
  return data;
}

std::shared_ptr<ActionData> spanData(const std::string& size) {
  auto data = dataFor("Span");
  data->setObject(PlistValue(size), edge::sizeKey);
  return data;
}

// The Extremum result at (x, y): the pixel's (sx, sy) in the image.
std::pair<int, int> extremumSource(RowImage& image, int xr, int yr, int x, int y, int mode) {
  const bool cmyka = image.channels() == 5;
  long long sumA = 0, sumAK = 0;
  // Both start values lie outside the key range, which ends at 7 × 255 = 1785 for RGBA and 15 ×
  // 255 = 3825 for CMYKA, so the first pixel visited sets both extremes.
  int least = 1 << 20, most = -1;
  std::pair<int, int> dark{}, light{};
  for (int k = 0; k < yr; ++k)
    for (int j = 0; j < xr; ++j) {
      const int sx = x - xr / 2 + j, sy = y - yr / 2 + k;
      auto c = [&](int i) { return sample(image, sx, sy, i, mode); };
      const int key = cmyka ? 6 * c(0) + c(2) + 8 * c(3) : 2 * c(0) + 4 * c(1) + c(2);
      const int a = c(image.channels() - 1);
      sumA += a;
      sumAK += (long long)a * key;
      // Strict comparisons keep the first pixel in row order among equal keys. The filter has to
      // break ties the same way, since different colours can share a key.
      if (key < least) least = key, dark = {sx, sy};
      if (key > most) most = key, light = {sx, sy};
    }
  // A window without any opacity has no weighted mean; 0 stands in and avoids a division by zero.
  const long long mean = sumA > 0 ? sumAK / sumA : 0;
  // With keys from 100 to 900 and a mean of 300, 200 < 600 picks the darkest pixel; equal
  // distances pick the brightest.
  return mean - least < most - mean ? dark : light;
}

TEST_F(OrderFilters, ExtremumTakesTheExtremeNearerTheMean) {
  struct Case {
    const char* w;
    const char* h;
    int xr, yr;
  } const kCases[] = {{"3 points", "3 points", 3, 3},
                      {"4 pixels", "1 pixel", 4, 1},  // columns x − 2 … x + 1
                      {"2.9 points", "5 points", 2, 5},
                      {"0 points", "0 points", 1, 1}};
  for (const Case& k : kCases)
    for (bool cmyka : {false, true})
      for (int mode : {1, 2})
        for (bool opaque : {false, true}) {
          auto image = noiseImage(13, 9, cmyka, 17u, opaque);
          const auto got = rawRows(extremumData(k.w, k.h), image, mode, 3);
          ASSERT_EQ(got.size(), image->bytes().size());
          const int n = image->channels();
          for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 13; ++x) {
              const auto [sx, sy] = extremumSource(*image, k.xr, k.yr, x, y, mode);
              for (int c = 0; c < n; ++c)
                ASSERT_EQ(got[size_t((y * 13 + x) * n + c)], sample(*image, sx, sy, c, mode))
                    << k.w << " × " << k.h << (cmyka ? " CMYKA" : " RGBA") << " mode " << mode << " at (" << x
                    << ", " << y << ") channel " << c;
            }
        }
}

TEST_F(OrderFilters, ExtremumTurnsARampIntoAStep) {
  auto image = std::make_shared<RowImage>(10, 1, false);
  // With equal opacities the mean is the middle key, 175x, and both neighbours lie 175 away, so
  // the check accepts either side but not the pixel's own value. The end columns are left out
  // because their windows reach outside the image.
  for (int x = 0; x < 10; ++x) image->set(x, 0, {x * 25, x * 25, x * 25, 255});
  const auto got = rawRows(extremumData("3 points", "1 point"), image);
  for (int x = 1; x < 9; ++x) {
    const int v = got[size_t(x * 4)];
    EXPECT_TRUE(v == (x - 1) * 25 || v == (x + 1) * 25) << x << ": " << v;
  }
  // A fully transparent window: the mean is 0, so the darkest pixel wins.
  auto clear = std::make_shared<RowImage>(3, 1, false);
  // The keys are 630, 350 and 1400. As 0 − 350 is less than 1400 − 0, the middle pixel takes 50;
  // index 4 is its first channel.
  clear->set(0, 0, {90, 90, 90, 0});
  clear->set(1, 0, {50, 50, 50, 0});
  clear->set(2, 0, {200, 200, 200, 0});
  EXPECT_EQ(rawRows(extremumData("3 points", "1 point"), clear)[4], 50);
}

TEST_F(OrderFilters, SpanIsTheRangeOverItsDisc) {
  struct Case {
    const char* size;
    int s;
    int inside;  // positions of the disc
  } const kCases[] = {{"1 pixel", 1, 1}, {"2 pixels", 3, 5}, {"3 pixels", 3, 9}, {"4 pixels", 5, 13},
                      {"5 pixels", 5, 21}, {"8 pixels", 9, 0}};
  for (const Case& k : kCases) {
    // The disc, from the rule; its size where the case names it.
    const int u = std::atoi(k.size), h = k.s / 2;
    // The squared radius is cut to a whole number first: 3 pixels give 2.25, thus 2, which takes
    // in the corners and all 9 positions, while 5 pixels give 6, which leaves out the corners at
    // 8.
    const int r2 = int(std::trunc((u / 2.0) * (u / 2.0)));
    auto inDisc = [&](int di, int dj) { return di * di + dj * dj <= r2; };
    int count = 0;
    for (int i = -h; i <= h; ++i)
      for (int j = -h; j <= h; ++j) count += inDisc(i, j);
    if (k.inside) {
      EXPECT_EQ(count, k.inside) << k.size;
    }
    for (bool cmyka : {false, true})
      for (int mode : {0, 1}) {
        auto image = noiseImage(12, 10, cmyka, 29u, false);
        const auto got = rawRows(spanData(k.size), image, mode, 2);
        const int n = image->channels();
        for (int y = 0; y < 10; ++y)
          for (int x = 0; x < 12; ++x)
            for (int c = 0; c < n; ++c) {
              int lo = 255, hi = 0;
              for (int i = -h; i <= h; ++i)
                for (int j = -h; j <= h; ++j)
                  if (inDisc(i, j)) {
                    const int v = sample(*image, x + j, y + i, c, mode);
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                  }
              ASSERT_EQ(got[size_t((y * 12 + x) * n + c)], 255 - (hi - lo))
                  << k.size << (cmyka ? " CMYKA" : " RGBA") << " mode " << mode << " at (" << x << ", " << y
                  << ") channel " << c;
            }
      }
  }
}

}  // namespace
