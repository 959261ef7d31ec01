// Colours picked by dragging: the mean in the model of the newest colour,
// the spread of hue, saturation and brightness around it (the hue circle
// closed at red), and the colour under a point of a placed layer.
#include <gtest/gtest.h>

#include "document/layers/Layer.h"
#include "engine/modules/PickedColors.h"
#include "raster/OBitmap.h"

namespace {

TEST(PickedColors, OneColourIsItsOwnMeanWithNoSpread) {
  PickedColors picked;
  const Color c = Color::calibratedRGB(0.2f, 0.5f, 0.7f, 1);
  const Color mean = picked.addColor(c);
  EXPECT_EQ(mean.space(), Color::Space::CalibratedRGB);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(mean.component(i), c.component(i));
  const PickedColors::Spread s = picked.spread();
  EXPECT_DOUBLE_EQ(s.hue, 0);
  EXPECT_DOUBLE_EQ(s.saturation, 0);
  EXPECT_DOUBLE_EQ(s.brightness, 0);
}

TEST(PickedColors, TheMeanIsTakenInTheNewestColoursModel) {
  PickedColors picked;
  picked.addColor(Color::calibratedRGB(1, 0, 0, 1));  // CMYK 0 1 1 0
  const Color mean = picked.addColor(Color::deviceCMYK(0.5f, 0, 0, 0.2f, 0.5f));
  ASSERT_EQ(mean.space(), Color::Space::DeviceCMYK);
  EXPECT_FLOAT_EQ(mean.cyanComponent(), 0.25f);
  EXPECT_FLOAT_EQ(mean.magentaComponent(), 0.5f);
  EXPECT_FLOAT_EQ(mean.yellowComponent(), 0.5f);
  EXPECT_FLOAT_EQ(mean.blackComponent(), 0.1f);
  EXPECT_FLOAT_EQ(mean.alpha(), 0.75f);
  // An RGB colour after them: the mean of all three in RGB.
  const Color rgb = picked.addColor(Color::calibratedRGB(0, 0, 0, 1));
  EXPECT_EQ(rgb.space(), Color::Space::CalibratedRGB);
  picked.clear();
  EXPECT_TRUE(picked.colors().empty());
}

TEST(PickedColors, SpreadCountsHueAcrossRedAndGrowsByAFifth) {
  PickedColors picked;
  picked.addColor(Color::calibratedRGB(1, 0, 0.3f, 1));  // hue 0.95
  picked.addColor(Color::calibratedRGB(1, 0.3f, 0, 1));  // hue 0.05
  // Mean (1, 0.15, 0.15): hue 0; each colour 0.05 away, twice that is 0.1.
  const PickedColors::Spread s = picked.spread();
  EXPECT_NEAR(s.hue, 0.1 * 1.05, 1e-6);
  EXPECT_NEAR(s.saturation, (1 - 0.85) * 1.05, 1e-6);
  EXPECT_NEAR(s.brightness, 0, 1e-9);
  // Opposite hues are as far apart as hues go: limited to 1.
  PickedColors far;
  far.addColor(Color::calibratedRGB(1, 0, 0, 1));
  far.addColor(Color::calibratedRGB(0, 1, 1, 1));
  EXPECT_DOUBLE_EQ(far.spread().hue, 1.0);
}

TEST(PickedColors, TheColourUnderAPointOfAPlacedLayer) {
  auto bitmap = HVBitmap::initWithBitmapDataPlanes<OBitmap>(nullptr, 4, 2, 8, 4, true, false, NSDeviceRGBColorSpace);
  for (int x = 0; x < 4; ++x) {
    RGBAPixel p{uint8_t(60 * x), 0, 0, 255};
    bitmap->putRGBAPixel(&p, x, 0, 1);
    bitmap->putRGBAPixel(&p, x, 1, 1);
  }
  auto layer = Layer::initWithBitmap(bitmap, nullptr);
  layer->setTransform(HVAffineTransform::translationTransform(10, 20).scaleBy(2));
  EXPECT_FALSE(PickedColors::colorUnder(NSPoint{0, 0}, nullptr));
  const auto c = PickedColors::colorUnder(NSPoint{10 + 2 * 2.5f, 20 + 2 * 0.5f}, layer.get());
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->redComponent(), 120 / 255.0, 1e-6);
}

}  // namespace
