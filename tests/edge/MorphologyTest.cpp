// Dilation and erosion, loaded from the built module: the structuring
// elements the shapes and slopes give, and the filters against a direct
// per-pixel walk over the element computed here, for both pixel kinds,
// both edge modes that read outside and "Alpha" on and off.
#include "Edge/EdgeParameters.h"
#include "support/FilterRows.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace filtertest;
using namespace edge::dilation;

class Morphology : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::loadBuiltModule("Edge")); }
};

std::shared_ptr<ActionData> morphology(const std::string& root, const std::string& w, const std::string& h, int shape,
                                       double slope = 0, int slopeType = 1, bool alphaOnly = false) {
  auto data = dataFor(root);
  data->setObject(PlistValue(w), edge::widthKey);
  data->setObject(PlistValue(h), edge::heightKey);
  data->setInt(shape, shapeTypeKey);
  data->setDouble(slope, slopeKey);
  data->setInt(slopeType, slopeTypeKey);
  data->setBool(alphaOnly, alphaKey);
  return data;
}

// The element as the dilation shows it on one white pixel amid black: the
// result beside the pixel is 255 minus the entry that reaches it. xr × yr
// entries, row k upwards.
std::vector<uint8_t> elementOf(const std::shared_ptr<ActionData>& data, int xr, int yr) {
  const int w = 2 * xr + 1, h = 2 * yr + 1, cx = xr, cy = yr;
  auto image = std::make_shared<RowImage>(w, h, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->set(x, y, {0, 0, 0, 255});
  image->set(cx, cy, {255, 255, 255, 255});
  auto dilation = std::static_pointer_cast<ActionData>(data->copy());
  dilation->setObject(PlistValue(std::string("Dilation")), moduleKey);
  dilation->setBool(false, alphaKey);
  const auto got = rawRows(dilation, image, 0);
  std::vector<uint8_t> element(size_t(xr * yr));
  for (int k = 0; k < yr; ++k)
    for (int j = 0; j < xr; ++j) {
      const int x = cx + xr / 2 - j, y = cy + yr / 2 - k;
      element[size_t(k * xr + j)] = uint8_t(255 - got[size_t((y * w + x) * 4)]);
    }
  // Nothing reaches further than the element.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (std::abs(x - cx) > xr / 2 || std::abs(y - cy) > yr / 2) {
        EXPECT_EQ(got[size_t((y * w + x) * 4)], 0);
      }
  return element;
}

TEST_F(Morphology, ShapesAndSlopesGiveTheirElements) {
  using E = std::vector<uint8_t>;
  const E plus{255, 0, 255, 0, 0, 0, 255, 0, 255};
  const E square(9, 0);
  struct Case {
    int shape;
    double slope;
    int slopeType;
    E want;
  } const kCases[] = {
      {2, 0.0, 1, plus},  // the 1.4 radius puts the corners just outside
      {0, 0.0, 1, square},
      {1, 0.0, 1, square},
      {3, 0.0, 1, plus},
      {2, 1.0, 1, {255, 182, 255, 182, 0, 182, 255, 182, 255}},
  };
  for (const Case& k : kCases)
    EXPECT_EQ(elementOf(morphology("Dilation", "3 points", "3 points", k.shape, k.slope, k.slopeType), 3, 3), k.want)
        << "shape " << k.shape << " slope " << k.slope;
  // A horizontal line spreads only sideways; sizes truncate, are made odd
  // and are at least 1.
  EXPECT_EQ(elementOf(morphology("Dilation", "5 pixels", "1 pixel", 2), 5, 1), E(5, 0));
  EXPECT_EQ(elementOf(morphology("Dilation", "4.9 points", "0 points", 0), 5, 1), E(5, 0));
  EXPECT_EQ(elementOf(morphology("Dilation", "1.9 points", "2 points", 0), 1, 3), E(3, 0));
}

TEST_F(Morphology, DilationGrowsAWhitePixelIntoACross) {
  auto image = std::make_shared<RowImage>(5, 5, false);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) image->set(x, y, {0, 0, 0, 255});
  image->set(2, 2, {255, 255, 255, 255});
  const auto got = rawRows(dataFor("Dilation"), image);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool cross = std::abs(x - 2) + std::abs(y - 2) <= 1;
      EXPECT_EQ(got[size_t((y * 5 + x) * 4)], cross ? 255 : 0) << x << ", " << y;
    }
}

// The filter as its definition reads, pixel by pixel.
std::vector<int> reference(RowImage& image, const std::vector<uint8_t>& element, int xr, int yr, int x, int y,
                           bool erode, bool alphaOnly, int mode) {
  const int n = image.channels();
  const bool cmyka = n == 5;
  std::vector<int> out(static_cast<size_t>(n), 0);
  for (int c = 0; c < n; ++c) {
    const bool alpha = c == n - 1;
    // Whether this channel takes the largest (value − e); else the smallest (value + e).
    const bool largest = (alpha || !cmyka) ? !erode : erode;
    int best = largest ? 0 : 255;
    for (int k = 0; k < yr; ++k)
      for (int j = 0; j < xr; ++j) {
        const int e = element[size_t(k * xr + j)];
        const int v = sample(image, x - xr / 2 + j, y - yr / 2 + k, c, mode);
        if (largest)
          best = std::max(best, v - e);
        else
          best = std::min(best, v + e);
      }
    out[size_t(c)] = (alphaOnly && !alpha) ? image.at(x, y)[c] : best;
  }
  return out;
}

TEST_F(Morphology, BothFiltersMatchTheDirectWalkOverTheElement) {
  struct Case {
    const char* w;
    const char* h;
    int shape;
    double slope;
    int slopeType;
    int xr, yr;
  } const kCases[] = {
      {"3 points", "3 points", 2, 0.0, 1, 3, 3}, {"5 points", "3 points", 0, 0.5, 0, 5, 3},
      {"7 points", "7 points", 1, 0.6, 2, 7, 7}, {"9 points", "5 points", 3, 1.0, 1, 9, 5},
      {"6 points", "1 point", 2, 0.3, 7, 7, 1},  {"5 points", "5 points", 5, 0.2, 1, 5, 5},
  };
  for (const Case& k : kCases)
    for (const char* root : {"Dilation", "Erosion"})
      for (bool cmyka : {false, true})
        for (bool alphaOnly : {false, true})
          for (int mode : {0, 1}) {
            auto data = morphology(root, k.w, k.h, k.shape, k.slope, k.slopeType, alphaOnly);
            const int xr = k.xr, yr = k.yr;
            const auto element = elementOf(data, xr, yr);
            auto image = noiseImage(17, 11, cmyka, 3u + uint32_t(mode), false);
            const auto got = rawRows(data, image, mode, 2);
            ASSERT_EQ(got.size(), image->bytes().size());
            const int n = image->channels();
            for (int y = 0; y < 11; ++y)
              for (int x = 0; x < 17; ++x) {
                const auto want = reference(*image, element, xr, yr, x, y, std::string(root) == "Erosion", alphaOnly, mode);
                for (int c = 0; c < n; ++c)
                  ASSERT_EQ(got[size_t((y * 17 + x) * n + c)], want[size_t(c)])
                      << root << " " << k.w << " × " << k.h << " shape " << k.shape << (cmyka ? " CMYKA" : " RGBA")
                      << (alphaOnly ? " alpha only" : "") << " mode " << mode << " at (" << x << ", " << y
                      << ") channel " << c;
              }
          }
}

}  // namespace
