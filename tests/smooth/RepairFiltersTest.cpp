// Anti-banding, dedither and deinterlace, loaded from the built module:
// the tolerance-bounded mean and its dither computed here per pixel, the
// dither matrix's layout, the half-and-half and step cases, windows whose
// sums pass 32 bits, and the rows deinterlace replaces.
#include "Smooth/DitherMatrix.h"
#include "Smooth/SmoothParameters.h"
#include "support/FilterRows.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace filtertest;
using action_fixtures::Px;
using namespace smooth::antibanding;

// Runs anti-banding, dedither and deinterlace on small images and compares the bytes with values
// computed per pixel. bandReference() averages the samples near the centre's value, keeps the mean
// in 256ths of a level, and uses the dither matrix to decide whether the fraction rounds up. It
// reads the matrix from the shared header, so the comparison can't show a wrong table; a test of
// its own pins the table's layout. rawRows() runs a filter in a given edge mode, and sample()
// reads the image in that same mode for the expected values.
class RepairFilters : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::loadBuiltModule("Smooth")); }
};

// The size is a text with its unit, while the level is a fraction of the full range: 0.2 stands
// for a tolerance of 51 levels.
std::shared_ptr<ActionData> bandData(const std::string& root, const std::string& size, double level) {
  auto data = dataFor(root);
  data->setObject(PlistValue(size), sizeKey);
  data->setDouble(level, levelKey);
  return data;
}

// Two rows are compared entry by entry; the whole table is held to its counts and distances.
TEST(DitherMatrix, HoldsEveryValueFourTimesWellApart) {
  const int row0[32] = {5,   130, 196, 88,  23,  135, 198, 31,  112, 157, 21,  175, 127, 70,  235, 108,
                        24,  225, 74,  212, 126, 33,  147, 90,  228, 67,  184, 15,  208, 133, 194, 119};
  const int row1[32] = {66,  238, 34,  210, 120, 236, 62, 147, 230, 84,  216, 110, 1,   189, 54,  147,
                        197, 52,  152, 3,   186, 63,  234, 7,  135, 200, 86,  152, 59,  176, 24,  215};
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(smooth::kDitherMatrix[x], row0[x]);
    EXPECT_EQ(smooth::kDitherMatrix[32 + x], row1[x]);
  }
  std::vector<std::vector<std::pair<int, int>>> where(256);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) where[smooth::kDitherMatrix[y * 32 + x]].push_back({x, y});
  for (int v = 0; v < 256; ++v) {
    // 32 × 32 entries shared by 256 values make four places for each.
    ASSERT_EQ(where[size_t(v)].size(), 4u) << v;
    for (const auto& a : where[size_t(v)])
      for (const auto& b : where[size_t(v)]) {
        if (a == b) continue;
        // The matrix repeats as a tile, so distance is measured around its edges: columns 1 and 31
        // are 2 apart, not 30.
        const int dx = std::min(std::abs(a.first - b.first), 32 - std::abs(a.first - b.first));
        const int dy = std::min(std::abs(a.second - b.second), 32 - std::abs(a.second - b.second));
        // Equal values lie at least 3 pixels apart, compared as squares.
        EXPECT_GE(dx * dx + dy * dy, 9) << v;
      }
  }
}

// The filter at (x, y) as defined, with 64-bit sums.
std::vector<int> bandReference(RowImage& image, int W, int level, int x, int y, int mode) {
  const int n = image.channels(), h = W / 2;
  std::vector<int> out(size_t(n), 0);
  // Adding 32 before the second remainder keeps the index positive, since C++ gives −2 % 32 as −2;
  // here that becomes 30. RGBA images take the matrix row from y itself, CMYKA ones from y − h;
  // the column is shifted by h for both.
  const int matrixRow = (((n == 4 ? y : y - h) % 32) + 32) % 32;
  const int column = (((x - h) % 32) + 32) % 32;
  const int t = smooth::kDitherMatrix[matrixRow * 32 + column];
  for (int c = 0; c < n; ++c) {
    long long S = 0, N = 0;
    const int centre = image.at(x, y)[c];
    for (int k = 0; k < W; ++k)
      for (int j = 0; j < W; ++j) {
        const int sx = x - h + j, sy = y - h + k;
        const int A = sample(image, sx, sy, n - 1, mode), v = sample(image, sx, sy, c, mode);
        // The tolerance is applied to each channel by itself, so one neighbour can count for red
        // and be left out for blue.
        if (std::abs(centre - v) > level) continue;
        // Alpha is a plain mean. Colours are weighted by A + A / 128, which takes 255 to 256 and
        // leaves values below 128 as they are.
        if (c == n - 1) {
          S += v, N += 1;
        } else {
          S += (long long)(A + A / 128) * v, N += A + A / 128;
        }
      }
    // Scaling before the division keeps eight bits of fraction. N is 0 only when the samples let
    // in have no alpha; S is then 0 too, and so is the result.
    S *= 256;
    const long long q = N > 0 ? S / N : S;
    // A mean of 100.5 gives q = 25728, that is 100 and a fraction of 128, so entries from 0 to 127
    // yield 101. A whole mean has fraction 0 and is never raised.
    out[size_t(c)] = int(std::clamp<long long>(q / 256 + (t < q % 256 ? 1 : 0), 0, 255));
  }
  return out;
}

TEST_F(RepairFilters, AntiBandingAndDeditherMatchTheToleranceBoundMean) {
  // Tolerances are the level × 255, rounded: 0.005 gives 1 and 0.5 gives 128. W is the expected
  // window in pixels; 2 points still give a window of 3, while 4 points give an even 4.
  struct Case {
    const char* root;
    const char* size;
    double level;
    int W, tolerance;
  } const kCases[] = {{"AntiBanding", "5 points", 0.2, 5, 51},  {"AntiBanding", "2 points", 0.005, 3, 1},
                      {"Dedither", "4 points", 0.04, 4, 10},    {"Dedither", "7 points", 0.5, 7, 128},
                      {"AntiBanding", "15 points", 0.005, 15, 1}};
  for (const Case& k : kCases)
    for (bool cmyka : {false, true})
      for (int mode : {0, 1}) {
        // Low-contrast noise, so that the tolerance matters.
        auto image = noiseImage(37, 11, cmyka, 23u, false);
        // Colours are squeezed into 100 to 123 and alpha, the last channel, keeps its full range.
        for (size_t i = 0; i < image->bytes().size(); ++i)
          if (int(i) % image->channels() != image->channels() - 1) image->bytes()[i] = uint8_t(100 + image->bytes()[i] % 24);
        const auto got = rawRows(bandData(k.root, k.size, k.level), image, mode, 3);
        ASSERT_EQ(got.size(), image->bytes().size());
        const int n = image->channels();
        for (int y = 0; y < 11; ++y)
          for (int x = 0; x < 37; ++x) {
            const auto want = bandReference(*image, k.W, k.tolerance, x, y, mode);
            for (int c = 0; c < n; ++c)
              ASSERT_EQ(got[size_t((y * 37 + x) * n + c)], want[size_t(c)])
                  << k.root << " " << k.size << (cmyka ? " CMYKA" : " RGBA") << " mode " << mode << " at (" << x
                  << ", " << y << ") channel " << c;
          }
      }
}

TEST_F(RepairFilters, HalfStepsDitherToHalfTheTileAndStepsStay) {
  // Columns alternate 100 and 101: the mean is 100.5, and the result is 101
  // exactly where the matrix is below 128.
  auto image = std::make_shared<RowImage>(64, 34, false);
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 64; ++x) image->set(x, y, {100 + (x & 1), 100 + (x & 1), 100 + (x & 1), 255});
  // A window 4 wide holds two columns of each value, and the tolerance of 1 lets both in, so the
  // mean is exactly 100.5.
  const auto got = rawRows(bandData("AntiBanding", "4 points", 0.005), image, 2);
  int high = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int v = got[size_t((y * 64 + x) * 4)];
      const int t = smooth::kDitherMatrix[(y % 32) * 32 + ((x - 2) % 32 + 32) % 32];
      EXPECT_EQ(v, t < 128 ? 101 : 100) << x << ", " << y;
      high += v == 101;
    }
  // Each of the 128 values below 128 occurs four times in the tile. The column shift only changes
  // the order in which the entries are met.
  EXPECT_EQ(high, 512);

  // A step of 20 levels is left as it is; a flat area stays flat.
  auto step = std::make_shared<RowImage>(20, 6, false);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 20; ++x) step->set(x, y, {x < 10 ? 80 : 100, 40, 200, 255});
  // Run with the default data: had the tolerance let in the other side of the step, the pixels
  // near it would have moved.
  EXPECT_EQ(rawRows(dataFor("AntiBanding"), step), step->bytes());
}

TEST_F(RepairFilters, WindowsWhoseSumsPassThirtyTwoBitsStillAverage) {
  // 201 × 201 opaque pixels: the colour sums reach 256 × 256 × 200 × 40401
  // and the alpha sum 255 × 40401 > 2^23, beyond what 32 bits can scale.
  auto image = std::make_shared<RowImage>(5, 4, false);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) image->set(x, y, {200, 199, 201, 255});
  // Each channel is constant, so the true mean is the pixel itself with no fraction to dither; a
  // sum that overflowed would show as a changed byte. Mode 1 fills the window far beyond the 5 × 4
  // image with its edge pixels.
  EXPECT_EQ(rawRows(bandData("AntiBanding", "201 points", 0.01), image, 1), image->bytes());
}

TEST_F(RepairFilters, DeinterlaceReplacesEveryOtherRowByItsNeighboursMean) {
  for (bool cmyka : {false, true})
    for (bool odd : {true, false}) {
      auto image = noiseImage(9, 8, cmyka, 31u, false);
      auto data = dataFor("Deinterlace");
      data->setBool(odd, smooth::deinterlace::oddLinesKey);
      const auto got = rawRows(data, image, 1, 2);
      const int n = image->channels();
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x)
          for (int c = 0; c < n; ++c) {
            // Rows count from 0: with the odd setting rows 1, 3, 5 and 7 are replaced, otherwise
            // 0, 2, 4 and 6.
            const bool replaced = (y % 2 == 1) == odd;
            // The mean drops its half, and alpha is averaged like the colours. At the border the
            // missing neighbour is the nearest row, so row 7 becomes the mean of rows 6 and 7, and
            // row 0 that of rows 0 and 1.
            const int want =
                replaced ? (sample(*image, x, y - 1, c, 1) + sample(*image, x, y + 1, c, 1)) / 2 : image->at(x, y)[c];
            ASSERT_EQ(got[size_t((y * 9 + x) * n + c)], want) << (odd ? "odd" : "even") << " row " << y;
          }
    }
  // New data has the odd lines selected by default.
  EXPECT_TRUE(dataFor("Deinterlace")->boolForKey(smooth::deinterlace::oddLinesKey));
}

}  // namespace
