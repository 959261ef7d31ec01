/*
 * Checks that lighterColor and darkerColor shift red, green and blue by one amount, keep them
 * within 0 to 1 and leave alpha alone.
 */
#include "kit/ColorAdjustment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void expectRGB(const Color& c, float r, float g, float b, float a) {
  EXPECT_EQ(c.space(), Color::Space::CalibratedRGB);
  EXPECT_NEAR(c.redComponent(), r, 1e-6);
  EXPECT_NEAR(c.greenComponent(), g, 1e-6);
  EXPECT_NEAR(c.blueComponent(), b, 1e-6);
  EXPECT_NEAR(c.alpha(), a, 1e-6);
}

TEST(ColorAdjustment, AddsAndLimitsEachChannel) {
  const Color c = Color::calibratedRGB(0.8f, 0.2f, 0.0f, 0.4f);
  expectRGB(lighterColor(c, 0.5), 1.0f, 0.7f, 0.5f, 0.4f);
  expectRGB(darkerColor(c, 0.5), 0.3f, 0.0f, 0.0f, 0.4f);
  expectRGB(lighterColor(c, 0), 0.8f, 0.2f, 0.0f, 0.4f);
}

// In the CMYK case red is 1 - 0.75 = 0.25, less 0.1 is 0.15; green and blue go from 0.75 to 0.65.
TEST(ColorAdjustment, ConvertsOtherSpacesToCalibratedRGB) {
  expectRGB(lighterColor(Color::calibratedWhite(0.25f, 1), 0.25), 0.5f, 0.5f, 0.5f, 1);
  // Device CMYK: each channel 1 - min(1, ink + K).
  expectRGB(darkerColor(Color::deviceCMYK(0.5f, 0, 0, 0.25f, 0.5f), 0.1), 0.15f, 0.65f, 0.65f, 0.5f);
}

TEST(ColorAdjustment, NaNBecomesZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  expectRGB(lighterColor(Color::calibratedRGB(0.5f, 0.5f, 0.5f, 1), nan), 0, 0, 0, 1);
  // NaN plus 0.25 is still NaN, so that channel ends at 0, not 0.25.
  expectRGB(lighterColor(Color::calibratedRGB(std::nanf(""), 0.5f, 1, 1), 0.25), 0, 0.75f, 1, 1);
}

}  // namespace
