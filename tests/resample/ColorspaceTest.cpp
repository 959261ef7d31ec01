// The colour-space modifier loaded from the built module and run as a job:
// the printing model's fixed points, round trips between the models, error
// diffusion against a plain two-dimensional reference, and refused depths.
#include "Resample/ResampleParameters.h"
#include "support/ModifierTestSupport.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace modifiertest;
using namespace resample::colorspace;

class Colorspace : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

// The codes as the tests below use them: 0 and 1 are read back as RGB, 2 and 3 give CMYK, 3 with
// alpha, and 4 gives one grey sample. Depth is in bits per sample, and dithering is off unless
// asked for.
std::shared_ptr<EngineData> convertData(int code, int depth, int dithering = 0) {
  auto data = EngineData::engineDataForRootName(rootName);
  data->setInt(code, colorspaceKey);
  data->setInt(depth, depthKey);
  data->setInt(dithering, ditheringKey);
  return data;
}

// The row is one pixel high and as wide as the list is long, so column x holds colour x and
// results can be looked up by list index.
std::shared_ptr<OBitmap> rgbRow(const std::vector<std::array<uint8_t, 3>>& colours) {
  return bitmapOf(int(colours.size()), 1, NSCalibratedRGBColorSpace, false, [&](int x, int) {
    const auto& c = colours[size_t(x)];
    return std::array<uint8_t, 5>{c[0], c[1], c[2], 255, 0};
  });
}

TEST_F(Colorspace, GreyGoesToBlackInkAndInksPrintTheirColours) {
  const std::vector<int> greys = {0, 64, 128, 200, 255};
  std::vector<std::array<uint8_t, 3>> row;
  for (int v : greys) row.push_back({uint8_t(v), uint8_t(v), uint8_t(v)});
  ModifierDocument d(rgbRow(row));
  ASSERT_TRUE(d.run(*convertData(2, 8)));
  ASSERT_TRUE(d.bitmap().isCMYKA());
  for (size_t i = 0; i < greys.size(); ++i) {
    const CMYKAPixel p = cmykaAt(d.bitmap(), int(i), 0);
    // Black ink is the square of the darkness, and the added 0.5 makes the later cut to int round
    // to nearest. Grey 128 gives (1 - 128/255)^2 * 255 = 63.25, so 63; grey 0 gives 255 and grey
    // 255 gives 0.
    const double k = std::pow(1 - greys[i] / 255.0, 2) * 255 + 0.5;
    EXPECT_EQ(std::vector<int>({p.c, p.m, p.y, p.k}), std::vector<int>({0, 0, 0, int(k)})) << greys[i];
  }

  struct Ink {
    std::array<uint8_t, 4> cmyk;
    std::array<int, 3> rgb;
  };
  // The fixed points of the printing model: bare paper is white, the three colour inks together
  // are as black as full black ink, and magenta with yellow is pure red. Full cyan prints as 2,
  // 79, 255 and not as the RGB cyan 0, 255, 255.
  const std::vector<Ink> inks = {
      {{0, 0, 0, 0}, {255, 255, 255}}, {{255, 255, 255, 0}, {0, 0, 0}}, {{255, 0, 0, 0}, {2, 79, 255}},
      {{0, 0, 0, 255}, {0, 0, 0}},     {{0, 255, 255, 0}, {255, 0, 0}},
  };
  auto cmyk = bitmapOf(int(inks.size()), 1, NSDeviceCMYKColorSpace, false, [&](int x, int) {
    const auto& c = inks[size_t(x)].cmyk;
    return std::array<uint8_t, 5>{c[0], c[1], c[2], c[3], 255};
  });
  ModifierDocument back(cmyk);
  ASSERT_TRUE(back.run(*convertData(0, 8)));
  for (size_t i = 0; i < inks.size(); ++i) {
    const RGBAPixel p = rgbaAt(back.bitmap(), int(i), 0);
    EXPECT_EQ(std::vector<int>({p.r, p.g, p.b, p.a}),
              std::vector<int>({inks[i].rgb[0], inks[i].rgb[1], inks[i].rgb[2], 255}))
        << i;
  }
}

TEST_F(Colorspace, RoundTripsComeBackWithinTheModelsError) {
  // Colours the inks can print (the primaries do not reach every RGB
  // colour): random inks to RGB, then RGB to inks and back.
  std::mt19937 rng(11);
  // Black stays below 64 while the other three inks take any value from 0 to 255.
  auto inks = bitmapOf(60, 1, NSDeviceCMYKColorSpace, false, [&](int, int) {
    return std::array<uint8_t, 5>{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng() % 64), 255};
  });
  ModifierDocument d(inks);
  ASSERT_TRUE(d.run(*convertData(0, 8)));
  std::vector<RGBAPixel> printed;
  // The printed colours are copied out now, since the next run gives the document another bitmap.
  // They are what the second trip is measured against, not the random inks.
  for (int x = 0; x < 60; ++x) printed.push_back(rgbaAt(d.bitmap(), x, 0));
  ASSERT_TRUE(d.run(*convertData(3, 8)));  // CMYK with alpha
  ASSERT_TRUE(d.bitmap().isCMYKA());
  EXPECT_TRUE(d.bitmap().hasAlpha());
  ASSERT_TRUE(d.run(*convertData(0, 8)));  // and back to RGB
  // The largest difference of any channel in any pixel, so one bad pixel cannot hide in an
  // average.
  int worst = 0;
  for (int x = 0; x < 60; ++x) {
    const RGBAPixel p = rgbaAt(d.bitmap(), x, 0);
    worst = std::max({worst, std::abs(p.r - printed[size_t(x)].r), std::abs(p.g - printed[size_t(x)].g),
                      std::abs(p.b - printed[size_t(x)].b)});
  }
  EXPECT_LE(worst, 6);
  // Grey and back: the grey of each colour, then that grey in RGB.
  ASSERT_TRUE(d.run(*convertData(4, 8)));
  EXPECT_EQ(d.bitmap().samplesPerPixel(), 1);
  // Red stands for the grey here. Back in RGB, all three channels must equal it exactly, without
  // the tolerance of the ink round trip.
  const RGBAPixel first = rgbaAt(d.bitmap(), 0, 0);
  ASSERT_TRUE(d.run(*convertData(1, 8)));
  const RGBAPixel again = rgbaAt(d.bitmap(), 0, 0);
  EXPECT_EQ(std::vector<int>({again.r, again.g, again.b, again.a}), std::vector<int>({first.r, first.r, first.r, 255}));
  // Five steps, five entries; undo goes back through all of them.
  EXPECT_EQ(d.undoLevels(), 5u);
  for (int i = 0; i < 5; ++i) d.doc().undo();
  // The pointers are compared: undo must bring back the very bitmap the document began with, not
  // an equal copy.
  EXPECT_EQ(d.layer().bitmap().get(), inks.get());
}

// Floyd-Steinberg as the module describes it, over a whole error image:
// rows from the bottom, odd rows left to right, even rows right to left.
std::vector<int> ditheredToOneBit(const std::vector<int>& grey, int w, int h) {
  // The rows beyond the picture take the shares that the last row passes down to y + 1. Without
  // them those writes would leave the array.
  std::vector<int> error(size_t(w * (h + 2)), 0), out(grey.size());
  // Null stands for a place left or right of the picture, and a share meant for it is dropped. The
  // pixel being visited is always inside, so its own lookup needs no check.
  auto at = [&](int x, int y) -> int* { return x >= 0 && x < w ? &error[size_t(y * w + x)] : nullptr; };
  for (int y = 0; y < h; ++y) {
    const int dir = (y & 1) ? 1 : -1;
    for (int i = 0; i < w; ++i) {
      const int x = dir > 0 ? i : w - 1 - i;
      // Values are in 256ths of a grey step, so the fractions of the shares survive from pixel to
      // pixel. The sum can go below 0 or above 255 * 256, which is why it is clamped before the
      // threshold of 128.
      const int v = grey[size_t(y * w + x)] * 256 + *at(x, y);
      const int q = std::clamp(v >> 8, 0, 255) >= 128 ? 255 : 0;
      out[size_t(y * w + x)] = q;
      // The weights 112, 48, 80 and 16 are 7, 3, 5 and 1 sixteenths of 256. Grey 100 without
      // earlier error gives v = 25600 and q = 0, and passes on 11200, 4800, 8000 and 1600. A next
      // pixel of grey 100 then has 36800, which is 143 after the shift, and turns white with an
      // error of -28480.
      const int e = v - 256 * q;
      if (int* p = at(x + dir, y)) *p += (e * 112) >> 8;
      if (int* p = at(x - dir, y + 1)) *p += (e * 48) >> 8;
      if (int* p = at(x, y + 1)) *p += (e * 80) >> 8;
      if (int* p = at(x + dir, y + 1)) *p += (e * 16) >> 8;
    }
  }
  return out;
}

TEST_F(Colorspace, AGreyPictureDitheredToOneBitIsOneDiffusionPattern) {
  const int w = 23, h = 9;
  std::vector<int> grey(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) grey[size_t(y * w + x)] = (x * 11 + y * 7) % 256;
  // Equal channels make the grey of each pixel the value itself, so the reference can work from
  // the plain list.
  auto source = bitmapOf(w, h, NSCalibratedRGBColorSpace, false, [&](int x, int y) {
    const uint8_t v = uint8_t(grey[size_t(y * w + x)]);
    return std::array<uint8_t, 5>{v, v, v, 255, 0};
  });
  ModifierDocument d(source);
  ASSERT_TRUE(d.run(*convertData(4, 1, 1)));
  EXPECT_EQ(d.bitmap().bitsPerSample(), 1);
  const auto want = ditheredToOneBit(grey, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(rgbaAt(d.bitmap(), x, y).r, want[size_t(y * w + x)]) << x << "," << y;
}

TEST_F(Colorspace, DitheringOnlyWhenTheDepthDropsAndOpaqueAlphaWhenAdded) {
  std::mt19937 rng(3);
  auto source = bitmapOf(17, 5, NSCalibratedRGBColorSpace, false, [&](int, int) {
    return std::array<uint8_t, 5>{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255, 0};
  });
  // Source and target both have 8 bits, so the dithering flag must make no difference between
  // these two documents.
  ModifierDocument plain(source), dithered(source);
  ASSERT_TRUE(plain.run(*convertData(5, 8, 0)));
  ASSERT_TRUE(dithered.run(*convertData(5, 8, 1)));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 17; ++x) {
      const RGBAPixel a = rgbaAt(plain.bitmap(), x, y), b = rgbaAt(dithered.bitmap(), x, y);
      ASSERT_EQ(a.r, b.r);
      ASSERT_EQ(b.a, 255);
    }
}

TEST_F(Colorspace, ADepthTheModelCannotHaveIsRefused) {
  for (int depth : {0, 3, 12, 32}) {
    SCOPED_TRACE(depth);
    auto source = rgbRow({{1, 2, 3}});
    ModifierDocument d(source);
    // A refused depth still counts as a successful run. The refusal shows in the layer keeping the
    // same bitmap object and in the empty undo stack.
    ASSERT_TRUE(d.run(*convertData(2, depth)));
    EXPECT_EQ(d.layer().bitmap().get(), source.get());
    EXPECT_EQ(d.undoLevels(), 0u);
  }
  // 16 bits are accepted, so it is not simply every depth above 8 that is refused.
  ModifierDocument deep(rgbRow({{1, 2, 3}}));
  ASSERT_TRUE(deep.run(*convertData(2, 16)));
  EXPECT_EQ(deep.bitmap().bitsPerSample(), 16);
}

}  // namespace
