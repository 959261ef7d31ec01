// The resize and resample modifiers loaded from the built module and run as
// jobs: resize by one half with each filter against PixelInterpolation
// asked pixel by pixel, the sizes each mode gives, the layer staying
// centred; resample of a turned layer into an upright one.
#include "Resample/ResampleParameters.h"
#include "platform/UserDefaults.h"
#include "raster/PixelInterpolation.h"
#include "support/ModifierTestSupport.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace modifiertest;
using namespace resample;

class Resizing : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
  // The filter choice lives in the user defaults, which all tests of the process share, so it is
  // removed lest it reach the next test.
  void TearDown() override { UserDefaults::standardUserDefaults().removeObjectForKey("resampling"); }
};

// A fixed seed gives the same pixels on each run, and a braced list is evaluated from left to
// right, so the channels take their random numbers in a fixed order. Alpha stays within 128 to
// 255, so no pixel is transparent.
std::shared_ptr<OBitmap> noise(int w, int h, uint32_t seed, bool alpha = true) {
  std::mt19937 rng(seed);
  return bitmapOf(w, h, NSCalibratedRGBColorSpace, alpha, [&](int, int) {
    return std::array<uint8_t, 5>{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(128 + rng() % 128), 0};
  });
}

// Both factors are always stored. With proportional set only one of them counts, sy if vertical is
// true and sx otherwise.
std::shared_ptr<EngineData> relativeData(double sx, double sy, bool proportional, bool vertical) {
  auto data = EngineData::engineDataForRootName(resize::rootName);
  data->setBool(true, resize::relativeKey);
  data->setBool(proportional, resize::proportionalKey);
  data->setBool(vertical, resize::adjustVerticalKey);
  data->setDouble(sx, resize::scaleXKey);
  data->setDouble(sy, resize::scaleYKey);
  return data;
}

TEST_F(Resizing, HalvingWithEachFilterSamplesWherePixelInterpolationSays) {
  // Opaque: colours weighted by alpha round differently in runs and single pixels.
  auto source = noise(20, 16, 1, false);
  // Runs through the filters by number, so it relies on kBox to kLanczos3 being consecutive.
  for (int mode = ResamplingKernel::kBox; mode <= ResamplingKernel::kLanczos3; ++mode) {
    SCOPED_TRACE(mode);
    // The filter is not part of the engine data: the modifier takes it from the user defaults, so
    // it has to be set before the run.
    UserDefaults::standardUserDefaults().setInteger(mode, "resampling");
    ModifierDocument d(source);
    ASSERT_TRUE(d.run(*relativeData(0.5, 0.5, true, false)));
    OBitmap& out = d.bitmap();
    ASSERT_EQ(out.pixelsWide(), 10);
    ASSERT_EQ(out.pixelsHigh(), 8);
    // Destination pixel (i, j) samples source position (2i, 2j), the
    // filter widened for the reduction, edges repeated.
    PixelInterpolation direct(source);
    // The kernels get the same factor 0.5 as the modifier, since the reduction decides how wide
    // the filter reaches.
    direct.setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(0.5, mode));
    direct.setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(0.5, mode));
    direct.setWrapMode(PixelCache::kWrapClamp);
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 10; ++i) {
        RGBAPixel want{};
        // Destination pixel (3, 2), for instance, is compared with source position (6, 4).
        direct.getInterpolatedRGBAPixel(&want, 2.0 * i, 2.0 * j);
        const RGBAPixel got = rgbaAt(out, i, j);
        ASSERT_EQ(got.a, want.a) << i << "," << j;
        // Alpha has to match exactly, while a colour may be one step off through rounding.
        ASSERT_NEAR(got.r, want.r, 1) << i << "," << j;
        ASSERT_NEAR(got.g, want.g, 1) << i << "," << j;
        ASSERT_NEAR(got.b, want.b, 1) << i << "," << j;
      }
  }
}

TEST_F(Resizing, EachModeGivesItsSizeAndTheLayerStaysCentred) {
  struct Case {
    const char* name;
    std::shared_ptr<EngineData> data;
    int srcW, srcH, w, h;
  };
  // Turns relative data into absolute data: the factors stay at 1 and the sizes are given as text
  // with a unit, as the panel stores them.
  auto absolute = [](const char* w, const char* h, bool proportional, bool vertical) {
    auto data = relativeData(1, 1, proportional, vertical);
    data->setBool(false, resize::relativeKey);
    data->setObject(PlistValue(std::string(w)), resize::widthKey);
    data->setObject(PlistValue(std::string(h)), resize::heightKey);
    return data;
  };
  // Some of the sizes worked out: 99 x 0.5 = 49.5 is cut to 49. With a height of 15 leading, 15 /
  // 30 halves the width to 20 and "3 pixel" is ignored. One inch is 72 pixels at 72 dpi, and 72 /
  // 40 x 30 gives a height of 54.
  const std::vector<Case> cases = {
      {"proportional, the width leads", relativeData(0.5, 2, true, false), 40, 30, 20, 15},
      {"proportional, the height leads", relativeData(0.5, 2, true, true), 40, 30, 80, 60},
      {"free", relativeData(0.5, 2, false, false), 40, 30, 20, 60},
      {"factors truncate", relativeData(0.5, 1, false, false), 99, 30, 49, 30},
      {"a factor of 0 leaves one pixel", relativeData(0, 1, false, false), 40, 30, 1, 30},
      {"absolute", absolute("10 pixel", "7 pixel", false, false), 40, 30, 10, 7},
      {"absolute, the height leads", absolute("3 pixel", "15 pixel", true, true), 40, 30, 20, 15},
      {"absolute in inches, the width leads", absolute("1 inch", "3 pixel", true, false), 40, 30, 72, 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = noise(c.srcW, c.srcH, 2);
    ModifierDocument d(source);
    // Moved and turned, because a resize that held a corner of the bitmap in place would shift the
    // centre of such a layer.
    HVAffineTransform placed = HVAffineTransform::translationTransform(15, -4);
    placed.appendRotateBy(M_PI / 9);
    d.layer().setTransform(placed);
    const QPointF centre = d.layer().centerPoint();
    ASSERT_TRUE(d.run(*c.data));
    EXPECT_EQ(d.bitmap().pixelsWide(), c.w);
    EXPECT_EQ(d.bitmap().pixelsHigh(), c.h);
    // Placements are kept in single precision.
    EXPECT_NEAR(d.layer().centerPoint().x(), centre.x(), 1e-4);
    EXPECT_NEAR(d.layer().centerPoint().y(), centre.y(), 1e-4);
    d.doc().undo();
    // The same bitmap object has to return, not a copy scaled back.
    EXPECT_EQ(d.layer().bitmap().get(), source.get());
    EXPECT_NEAR(d.layer().centerPoint().x(), centre.x(), 1e-4);
  }
}

TEST_F(Resizing, ASizeBeyondAnyBitmapIsRefused) {
  auto source = noise(40, 30, 3);
  ModifierDocument d(source);
  // This asks for 4e8 x 3e8 pixels: each side still fits a 32-bit int, but their product does not.
  // The run itself returns true; the refusal shows in the untouched bitmap and the missing undo
  // step.
  ASSERT_TRUE(d.run(*relativeData(1e7, 1e7, false, false)));
  EXPECT_EQ(d.layer().bitmap().get(), source.get());
  EXPECT_EQ(d.undoLevels(), 0u);
}

std::shared_ptr<EngineData> resampleData(double dpi) {
  auto data = EngineData::engineDataForRootName(resampling::rootName);
  data->setDouble(dpi, dpiKey);
  return data;
}

TEST_F(Resizing, ResamplingATurnedLayerGivesAnUprightBitmapOfItsBox) {
  UserDefaults::standardUserDefaults().setInteger(ResamplingKernel::kCatmullRom, "resampling");
  auto source = bitmapOf(40, 20, NSCalibratedRGBColorSpace, false,
                         [](int, int) { return std::array<uint8_t, 5>{30, 160, 90, 255, 0}; });
  ModifierDocument d(source);
  // Turned by 45 degrees, the 40 x 20 layer has a square box of side (40 + 20) / sqrt(2), about
  // 42.43 points.
  HVAffineTransform placed = HVAffineTransform::translationTransform(100, 50);
  placed.appendRotateBy(M_PI / 4);
  d.layer().setTransform(placed);
  const QRectF box = d.layer().boundingBox();
  ASSERT_TRUE(d.run(*resampleData(144)));
  OBitmap& out = d.bitmap();
  // 144 dpi is two pixels per point, so 84.85 is rounded to 85 pixels on each side.
  EXPECT_EQ(out.pixelsWide(), int(std::floor(2 * box.width() + 0.5)));
  EXPECT_EQ(out.pixelsHigh(), int(std::floor(2 * box.height() + 0.5)));
  // The source has no alpha, but the upright bitmap needs it for the corners that the turned layer
  // does not cover.
  EXPECT_TRUE(out.hasAlpha());
  double m[6];
  d.layer().transform().getMatrix(m);
  // Exactly zero, as an upright placement has no part of x in y or of y in x.
  EXPECT_EQ(m[1], 0.0);
  EXPECT_EQ(m[3], 0.0);
  // The box keeps its size while the pixel count is rounded, so the resolution comes out slightly
  // off: 85 / 42.43 x 72 is about 144.25.
  EXPECT_NEAR(d.layer().dpi(), 144, 1);
  const QRectF after = d.layer().boundingBox();
  EXPECT_NEAR(after.x(), box.x(), 1e-4);
  EXPECT_NEAR(after.y(), box.y(), 1e-4);
  EXPECT_NEAR(after.width(), box.width(), 1e-4);
  // The corners lie outside the turned layer; its middle keeps its colour.
  for (auto [x, y] : {std::pair{0, 0}, {out.pixelsWide() - 1, 0}, {0, out.pixelsHigh() - 1}})
    EXPECT_EQ(rgbaAt(out, x, y).a, 0) << x << "," << y;
  // The source has one colour throughout, so any filter whose weights add up to one has to return
  // it unchanged here.
  const RGBAPixel middle = rgbaAt(out, out.pixelsWide() / 2, out.pixelsHigh() / 2);
  EXPECT_EQ(std::vector<int>({middle.r, middle.g, middle.b, middle.a}), std::vector<int>({30, 160, 90, 255}));
  d.doc().undo();
  EXPECT_EQ(d.layer().bitmap().get(), source.get());
  // Undo has to bring back the turned placement along with the bitmap.
  d.layer().transform().getMatrix(m);
  double want[6];
  placed.getMatrix(want);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(m[i], want[i]);
}

TEST_F(Resizing, ResamplingAtTheLayersOwnResolutionKeepsThePixelsAndAddsAlpha) {
  UserDefaults::standardUserDefaults().setInteger(ResamplingKernel::kCatmullRom, "resampling");
  auto source = noise(12, 9, 4, false);
  ModifierDocument d(source);
  d.layer().setTransform(HVAffineTransform::translationTransform(7, 3));
  // At 72 dpi one pixel stays one pixel and each sample falls on a source pixel, where the
  // Catmull-Rom weight is 1 and that of the whole-pixel neighbours is 0. The colours can therefore
  // be compared exactly.
  ASSERT_TRUE(d.run(*resampleData(72)));
  OBitmap& out = d.bitmap();
  ASSERT_EQ(out.pixelsWide(), 12);
  ASSERT_EQ(out.pixelsHigh(), 9);
  EXPECT_TRUE(out.hasAlpha());
  // Three colours and the added alpha.
  EXPECT_EQ(out.samplesPerPixel(), 4);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) {
      const RGBAPixel got = rgbaAt(out, x, y), want = rgbaAt(*source, x, y);
      ASSERT_EQ(std::vector<int>({got.r, got.g, got.b, got.a}), std::vector<int>({want.r, want.g, want.b, 255}))
          << x << "," << y;
    }
}

TEST_F(Resizing, AResolutionOfZeroOrLessIsRefused) {
  for (double dpi : {0.0, -72.0, std::nan("")}) {
    auto source = noise(12, 9, 5);
    ModifierDocument d(source);
    ASSERT_TRUE(d.run(*resampleData(dpi)));
    EXPECT_EQ(d.layer().bitmap().get(), source.get());
    EXPECT_EQ(d.undoLevels(), 0u);
  }
}

}  // namespace
