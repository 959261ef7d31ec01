// The median, loaded from the built module, against the value at the
// sorted position of the window's values (plus the centre's extra copies)
// found here by sorting, for window sizes from lengths, centre weights,
// both pixel kinds and the edge modes; the bright-line cases; and a window
// of more than 65535 samples.
#include "Smooth/SmoothParameters.h"
#include "support/FilterRows.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace filtertest;
using action_fixtures::Px;
using namespace smooth::median;

class Median : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::loadBuiltModule("Smooth")); }
};

std::shared_ptr<ActionData> medianData(const std::string& w, const std::string& h, int weight) {
  auto data = dataFor(rootName);
  data->setObject(PlistValue(w), smooth::widthKey);
  data->setObject(PlistValue(h), smooth::heightKey);
  data->setInt(weight, centerWeightKey);
  return data;
}

int sortedMedian(RowImage& image, int xr, int yr, int weight, int x, int y, int c, int mode) {
  std::vector<int> values;
  for (int k = 0; k < yr; ++k)
    for (int j = 0; j < xr; ++j) values.push_back(sample(image, x - xr / 2 + j, y - yr / 2 + k, c, mode));
  for (int e = 1; e < weight; ++e) values.push_back(image.at(x, y)[c]);
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];  // position (xr·yr + weight − 1) / 2, counting from 0
}

TEST_F(Median, IsTheValueAtTheMiddleOfTheSortedWindow) {
  struct Case {
    const char* w;
    const char* h;
    int weight;
    int xr, yr;
  } const kCases[] = {{"3 points", "3 points", 1, 3, 3}, {"2 points", "2 points", 1, 2, 2},
                      {"5 points", "3 points", 4, 5, 3}, {"4.6 points", "1 point", 2, 5, 1},
                      {"0 points", "0 points", 0, 1, 1}, {"7 points", "6 points", 9, 7, 6}};
  for (const Case& k : kCases)
    for (bool cmyka : {false, true})
      for (int mode : {0, 1, 2}) {
        auto image = noiseImage(14, 9, cmyka, 13u + uint32_t(mode), false);
        const auto got = rawRows(medianData(k.w, k.h, k.weight), image, mode, 2);
        ASSERT_EQ(got.size(), image->bytes().size());
        const int n = image->channels();
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < 14; ++x)
            for (int c = 0; c < n; ++c)
              ASSERT_EQ(got[size_t((y * 14 + x) * n + c)],
                        sortedMedian(*image, k.xr, k.yr, std::max(1, k.weight), x, y, c, mode))
                  << k.w << " × " << k.h << " weight " << k.weight << (cmyka ? " CMYKA" : " RGBA") << " mode "
                  << mode << " at (" << x << ", " << y << ") channel " << c;
      }
}

TEST_F(Median, TheCentreWeightDecidesWhetherABrightLineSurvives) {
  auto image = std::make_shared<RowImage>(7, 7, false);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) image->set(x, y, x == 3 ? Px{250, 250, 250, 255} : Px{10, 10, 10, 255});
  for (const auto& [weight, bright] : {std::pair{1, false}, {3, false}, {5, true}}) {
    const auto got = rawRows(medianData("3 points", "3 points", weight), image);
    EXPECT_EQ(got[size_t((3 * 7 + 3) * 4)], bright ? 250 : 10) << "weight " << weight;
  }
}

TEST_F(Median, WindowsOfMoreThanSixtyFiveThousandSamplesAreCounted) {
  // 300 × 300 points: 90000 samples; on a 4 × 3 image with nearest edges
  // the window holds each pixel's repeats.
  auto image = noiseImage(4, 3, false, 5u, true);
  const auto got = rawRows(medianData("301 points", "301 points", 1), image, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(got[size_t((y * 4 + x) * 4 + c)], sortedMedian(*image, 301, 301, 1, x, y, c, 1))
            << x << ", " << y << " channel " << c;
}

}  // namespace
