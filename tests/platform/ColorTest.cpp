/*
 * Checks the arithmetic conversions between CMYK and RGB in both directions, and the colour space
 * names.
 */
#include "platform/Color.h"

#include <gtest/gtest.h>

TEST(Color, NaiveDeviceConversions) {
  Color cmyk = Color::deviceCMYK(0.2f, 0.5f, 0.9f, 0.3f, 0.75f);
  // Each channel is 1 minus the sum of its ink and K: red is 1 - (0.2 + 0.3) = 0.5.
  Color rgb = cmyk.usingColorSpace(Color::Space::CalibratedRGB);
  EXPECT_FLOAT_EQ(rgb.redComponent(), 0.5f);
  EXPECT_FLOAT_EQ(rgb.greenComponent(), 0.2f);
  EXPECT_FLOAT_EQ(rgb.blueComponent(), 0.0f);  // ink + K above 1 clips
  EXPECT_FLOAT_EQ(rgb.alpha(), 0.75f);

  // K is 1 - 0.8 = 0.2, and each ink is a share of what K leaves: magenta is (1 - 0.4 - 0.2) / 0.8
  // = 0.5.
  Color back = Color::calibratedRGB(0.8f, 0.4f, 0.2f, 1).usingColorSpace(Color::Space::DeviceCMYK);
  EXPECT_NEAR(back.blackComponent(), 0.2f, 1e-6);
  EXPECT_NEAR(back.cyanComponent(), 0.0f, 1e-6);
  EXPECT_NEAR(back.magentaComponent(), 0.5f, 1e-6);
  EXPECT_NEAR(back.yellowComponent(), 0.75f, 1e-6);

  Color black = Color::calibratedRGB(0, 0, 0, 1).usingColorSpace(Color::Space::DeviceCMYK);
  EXPECT_FLOAT_EQ(black.blackComponent(), 1.0f);
  EXPECT_FALSE(Color().usingColorSpaceName("NSPatternColorSpace"));
  EXPECT_EQ(Color::deviceCMYK(0, 0, 0, 0, 1).colorSpaceName(), "NSDeviceCMYKColorSpace");
}
