// The Sobel, Prewitt and Abdou edge detectors, loaded from the built
// module, against the gradient computed here per pixel from the window
// weights as their definitions give them; window sizes from lengths; both
// pixel kinds and both ways of drawing.
#include "Edge/EdgeParameters.h"
#include "support/FilterRows.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace filtertest;
using namespace edge::gradient;

// Checks three gradient filters that share one calculation and differ in their window weights
// alone. For every pixel of a noise image, magnitude turns the window into grey values, weighs
// left against right and upper against lower, and gives one number that the test spreads over the
// channels as the drawing mode asks. A second test uses a plain black-to-white step, whose result
// can be told without the reference.
class Gradient : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::loadBuiltModule("Edge")); }
};

std::shared_ptr<ActionData> gradientData(const std::string& root, const std::string& size, double scale,
                                         bool alpha) {
  auto data = dataFor(root);
  data->setObject(PlistValue(size), edge::sizeKey);
  data->setDouble(scale, scaleKey);
  data->setBool(alpha, alphaChannelKey);
  return data;
}

// di and dj are distances from the centre row and column. For a side column of a 3 × 3 window,
// Sobel gives 1, 2, 1 (r is 2), Prewitt 1, 1, 1 and Abdou 1, 0, 1. Sobel alone needs forX, because
// its weight falls off along the edge and not across it.
int weight(const std::string& root, int di, int dj, int r, bool forX) {
  if (root == "Prewitt") return 1;
  if (root == "Abdou") return std::min(di, dj);
  return forX ? r - di : r - dj;
}

// The magnitude m at (x, y) with an s × s window, edges nearest.
int magnitude(RowImage& image, const std::string& root, int s, double scale, int x, int y) {
  const int h = s / 2, r = (s + 1) >> 1;
  const bool cmyka = image.channels() == 5;
  int gx = 0, gy = 0, n = 0;
  for (int i = 0; i < s; ++i)
    for (int j = 0; j < s; ++j) {
      const int sx = x - h + j, sy = y - h + i;
      auto c = [&](int k) { return sample(image, sx, sy, k, 1); };
      // The channel weights add up to 8 for CMYKA and 4 for RGBA, so the shift brings the grey
      // value back to 0 … 255. Opacity has no part in it.
      const int g = cmyka ? (c(0) + 2 * c(1) + c(2) + 4 * c(3)) >> 3 : (c(0) + 2 * c(1) + c(2)) >> 2;
      const int di = std::abs(i - h), dj = std::abs(j - h);
      const int wx = weight(root, di, dj, r, true), wy = weight(root, di, dj, r, false);
      // n sums the weights of the left side alone. The window is symmetric, so the same n serves
      // the right side and both halves of gy.
      if (j < h) gx += wx * g, n += wx;
      if (j > h) gx -= wx * g;
      if (i < h) gy += wy * g;
      if (i > h) gy -= wy * g;
    }
  // These are whole-number divisions: the quotients lose their fractions before the square root,
  // and dividing as doubles would change some results.
  const double qx = gx / n, qy = gy / n;
  return int(std::min(255.0, std::trunc(std::sqrt(qx * qx + qy * qy) * scale)));
}

TEST_F(Gradient, EachOperatorMatchesItsWeightedGradient) {
  struct Case {
    const char* size;
    double dpi;
    int s;
    double scale;
  } const kCases[] = {{"3.0 points", 72, 3, 1.0},  {"4.0 points", 72, 5, 1.0}, {"3.0 points", 144, 7, 2.5},
                      {"1.0 points", 72, 3, 0.5},  {"6.9 points", 72, 7, 3.0}};
  // The cases cover how a length becomes an odd side: 4 pixels become 5, 3 points at 144 dpi are 6
  // pixels and become 7, and 1 pixel is raised to 3.
  for (const Case& k : kCases)
    for (const char* root : {"Sobel", "Prewitt", "Abdou"})
      for (bool cmyka : {false, true})
        for (bool alpha : {false, true}) {
          auto image = noiseImage(15, 12, cmyka, 21u, false, k.dpi);
          const auto got = rawRows(gradientData(root, k.size, k.scale, alpha), image, 1, 2);
          ASSERT_EQ(got.size(), image->bytes().size());
          const int n = image->channels();
          for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 15; ++x) {
              const int m = magnitude(*image, root, k.s, k.scale, x, y);
              std::vector<int> want;
              // Drawn opaque, edges are dark on white, as 255 − m in RGBA or as m of the first
              // three inks. Drawn as opacity, the colour stays white and m goes into the last
              // channel. The source's own opacity never shows through.
              if (!cmyka)
                want = alpha ? std::vector<int>{255, 255, 255, m} : std::vector<int>{255 - m, 255 - m, 255 - m, 255};
              else
                want = alpha ? std::vector<int>{0, 0, 0, 0, m} : std::vector<int>{m, m, m, 0, 255};
              for (int c = 0; c < n; ++c)
                ASSERT_EQ(got[size_t((y * 15 + x) * n + c)], want[size_t(c)])
                    << root << " " << k.size << " at " << k.dpi << " dpi" << (cmyka ? " CMYKA" : " RGBA")
                    << (alpha ? " as opacity" : "") << " (" << x << ", " << y << ") channel " << c;
            }
        }
}

TEST_F(Gradient, AStepGivesFullEdgesAndFlatAreasWhite) {
  // Black to white between columns 3 and 4.
  auto image = std::make_shared<RowImage>(8, 5, false);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x) image->set(x, y, {x < 4 ? 0 : 255, x < 4 ? 0 : 255, x < 4 ? 0 : 255, 255});
  // At columns 3 and 4 one side of the window is all 0 and the other all 255, so the quotient is
  // 255 in size for any of the weights and the grey falls to 0. Row 2 keeps the window inside the
  // image vertically.
  for (const char* root : {"Sobel", "Prewitt", "Abdou"}) {
    const auto got = rawRows(gradientData(root, "3.0 points", 1.0, false), image);
    for (int x = 0; x < 8; ++x) {
      const bool edge = x == 3 || x == 4;
      EXPECT_EQ(got[size_t((2 * 8 + x) * 4)], edge ? 0 : 255) << root << " x = " << x;
      EXPECT_EQ(got[size_t((2 * 8 + x) * 4 + 3)], 255);
    }
    const auto transparent = rawRows(gradientData(root, "3.0 points", 1.0, true), image);
    EXPECT_EQ(transparent[size_t((2 * 8 + 0) * 4 + 3)], 0) << "flat areas become transparent white";
    EXPECT_EQ(transparent[size_t((2 * 8 + 0) * 4)], 255);
  }
}

}  // namespace
