// The Smooth module's box blurs, loaded from the built module and run as
// the engine runs them, against direct means computed here pixel by pixel:
// window sizes from lengths at the layer's resolution, even sizes, both
// pixel kinds, the edge modes, and for the bounded blur the selection and
// alpha weighting.
#include "Smooth/SmoothParameters.h"
#include "SmoothTestImages.h"
#include "engine/ActionFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/modules/BundleMain.h"
#include "platform/ClassRegistry.h"
#include "platform/UserDefaults.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using action_fixtures::RowImage;
using action_fixtures::TableMask;

using smoothtest::noiseImage;

std::shared_ptr<ActionData> lengths(const std::string& root, const std::string& width, const std::string& height) {
  auto data = ActionData::engineDataForRootName(root);
  data->setObject(PlistValue(width), smooth::widthKey);
  data->setObject(PlistValue(height), smooth::heightKey);
  return data;
}

// The action's own rows, before the mask and compositing, over the image.
std::vector<uint8_t> rawRows(const std::shared_ptr<ActionData>& data, const std::shared_ptr<RowImage>& source,
                             std::shared_ptr<Mask> mask = nullptr, int wrapMode = 1) {
  UserDefaults::standardUserDefaults().setInteger(wrapMode, "bWrap");
  const std::string className = data->module().value_or("") + "Action";
  auto action = ClassRegistry::shared().create<Action>(className);
  EXPECT_TRUE(action) << className;
  if (!action) return {};
  auto out = std::make_shared<RowImage>(source->width(), source->height(), source->isCMYKA());
  action->initWithEngineData(data);
  action->setSource(source);
  action->setDestination(out);
  if (mask) action->setMask(mask);
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  const int w = source->width();
  for (int y = 0; y < source->height(); ++y) {
    uint8_t* row = out->at(0, y);
    if (source->isCMYKA())
      action->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(row), 0, y, w);
    else
      action->getRGBAPixel(reinterpret_cast<RGBAPixel*>(row), 0, y, w);
  }
  action->postEndExecThread();
  action->postEndMainThread();
  UserDefaults::standardUserDefaults().removeObjectForKey("bWrap");
  return out->bytes();
}

int wrapped(int n, int size) { return ((n % size) + size) % size; }

// The source byte at (x, y) as the edge mode answers it: transparent black,
// the nearest edge pixel, or the image repeated.
int sample(RowImage& image, int x, int y, int c, int mode) {
  const int w = image.width(), h = image.height();
  if (x >= 0 && x < w && y >= 0 && y < h) return image.at(x, y)[c];
  if (mode == 1) return image.at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1))[c];
  if (mode == 2) return image.at(wrapped(x, w), wrapped(y, h))[c];
  return 0;
}

// The alpha-weighted mean of the ww × wh window whose even sizes reach
// further towards smaller coordinates, in double precision.
std::vector<double> boxMean(RowImage& image, int x, int y, int ww, int wh, int mode) {
  const int n = image.channels();
  std::vector<double> colour(size_t(n), 0.0);
  double alpha = 0;
  for (int j = 0; j < wh; ++j)
    for (int i = 0; i < ww; ++i) {
      const int sx = x - ww / 2 + i, sy = y - wh / 2 + j;
      const int a = sample(image, sx, sy, n - 1, mode);
      for (int c = 0; c < n - 1; ++c) colour[size_t(c)] += double(sample(image, sx, sy, c, mode)) * a;
      alpha += a;
    }
  for (int c = 0; c < n - 1; ++c) colour[size_t(c)] = alpha > 0 ? colour[size_t(c)] / alpha : 0;
  colour[size_t(n - 1)] = alpha / (ww * wh);
  return colour;
}

// The bounded mean as the integer arithmetic defines it, summed directly
// over the window for every pixel.
std::vector<int> boundMean(RowImage& image, const std::vector<uint8_t>& cover, int x, int y, int ww, int wh,
                           int mode) {
  const int n = image.channels();
  std::vector<int64_t> colours(size_t(n - 1), 0);
  int64_t m = 0, s = 0;
  for (int j = 0; j < wh; ++j)
    for (int i = 0; i < ww; ++i) {
      const int sx = x - ww / 2 + i, sy = y - wh / 2 + j;
      const int64_t cov = sx >= 0 && sx < int(cover.size()) ? cover[size_t(sx)] : 0;
      const int64_t a = sample(image, sx, sy, n - 1, mode);
      m += cov;
      s += cov * a;
      for (int c = 0; c < n - 1; ++c) colours[size_t(c)] += sample(image, sx, sy, c, mode) * cov * a;
    }
  // Rounded to nearest, halves up; nothing to divide by gives 0.
  auto quotient = [](int64_t q, int64_t d) { return d < 1 ? 0 : int(std::min<int64_t>(255, (2 * q + d) / (2 * d))); };
  std::vector<int> out(static_cast<size_t>(n));
  for (int c = 0; c < n - 1; ++c) out[size_t(c)] = quotient(colours[size_t(c)], s);
  out[size_t(n - 1)] = quotient(s, m);
  return out;
}

class BoxBlurs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::loadBuiltModule("Smooth")) << "Smooth.ovmodule did not load from "
                                                        << testsupport::builtModulesDir();
  }
};

TEST_F(BoxBlurs, TheModuleNamesItsRootsAndRegistersTheBlurs) {
  auto principal = ClassRegistry::shared().create<BundleMain>("Smooth");
  ASSERT_TRUE(principal);
  EXPECT_EQ(principal->bundleClassRootNames(),
            (std::vector<std::string>{"BoxBlur", "Deinterlace", "GaussianBlur", "Median", "NoiseReduction",
                                      "AntiBanding", "BoundBlur", "Dedither"}));
  for (const char* name : {"BoxBlurAction", "BoundBlurAction"})
    EXPECT_TRUE(ClassRegistry::shared().isKindOf<Action>(name)) << name;
  auto box = ActionData::engineDataForRootName("BoxBlur");
  auto bound = ActionData::engineDataForRootName("BoundBlur");
  EXPECT_EQ(smooth::lengthForKey(box.get(), smooth::widthKey).valueInUnit(HVMeasurementUnit::point), 3.0);
  EXPECT_EQ(smooth::lengthForKey(bound.get(), smooth::heightKey).valueInUnit(HVMeasurementUnit::point), 9.0);
}

struct Case {
  const char* width;
  const char* height;
  double dpi;
  int ww, wh;  // the window in pixels these give
};

const Case kCases[] = {
    {"3.0 points", "3.0 points", 72, 3, 3},
    {"4.0 points", "1.0 point", 72, 4, 1},    // even: columns x − 2 … x + 1
    {"2 points", "5 points", 144, 4, 10},     // twice the pixels at twice the resolution
    {"0.1 inch", "3 pixels", 72, 7, 3},       // 7.2 pixels round to 7; pixels stay pixels
    {"0.2 points", "garbage", 72, 1, 1},      // less than half a pixel, unreadable: 1
    {"12.6 points", "0.6 points", 72, 13, 1}, // rounded, not truncated
};

TEST_F(BoxBlurs, BoxBlurIsTheWindowMean) {
  for (const Case& k : kCases)
    for (bool cmyka : {false, true})
      for (int mode : {0, 1, 2})
        for (bool opaque : {true, false}) {
          auto image = noiseImage(23, 17, cmyka, 7u + uint32_t(mode), opaque, k.dpi);
          const auto got = rawRows(lengths("BoxBlur", k.width, k.height), image, nullptr, mode);
          ASSERT_EQ(got.size(), image->bytes().size());
          const int n = image->channels();
          int worst = 0;
          std::string where;
          for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x) {
              const auto want = boxMean(*image, x, y, k.ww, k.wh, mode);
              for (int c = 0; c < n; ++c) {
                const int g = got[size_t((y * image->width() + x) * n + c)];
                // Opaque colours (every weight equal) are the mean rounded to
                // nearest; elsewhere the fixed-point weights stay within one
                // level of the mean.
                const bool exact = opaque && mode != 0;
                const double off = exact ? std::abs(g - std::floor(want[size_t(c)] + 0.5)) : std::abs(g - want[size_t(c)]);
                const double allowed = exact ? 0 : 1;
                if (off > allowed && off > worst) {
                  worst = int(std::ceil(off));
                  where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + std::to_string(c) +
                          ": " + std::to_string(g) + " instead of " + std::to_string(want[size_t(c)]);
                }
              }
            }
          EXPECT_EQ(worst, 0) << k.width << " × " << k.height << " at " << k.dpi << " dpi, mode " << mode
                              << (cmyka ? " CMYKA" : " RGBA") << (opaque ? " opaque" : "") << ": " << where;
        }
}

TEST_F(BoxBlurs, AnEvenWidthReachesTowardsSmallerColumns) {
  // One bright column at x = 5: with 4 columns x − 2 … x + 1, it reaches
  // the results at x = 4 … 7.
  auto image = std::make_shared<RowImage>(12, 1, false);
  for (int x = 0; x < 12; ++x) {
    uint8_t* p = image->at(x, 0);
    p[0] = p[1] = p[2] = x == 5 ? 200 : 0;
    p[3] = 255;
  }
  const auto got = rawRows(lengths("BoxBlur", "4.0 points", "1 point"), image);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(got[size_t(x * 4)], x >= 4 && x <= 7 ? 50 : 0) << "x = " << x;
}

TEST_F(BoxBlurs, BoundBlurIsTheCoverageAndAlphaWeightedMean) {
  const Case cases[] = {
      {"9.0 points", "9.0 points", 72, 9, 9},   // the defaults
      {"9.0 points", "9.0 points", 144, 18, 18},
      {"4 points", "1 point", 72, 4, 1},
      {"1 point", "6 points", 72, 1, 6},
      {"0 points", "nothing", 72, 1, 1},
  };
  // Selected on the left, partly selected in the middle, unselected on the right.
  std::vector<uint8_t> cover(40);
  for (int x = 0; x < 40; ++x) cover[size_t(x)] = x < 14 ? 255 : x < 20 ? uint8_t(40 * (x - 13)) : 0;
  for (const Case& k : cases)
    for (bool cmyka : {false, true})
      for (int mode : {0, 1, 2})
        for (bool opaque : {true, false}) {
          auto image = noiseImage(31, 13, cmyka, 3u + uint32_t(mode), opaque, k.dpi);
          const auto got =
              rawRows(lengths("BoundBlur", k.width, k.height), image, std::make_shared<TableMask>(0, 40, cover), mode);
          ASSERT_EQ(got.size(), image->bytes().size());
          const int n = image->channels();
          std::string first;
          for (int y = 0; y < image->height() && first.empty(); ++y)
            for (int x = 0; x < image->width() && first.empty(); ++x) {
              const auto want = boundMean(*image, cover, x, y, k.ww, k.wh, mode);
              for (int c = 0; c < n; ++c)
                if (got[size_t((y * image->width() + x) * n + c)] != want[size_t(c)]) {
                  first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + std::to_string(c) +
                          ": " + std::to_string(got[size_t((y * image->width() + x) * n + c)]) + " instead of " +
                          std::to_string(want[size_t(c)]);
                  break;
                }
            }
          EXPECT_EQ(first, "") << k.width << " × " << k.height << " at " << k.dpi << " dpi, mode " << mode
                               << (cmyka ? " CMYKA" : " RGBA") << (opaque ? " opaque" : "");
        }
}

TEST_F(BoxBlurs, BoundBlurTakesNothingFromOutsideTheSelectionOrFromTransparency) {
  // Red inside the selection (x < 10), green outside it.
  auto image = std::make_shared<RowImage>(20, 9, false);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 20; ++x) {
      uint8_t* p = image->at(x, y);
      p[0] = x < 10 ? 255 : 0;
      p[1] = x < 10 ? 0 : 255;
      p[2] = 0;
      p[3] = 255;
    }
  std::vector<uint8_t> cover(20, 0);
  std::fill(cover.begin(), cover.begin() + 10, uint8_t(255));
  const auto got = rawRows(lengths("BoundBlur", "9 points", "9 points"), image, std::make_shared<TableMask>(0, 20, cover));
  for (int x = 0; x < 20; ++x) {
    const uint8_t* p = got.data() + size_t((4 * 20 + x) * 4);
    if (x < 10) {
      EXPECT_TRUE(p[0] == 255 && p[1] == 0 && p[3] == 255) << "x = " << x;
    } else if (x > 14) {  // the whole window unselected
      EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) << "x = " << x;
    }
  }
  // Fully transparent neighbours: colour 0 and alpha 0.
  auto clear = std::make_shared<RowImage>(6, 6, true);
  for (int i = 0; i < 36; ++i) clear->bytes()[size_t(i * 5)] = 200;  // cyan without alpha
  const auto none = rawRows(lengths("BoundBlur", "3 points", "3 points"), clear);
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(BoxBlurs, TheBlursRunThroughTheMaskAndCompositing) {
  // Through compositeRow the unselected pixels keep the source.
  auto image = noiseImage(16, 8, false, 11, true);
  auto out = std::make_shared<RowImage>(16, 8, false);
  std::vector<uint8_t> cover(16, 0);
  std::fill(cover.begin(), cover.begin() + 8, uint8_t(255));
  auto action = ClassRegistry::shared().create<Action>("BoundBlurAction");
  ASSERT_TRUE(action);
  action->initWithEngineData(lengths("BoundBlur", "3 points", "3 points"));
  action->setSource(image);
  action->setDestination(out);
  action->setMask(std::make_shared<TableMask>(0, 16, cover));
  action->preLaunchMainThread();
  action->preLaunchExecThread();
  for (int y = 0; y < 8; ++y) action->compositeRow(y);
  action->postEndExecThread();
  action->postEndMainThread();
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(out->at(x, y)[c], image->at(x, y)[c]) << x << ", " << y;
}

}  // namespace

namespace {

// Windows wider and taller than a few thousand pixels still weigh every tap:
// the mean of the nearest-edge image, not black.
TEST_F(BoxBlurs, WindowsOfThousandsOfPixelsKeepTheirWeights) {
  struct Wide {
    const char* width;
    const char* height;
    int ww, wh, w, h;
  } const kWide[] = {
      {"3001 points", "1 point", 3001, 1, 37, 3},
      {"1 point", "4097 points", 1, 4097, 3, 29},
      {"3001 points", "2101 points", 3001, 2101, 3, 2},
  };
  for (const Wide& k : kWide)
    for (bool cmyka : {false, true}) {
      auto image = noiseImage(k.w, k.h, cmyka, 11u, true);
      const auto got = rawRows(lengths("BoxBlur", k.width, k.height), image);
      ASSERT_EQ(got.size(), image->bytes().size());
      const int n = image->channels();
      for (int y = 0; y < k.h; ++y)
        for (int x = 0; x < k.w; ++x) {
          const auto want = boxMean(*image, x, y, k.ww, k.wh, 1);
          for (int c = 0; c < n; ++c)
            ASSERT_NEAR(got[size_t((y * k.w + x) * n + c)], want[size_t(c)], 1.0)
                << k.width << " × " << k.height << " at (" << x << ", " << y << ") channel " << c;
        }
    }
}

}  // namespace
