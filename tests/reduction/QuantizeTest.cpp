// The median-cut quantizer loaded from the built module and run as a job:
// images of known colours against the palettes the cut must give.
#include "Reduction/ReductionParameters.h"
#include "support/ModifierTestSupport.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using namespace modifiertest;
using namespace reduction;

class Quantize : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

using Colour = std::array<int, 4>;  // r, g, b, a

// Row-major pixels from the bottom row, as given.
std::shared_ptr<OBitmap> imageOf(int w, int h, const std::function<Colour(int, int)>& f) {
  return bitmapOf(w, h, NSCalibratedRGBColorSpace, true, [&](int x, int y) {
    const Colour c = f(x, y);
    return std::array<uint8_t, 5>{uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3]), 0};
  });
}

Colour quantized(ModifierDocument& d, int x, int y) {
  const RGBAPixel p = rgbaAt(d.bitmap(), x, y);
  return {p.r, p.g, p.b, p.a};
}

std::shared_ptr<EngineData> quantizeData(int count, bool alpha = false) {
  auto data = EngineData::engineDataForRootName(quantize::rootName);
  data->setInt(count, colorCountKey);
  if (alpha) data->setBool(true, generateAlphaKey);
  return data;
}

TEST_F(Quantize, KnownColoursGiveExactlyTheirPalette) {
  // Five colours and more entries than needed: every pixel keeps its colour.
  const std::vector<Colour> five = {{10, 200, 30, 255}, {250, 0, 0, 255}, {0, 0, 255, 255}, {128, 128, 128, 255},
                                    {255, 255, 255, 255}};
  auto source = imageOf(25, 4, [&](int x, int) { return five[size_t(x % 5)]; });
  ModifierDocument d(source);
  ASSERT_TRUE(d.run(*quantizeData(8)));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 25; ++x) ASSERT_EQ(quantized(d, x, y), five[size_t(x % 5)]) << x << "," << y;
  EXPECT_EQ(d.undoLevels(), 1u);
}

TEST_F(Quantize, PalettesOfTheCutAgainstTheirCases) {
  struct Case {
    const char* name;
    int w, h;
    std::function<Colour(int, int)> image;
    int count;
    bool alpha;
    std::function<Colour(int, int)> expected;
  };
  const Colour black{0, 0, 0, 255}, white{255, 255, 255, 255};
  const std::vector<Case> cases = {
      {"black and white halves in two colours", 20, 10, [&](int x, int) { return x < 10 ? black : white; }, 2, false,
       [&](int x, int) { return x < 10 ? black : white; }},
      // One box: the mean of the opaque pixels, truncated; the transparent
      // half is not counted but mapped like the rest, its alpha kept (and
      // its colour, weighted by alpha 0, reads back as 0).
      {"one colour is the mean of the opaque pixels", 4, 1,
       [](int x, int) { return std::vector<Colour>{{10, 20, 30, 255}, {21, 40, 61, 255}, {200, 200, 200, 0}, {0, 0, 0, 0}}[size_t(x)]; },
       1, false, [](int x, int) { return x < 2 ? Colour{15, 30, 45, 255} : Colour{0, 0, 0, 0}; }},
      {"one colour with the black entry is black", 4, 1,
       [](int x, int) { return Colour{100 + x, 50, 20, 255}; }, 1, true, [](int, int) { return Colour{0, 0, 0, 255}; }},
      // Equal extents split blue first: the corners black, red and green
      // share a box against blue.
      {"equal extents split blue", 4, 1,
       [](int x, int) { return std::vector<Colour>{{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}[size_t(x)]; },
       2, false, [](int x, int) { return x < 3 ? Colour{85, 85, 0, 255} : Colour{0, 0, 255, 255}; }},
      // 80000 black and 10000 white pixels: black counts 65535 in the mean.
      {"a colour counts at most 65535 times", 300, 300,
       [&](int x, int y) { return y * 300 + x < 80000 ? black : white; }, 1, false,
       [](int, int) { return Colour{33, 33, 33, 255}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModifierDocument d(imageOf(c.w, c.h, c.image));
    ASSERT_TRUE(d.run(*quantizeData(c.count, c.alpha)));
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) ASSERT_EQ(quantized(d, x, y), c.expected(x, y)) << x << "," << y;
  }
}

TEST_F(Quantize, TheNextBoxCutIsTheOneWithTheMostPixels) {
  // Reds only: 0 and 20 ten times each, 200 and 255 once. The first cut at
  // 127 leaves 20 pixels below and 2 far apart above; the next cut takes
  // the box with more pixels, not the wider one.
  auto image = [](int x, int) -> Colour {
    const int r = x < 10 ? 0 : x < 20 ? 20 : x == 20 ? 200 : 255;
    return {r, 0, 0, 255};
  };
  ModifierDocument d(imageOf(22, 1, image));
  ASSERT_TRUE(d.run(*quantizeData(3)));
  EXPECT_EQ(quantized(d, 0, 0), (Colour{0, 0, 0, 255}));
  EXPECT_EQ(quantized(d, 10, 0), (Colour{20, 0, 0, 255}));
  EXPECT_EQ(quantized(d, 20, 0), (Colour{227, 0, 0, 255}));
  EXPECT_EQ(quantized(d, 21, 0), (Colour{227, 0, 0, 255}));
}

TEST_F(Quantize, EveryPixelGetsTheNearestColourOfThePalette) {
  // Many colours, so every entry is some box's mean: each pixel's error to
  // its new colour is the least over the colours the result holds.
  std::mt19937 rng(21);
  std::vector<Colour> before;
  auto source = imageOf(64, 40, [&](int x, int y) {
    return Colour{int((x * 4 + rng() % 16) & 255), int(y * 6), int((x * y + rng() % 32) & 255), 255};
  });
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) {
      const RGBAPixel p = rgbaAt(*source, x, y);
      before.push_back({p.r, p.g, p.b, p.a});
    }
  for (int count : {3, 17, 256}) {
    SCOPED_TRACE(count);
    ModifierDocument d(source);
    ASSERT_TRUE(d.run(*quantizeData(count)));
    std::set<Colour> palette;
    std::vector<Colour> after;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 64; ++x) {
        after.push_back(quantized(d, x, y));
        palette.insert(after.back());
      }
    EXPECT_LE(palette.size(), size_t(count));
    auto error = [](const Colour& a, const Colour& b) {
      return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
    };
    for (size_t i = 0; i < after.size(); ++i) {
      int best = INT32_MAX;
      for (const Colour& c : palette) best = std::min(best, error(before[i], c));
      ASSERT_EQ(error(before[i], after[i]), best) << i;
    }
  }
}

TEST_F(Quantize, CMYKIsCutOnItsInksAndKeepsItsBlack) {
  auto source = bitmapOf(6, 2, NSDeviceCMYKColorSpace, false, [](int x, int y) {
    return std::array<uint8_t, 5>{uint8_t(x < 3 ? 0 : 255), 0, uint8_t(x < 3 ? 255 : 0), uint8_t(x * 40 + y), 255};
  });
  ModifierDocument d(source);
  ASSERT_TRUE(d.run(*quantizeData(2)));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) {
      const CMYKAPixel p = cmykaAt(d.bitmap(), x, y);
      EXPECT_EQ(p.c, x < 3 ? 0 : 255);
      EXPECT_EQ(p.y, x < 3 ? 255 : 0);
      EXPECT_EQ(p.k, x * 40 + y);
    }
}

}  // namespace
