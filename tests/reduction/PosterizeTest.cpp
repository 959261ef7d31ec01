// The posterize modifier loaded from the built module and run as a job on
// a document, with a fixed seed so that runs repeat: every pixel ends at
// the palette colour nearest to it (checked per pixel against the colours
// the result holds), the colour count's limits, single colours, CMYK's K.
#include "Reduction/ReductionParameters.h"
#include "support/ModifierTestSupport.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

using namespace modifiertest;
using namespace reduction;

// Every test calls for the shared manager of built modules in SetUp, so that call comes before any
// test asks for engine data by its root name.
class Posterize : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

using Colour = std::array<int, 3>;

// Colours are stored weighted by alpha, so only opaque pixels read back as written.
std::shared_ptr<OBitmap> noise(int w, int h, uint32_t seed, bool alpha, const std::string& space = NSCalibratedRGBColorSpace) {
  // The five draws stand in a braced list, which C++ evaluates from left to right, so a seed fixes
  // which sample each draw becomes. An RGB bitmap takes r, g, b, a and leaves the fifth, a CMYK
  // one takes c, m, y, k and then alpha.
  std::mt19937 rng(seed);
  return bitmapOf(w, h, space, alpha, [&](int, int) {
    return std::array<uint8_t, 5>{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
  });
}

// The seed has a default so that two runs with the same count differ in nothing, which the repeat
// test relies on.
std::shared_ptr<EngineData> posterizeData(int count, int seed = 1234) {
  auto data = EngineData::engineDataForRootName(posterize::rootName);
  data->setInt(count, colorCountKey);
  data->setInt(seed, seedKey);
  return data;
}

// The set drops duplicates, so its size is the number of different colours in the picture. Alpha
// is left out and does not make two equal colours count twice.
std::set<Colour> coloursOf(OBitmap& b) {
  std::set<Colour> colours;
  for (int y = 0; y < b.pixelsHigh(); ++y)
    for (int x = 0; x < b.pixelsWide(); ++x) {
      const RGBAPixel p = rgbaAt(b, x, y);
      colours.insert({p.r, p.g, p.b});
    }
  return colours;
}

// Pixel (x, y) lands at index y * width + x, so lists from two bitmaps of one size can be compared
// index by index.
std::vector<RGBAPixel> pixelsOf(OBitmap& b) {
  std::vector<RGBAPixel> out;
  for (int y = 0; y < b.pixelsHigh(); ++y)
    for (int x = 0; x < b.pixelsWide(); ++x) out.push_back(rgbaAt(b, x, y));
  return out;
}

// Squared distance without the root, which keeps the order of distances. The largest value is 3 *
// 255 * 255 = 195075, well inside an int.
int error(const RGBAPixel& p, const Colour& c) {
  return (p.r - c[0]) * (p.r - c[0]) + (p.g - c[1]) * (p.g - c[1]) + (p.b - c[2]) * (p.b - c[2]);
}

TEST_F(Posterize, EveryPixelGetsTheNearestColourOfAPaletteOfAtMostTheCount) {
  // Opaque, so the stored colours are the ones compared.
  std::mt19937 rng(5);
  // No channel wraps: the largest values are 39 * 6 + 8 = 242, 29 * 8 = 232 and 68 * 3 = 204.
  auto source = bitmapOf(40, 30, NSCalibratedRGBColorSpace, false, [&](int x, int y) {
    return std::array<uint8_t, 5>{uint8_t(x * 6 + rng() % 9), uint8_t(y * 8), uint8_t((x + y) * 3), 255, 0};
  });
  const auto before = pixelsOf(*source);
  for (int count : {2, 5, 16}) {
    SCOPED_TRACE(count);
    ModifierDocument d(source);
    ASSERT_TRUE(d.run(*posterizeData(count)));
    const auto palette = coloursOf(d.bitmap());
    EXPECT_LE(palette.size(), size_t(count));
    // With a single colour left, the nearest-colour check below would hold for any result, so at
    // least two are required.
    EXPECT_GE(palette.size(), 2u);
    const auto after = pixelsOf(d.bitmap());
    for (size_t i = 0; i < after.size(); ++i) {
      // The errors are compared and not the colours, because a pixel may lie equally far from two
      // palette colours and either is then right.
      int best = INT32_MAX;
      for (const Colour& c : palette) best = std::min(best, error(before[i], c));
      ASSERT_EQ(error(before[i], {after[i].r, after[i].g, after[i].b}), best) << i;
    }
    EXPECT_EQ(d.undoLevels(), 1u);
  }
}

TEST_F(Posterize, TheSameSeedRepeatsAndTheCountIsHeldToOneTo256) {
  auto source = noise(30, 20, 9, false);
  auto resultOf = [&](int count) {
    ModifierDocument d(source);
    EXPECT_TRUE(d.run(*posterizeData(count)));
    return pixelsOf(d.bitmap());
  };
  // The sizes are compared first, which keeps the index into b within range. Alpha counts here
  // too.
  auto same = [](const std::vector<RGBAPixel>& a, const std::vector<RGBAPixel>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a) return false;
    return true;
  };
  // The result for one colour is the yardstick for the lower limit: 0 and -7 must give the same
  // pixels as 1, just as 1000 must give those of 256.
  const auto one = resultOf(1);
  EXPECT_TRUE(same(one, resultOf(1)));
  EXPECT_TRUE(same(one, resultOf(0)));
  EXPECT_TRUE(same(one, resultOf(-7)));
  EXPECT_TRUE(same(resultOf(256), resultOf(1000)));
  // One colour: every pixel the same.
  for (size_t i = 0; i < one.size(); ++i)
    EXPECT_TRUE(one[i].r == one[0].r && one[i].g == one[0].g && one[i].b == one[0].b) << i;
  // Alpha as it was.
  auto translucent = noise(30, 20, 10, true);
  ModifierDocument d(translucent);
  ASSERT_TRUE(d.run(*posterizeData(1)));
  const auto before = pixelsOf(*translucent), after = pixelsOf(d.bitmap());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].a, before[i].a) << i;
}

TEST_F(Posterize, ASingleColourStaysAndCMYKKeepsItsBlack) {
  auto flat = bitmapOf(10, 10, NSCalibratedRGBColorSpace, false,
                       [](int, int) { return std::array<uint8_t, 5>{200, 40, 90, 255, 0}; });
  {
    ModifierDocument d(flat);
    ASSERT_TRUE(d.run(*posterizeData(8)));
    // A palette colour may miss the only colour present by one step in a channel, hence the
    // tolerance of 1.
    for (const RGBAPixel& p : pixelsOf(d.bitmap())) {
      EXPECT_NEAR(p.r, 200, 1);
      EXPECT_NEAR(p.g, 40, 1);
      EXPECT_NEAR(p.b, 90, 1);
    }
  }
  auto cmyk = noise(16, 12, 3, false, NSDeviceCMYKColorSpace);
  ModifierDocument d(cmyk);
  ASSERT_TRUE(d.run(*posterizeData(4)));
  // Black is kept out of the set: it varies from pixel to pixel and would push the number of
  // entries past the 4 allowed.
  std::set<Colour> inks;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      const CMYKAPixel was = cmykaAt(*cmyk, x, y), is = cmykaAt(d.bitmap(), x, y);
      ASSERT_EQ(is.k, was.k);
      ASSERT_EQ(is.a, was.a);
      inks.insert({is.c, is.m, is.y});
    }
  EXPECT_LE(inks.size(), 4u);
}

}  // namespace
