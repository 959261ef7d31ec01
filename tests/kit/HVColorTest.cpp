/*
 * Checks both directions between a colour and its key string, then the round trip and the split
 * into RGB and CMYK. Writing is strict, with three decimals and alpha shown only below 1, while
 * reading is lenient about case, spacing and missing numbers. A colour that is not device CMYK is
 * written as RGB and comes back as calibrated RGB, so its original colour space does not survive
 * the trip.
 */
#include "kit/HVColor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HVColor, KeyStrings) {
  // White levels are written as three equal RGB numbers, and calibrated and device colours give
  // the same text. Components are not clamped, as the -0.5 and 2 show.
  const std::pair<Color, const char*> cases[] = {
      {Color::calibratedWhite(0, 1), "RGB 0.000 0.000 0.000"},
      {Color::deviceWhite(0, 1), "RGB 0.000 0.000 0.000"},
      {Color::calibratedRGB(0, 0, 0, 1), "RGB 0.000 0.000 0.000"},
      {Color::deviceRGB(0, 0, 0, 1), "RGB 0.000 0.000 0.000"},
      {Color::calibratedWhite(1, 0.5f), "RGB 1.000 1.000 1.000 A 0.500"},
      {Color::deviceCMYK(0, 0, 0, 1, 1), "CMYK 0.000 0.000 0.000 1.000"},
      {Color::deviceCMYK(0.1f, 0.2f, 0.3f, 0.4f, 0.25f), "CMYK 0.100 0.200 0.300 0.400 A 0.250"},
      {Color::calibratedRGB(0.12345f, 0.5f, 0.9996f, 1.5f), "RGB 0.123 0.500 1.000"},  // alpha above 1 adds nothing
      {Color::deviceRGB(1, 0.5f, 0.25f, 0), "RGB 1.000 0.500 0.250 A 0.000"},
      {Color::calibratedRGB(-0.5f, 2, 0, 1), "RGB -0.500 2.000 0.000"},
      {Color::clearColor(), "RGB 0.000 0.000 0.000 A 0.000"},
  };
  for (const auto& [color, text] : cases) EXPECT_EQ(keyString(color), text);
}

TEST(HVColor, DecodesKeyStrings) {
  // Missing colour numbers read as 0 and a missing alpha as 1. The alpha needs its A: in "CMYK 1 2
  // 3 4 5" the fifth number is ignored.
  const std::pair<const char*, Color> cases[] = {
      {"RGB 1 0 0", Color::calibratedRGB(1, 0, 0, 1)},
      {"  rgb 1 0 0", Color::calibratedRGB(1, 0, 0, 1)},
      {"RGB 0.5", Color::calibratedRGB(0.5f, 0, 0, 1)},
      {"CMYK 0 0 0 1 A 0.25", Color::deviceCMYK(0, 0, 0, 1, 0.25f)},
      {"cmyk\t0.1 0.2\n0.3 0.4 a 0.5 and more", Color::deviceCMYK(0.1f, 0.2f, 0.3f, 0.4f, 0.5f)},
      {"RGB 1 1 1 A", Color::calibratedRGB(1, 1, 1, 1)},
      {"RGB 1 1 1 A x", Color::calibratedRGB(1, 1, 1, 1)},
      {"RGB 2 -1 1e-1", Color::calibratedRGB(2, -1, 0.1f, 1)},  // not clamped
      {"RGB x 1 1", Color::calibratedRGB(0, 0, 0, 1)},  // the scan stops at x: every number is missing
      {"RGB", Color::calibratedRGB(0, 0, 0, 1)},
      {"CMYK 1 2 3 4 5", Color::deviceCMYK(1, 2, 3, 4, 1)},
  };
  for (const auto& [text, color] : cases) {
    auto decoded = colorFromKeyString(std::string(text));
    ASSERT_TRUE(decoded) << text;
    EXPECT_EQ(*decoded, color) << text << " gave " << keyString(*decoded);
  }
  // The space name must come first and be known, otherwise there is no colour at all rather than
  // black.
  const char* bad[] = {"HSB 1 0 0", "", "   ", "GB 1 1 1", "1 0 0", "A 0.5"};
  for (const char* text : bad) EXPECT_FALSE(colorFromKeyString(std::string(text))) << text;
  EXPECT_FALSE(colorFromKeyString(std::nullopt));
}

TEST(HVColor, RoundTrips) {
  const Color colors[] = {Color::calibratedRGB(0.3f, 0.6f, 0.9f, 1), Color::calibratedRGB(0.0125f, 0.777f, 0.5f, 0.333f),
                          Color::deviceCMYK(0.15f, 0.35f, 0.55f, 0.05f, 0.9f)};
  for (const Color& c : colors) {
    auto back = colorFromKeyString(keyString(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->space(), isCMYKColor(c) ? Color::Space::DeviceCMYK : Color::Space::CalibratedRGB);
    // Three decimals can be off by half of the last digit, 0.0005; the extra 1e-6 leaves room for
    // single-precision error.
    for (int i = 0; i < c.numberOfComponents(); ++i) EXPECT_NEAR(back->component(i), c.component(i), 0.0005 + 1e-6);
    EXPECT_NEAR(back->alpha(), c.alpha(), 0.0005 + 1e-6);
  }
  // Text already in the written form must come back character for character, so rewriting a stored
  // colour does not change it.
  const char* texts[] = {"RGB 0.123 0.456 0.789", "RGB 1.000 0.000 0.333 A 0.250",
                         "CMYK 0.010 0.999 0.500 0.001", "CMYK 0.000 0.000 0.000 1.000 A 0.001"};
  for (const char* text : texts) EXPECT_EQ(keyString(*colorFromKeyString(std::string(text))), text);
}

TEST(HVColor, OnlyDeviceCMYKIsCMYK) {
  EXPECT_TRUE(isCMYKColor(Color::deviceCMYK(0, 0, 0, 0, 1)));
  EXPECT_FALSE(isRGBColor(Color::deviceCMYK(0, 0, 0, 0, 1)));
  // Grey colours count as RGB too.
  for (const Color& c : {Color::calibratedWhite(0.5f, 1), Color::deviceWhite(0.5f, 1), Color::calibratedRGB(1, 0, 0, 1),
                         Color::deviceRGB(1, 0, 0, 1)}) {
    EXPECT_FALSE(isCMYKColor(c)) << c.colorSpaceName();
    EXPECT_TRUE(isRGBColor(c)) << c.colorSpaceName();
  }
}

}  // namespace
