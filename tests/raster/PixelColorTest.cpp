/*
 * Checks the conversions between byte pixels and Color, those between RGBA and CMYKA, and the
 * functions that read or set a pixel's share of black, intensity, hue, saturation and brightness.
 * Fixed cases pin the exact bytes, including rounding and clipping. Seeded random loops then set a
 * value and read it back through the matching getter, with a tolerance for what whole bytes can
 * express. The setters change the pixel in place, so anything needed from the old one is read
 * first.
 */
#include "raster/PixelColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Widened to int so that a failed comparison prints numbers rather than characters, with all
// channels in one check.
std::vector<int> v(const RGBAPixel& p) { return {p.r, p.g, p.b, p.a}; }
std::vector<int> v(const CMYKAPixel& p) { return {p.c, p.m, p.y, p.k, p.a}; }

TEST(PixelColor, PlatformColours) {
  const RGBAPixel rgba = {255, 51, 0, 128};
  const Color c = HVColorFromRGBAPixel(&rgba);
  EXPECT_EQ(c.space(), Color::Space::CalibratedRGB);
  EXPECT_FLOAT_EQ(c.redComponent(), 1.0f);
  EXPECT_FLOAT_EQ(c.greenComponent(), 0.2f);
  EXPECT_FLOAT_EQ(c.alpha(), 128 / 255.0f);

  const CMYKAPixel cmyka = {0, 51, 102, 255, 255};
  const Color k = HVColorFromCMYKAPixel(&cmyka);
  EXPECT_EQ(k.space(), Color::Space::DeviceCMYK);
  EXPECT_FLOAT_EQ(k.yellowComponent(), 0.4f);
  EXPECT_FLOAT_EQ(k.blackComponent(), 1.0f);

  struct Case {
    const char* what;
    Color colour;
    std::vector<int> rgba;
  };
  // Components are scaled by 255 and rounded: 0.5 gives 127.5, so 128. The CMYK case takes 1 - ink
  // - black per channel: 1 - 0.2 - 0.3 = 0.5 is 128, 1 - 0.5 - 0.3 = 0.2 is 51, and 1 - 0.9 - 0.3
  // is below zero, so 0. Alpha is not multiplied in.
  const Case cases[] = {
      {"rounds half up", Color::calibratedRGB(0.5f, 0.25f, 1.0f, 0.5f), {128, 64, 255, 128}},
      {"0.9 is 230", Color::deviceRGB(0.9f, 0.1f, 0.0f, 1.0f), {230, 26, 0, 255}},
      {"white converted", Color::calibratedWhite(0.2f, 1.0f), {51, 51, 51, 255}},
      {"CMYK converted naively", Color::deviceCMYK(0.2f, 0.5f, 0.9f, 0.3f, 0.75f), {128, 51, 0, 191}},
      {"components outside 0..1 held to a byte", Color::calibratedRGB(1.5f, -0.2f, 0.5f, 2.0f), {255, 0, 128, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RGBAPixel p{};
    HVRGBAPixelFromColor(c.colour, &p);
    EXPECT_EQ(v(p), c.rgba);
  }
  CMYKAPixel q{};
  HVCMYKAPixelFromColor(Color::deviceCMYK(0.2f, 0.5f, 0.9f, 0.3f, 0.75f), &q);
  EXPECT_EQ(v(q), (std::vector<int>{51, 128, 230, 77, 191}));
  HVCMYKAPixelFromColor(Color::calibratedRGB(0.8f, 0.4f, 0.2f, 1.0f), &q);
  // The inks are 0.2, 0.6 and 0.8. The smallest becomes black and the others are divided by what
  // black leaves: (0.6 - 0.2) / 0.8 = 0.5 is 128, and (0.8 - 0.2) / 0.8 = 0.75 is 191.
  EXPECT_EQ(v(q), (std::vector<int>{0, 128, 191, 51, 255}));

  for (int b = 0; b < 256; ++b) {  // every byte survives the trip through a colour
    // Alpha runs with red and against green, so colours above their alpha occur too and must come
    // back unscaled.
    const RGBAPixel p = {uint8_t(b), uint8_t(255 - b), uint8_t(b), uint8_t(b)};
    RGBAPixel back{};
    HVRGBAPixelFromColor(HVColorFromRGBAPixel(&p), &back);
    ASSERT_EQ(v(back), v(p));
    const CMYKAPixel k5 = {uint8_t(b), uint8_t(b), uint8_t(255 - b), uint8_t(b), uint8_t(255 - b)};
    CMYKAPixel kback{};
    HVCMYKAPixelFromColor(HVColorFromCMYKAPixel(&k5), &kback);
    ASSERT_EQ(v(kback), v(k5));
  }
}

TEST(PixelColor, CMYKAndRGBConversionsLeaveAlphaAlone) {
  const CMYKAPixel a = {10, 20, 30, 40, 0};
  RGBAPixel rgba = {1, 2, 3, 77};
  HVConvertCMYKAToRGBAPixel(&a, &rgba);
  // Each channel is 255 - ink - black, here 255 - 10 - 40 = 205. The 77 is the target's old alpha,
  // not the source's 0.
  EXPECT_EQ(v(rgba), (std::vector<int>{205, 195, 185, 77}));
  const CMYKAPixel heavy = {200, 100, 0, 100, 9};
  HVConvertCMYKAToRGBAPixel(&heavy, &rgba);
  // 255 - 200 - 100 is negative and stops at 0 instead of wrapping.
  EXPECT_EQ(v(rgba), (std::vector<int>{0, 55, 155, 77}));

  const RGBAPixel src = {200, 100, 50, 0};
  CMYKAPixel out = {9, 9, 9, 9, 66};
  HVConvertRGBAToCMYKAPixel(&src, &out, 255);  // all the grey part into black
  // The inks 55, 155 and 205 share a grey of 55, which moves into black by plain subtraction,
  // without the division used when converting from a Color.
  EXPECT_EQ(v(out), (std::vector<int>{0, 100, 150, 55, 66}));
  HVConvertRGBAToCMYKAPixel(&src, &out, 0);
  EXPECT_EQ(v(out), (std::vector<int>{55, 155, 205, 0, 66}));
}

TEST(PixelColor, ShareOfBlack) {
  CMYKAPixel p = {50, 80, 60, 50, 200};
  // Grey is the smallest of C, M and Y, here 50, plus the black of 50. Black's share is 50 * 255 /
  // 100 = 127, truncated.
  EXPECT_EQ(HVCMYKAPixelKRatio(&p), 127);
  HVSetCMYKAPixelKRatio(&p, 255);
  // The whole grey of 100 moves into black, so each ink falls by the 50 that black gains; a ratio
  // of 0 moves it all back. The shown colour stays the same.
  EXPECT_EQ(v(p), (std::vector<int>{0, 30, 10, 100, 200}));
  HVSetCMYKAPixelKRatio(&p, 0);
  EXPECT_EQ(v(p), (std::vector<int>{100, 130, 110, 0, 200}));
  const CMYKAPixel none = {0, 0, 0, 0, 0};
  // No grey at all would mean dividing by zero; the answer is 0.
  EXPECT_EQ(HVCMYKAPixelKRatio(&none), 0);
  // More grey than one byte of black holds: the rest stays in C, M and Y.
  CMYKAPixel dark = {200, 200, 200, 200, 255};
  HVSetCMYKAPixelKRatio(&dark, 255);
  // The grey totals 400 and black stops at 255, so 400 - 255 = 145 stays in each ink.
  EXPECT_EQ(v(dark), (std::vector<int>{145, 145, 145, 255, 255}));
}

TEST(PixelColor, Intensity) {
  const RGBAPixel orange = {200, 100, 50, 0};
  // The channels are weighted: a plain mean of (200, 100, 50) would be 116.
  EXPECT_EQ(HVRGBAPixelIntensity(&orange), 124);
  const CMYKAPixel ink = {10, 20, 30, 40, 0};
  EXPECT_EQ(HVCMYKAPixelIntensity(&ink), 196);  // of (205, 195, 185)
  const CMYKAPixel over = {200, 200, 200, 200, 0};
  EXPECT_EQ(HVCMYKAPixelIntensity(&over), 0);

  struct Case {
    const char* what;
    RGBAPixel pixel;
    int target;
    std::vector<int> result;
  };
  // Intensity 62 is half of 124, so the second case halves each channel. In the third, scaling
  // alone would push red past 255; red stops there and the others move toward white. Their
  // distances from 255, 67 and 134, keep the 1 to 2 proportion of the scaled (255, 127, 0).
  const Case cases[] = {
      {"black becomes grey", {0, 0, 0, 7}, 90, {90, 90, 90, 7}},
      {"darker by scaling", {200, 100, 50, 7}, 62, {100, 50, 25, 7}},
      {"brighter toward white when scaling would pass 255", {200, 100, 0, 7}, 200, {255, 188, 121, 7}},
      {"white stays white", {255, 255, 255, 7}, 255, {255, 255, 255, 7}},
      {"a target above 255 is white", {255, 255, 255, 7}, 400, {255, 255, 255, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RGBAPixel p = c.pixel;
    HVSetRGBAPixelIntensity(&p, c.target);
    EXPECT_EQ(v(p), c.result);
  }

  CMYKAPixel black = {0, 0, 0, 255, 3};  // all black: the ratio 255 stays
  HVSetCMYKAPixelIntensity(&black, 90);
  // Grey 90 needs 255 - 90 = 165 of ink, all of it in K.
  EXPECT_EQ(v(black), (std::vector<int>{0, 0, 0, 165, 3}));

  std::mt19937 rng(8);
  // The target is met within rounding, away from near-black colours (whose
  // truncated intensity misleads the move toward white).
  for (int n = 0; n < 20000; ++n) {
    RGBAPixel p = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
    const int target = static_cast<int>(rng() % 256);
    // Measured before the setter overwrites the pixel.
    const bool bright = HVRGBAPixelIntensity(&p) >= 64;
    HVSetRGBAPixelIntensity(&p, target);
    if (bright) {
      ASSERT_NEAR(HVRGBAPixelIntensity(&p), target, 3) << int(p.r) << " " << int(p.g) << " " << int(p.b);
    }
    // Ink and black add up to at most 127 + 63 = 190, so no shown channel starts below 65 and the
    // near-black exception is not needed here.
    CMYKAPixel q = {uint8_t(rng() % 128), uint8_t(rng() % 128), uint8_t(rng() % 128), uint8_t(rng() % 64), 0};
    HVSetCMYKAPixelIntensity(&q, target);
    ASSERT_NEAR(HVCMYKAPixelIntensity(&q), target, 4);
  }
}

TEST(PixelColor, Hue) {
  struct Case {
    RGBAPixel pixel;
    int hue;
  };
  // Hue is in tenths of a degree. Red reads 3600, because 0 stands for grey. In (125, 200, 50) red
  // is halfway between the extremes, hence 900, midway from yellow to green. In (200, 50, 100)
  // blue is a third of the way up, so 200 below 3600.
  const Case cases[] = {{{255, 0, 0, 0}, 3600},   {{255, 255, 0, 0}, 600},  {{0, 255, 0, 0}, 1200},
                        {{0, 255, 255, 0}, 1800}, {{0, 0, 255, 0}, 2400},   {{255, 0, 255, 0}, 3000},
                        {{90, 90, 90, 0}, 0},     {{125, 200, 50, 0}, 900}, {{200, 50, 100, 0}, 3400}};
  for (const auto& c : cases) EXPECT_EQ(HVRGBAPixelHue(&c.pixel), c.hue) << v(c.pixel)[0] << " " << v(c.pixel)[1];
  const CMYKAPixel greenInk = {255, 0, 255, 99, 0};  // K is ignored
  EXPECT_EQ(HVCMYKAPixelHue(&greenInk), 1200);

  struct SetCase {
    RGBAPixel pixel;
    int hue;
    std::vector<int> result;
  };
  // The largest and smallest values are kept and handed to the channels the hue calls for; the
  // third is placed between them, 50 + 150 / 2 = 125 for hue 900. Grey has no spread and stays as
  // it is.
  const SetCase sets[] = {
      {{200, 50, 50, 9}, 1200, {50, 200, 50, 9}},
      {{200, 50, 50, 9}, 600, {200, 200, 50, 9}},
      {{200, 50, 50, 9}, 900, {125, 200, 50, 9}},
      {{200, 50, 50, 9}, 3600, {200, 50, 50, 9}},
      {{70, 70, 70, 9}, 1200, {70, 70, 70, 9}},
  };
  for (const auto& s : sets) {
    RGBAPixel p = s.pixel;
    HVSetRGBAPixelHue(&p, s.hue);
    EXPECT_EQ(v(p), s.result) << s.hue;
  }
  CMYKAPixel ink = {200, 50, 50, 7, 1};
  HVSetCMYKAPixelHue(&ink, 1200);
  // Without K the inks show (55, 205, 205); turned to green that is (55, 205, 55), or inks (200,
  // 50, 200).
  EXPECT_EQ(v(ink), (std::vector<int>{200, 50, 200, 7, 1}));

  std::mt19937 rng(9);
  for (int n = 0; n < 20000; ++n) {  // the lightest and darkest values stay, the hue is met
    RGBAPixel p = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
    const int mx = std::max({p.r, p.g, p.b}), mn = std::min({p.r, p.g, p.b});
    // With a small spread, one byte step turns the hue too far to test usefully.
    if (mx - mn < 20) continue;
    const int hue = static_cast<int>(rng() % 3600);
    HVSetRGBAPixelHue(&p, hue);
    ASSERT_EQ(std::max({p.r, p.g, p.b}), mx);
    ASSERT_EQ(std::min({p.r, p.g, p.b}), mn);
    // The remainder makes red's 3600 equal to a target of 0.
    const int diff = std::abs(HVRGBAPixelHue(&p) % 3600 - hue);
    // Distance is measured round the circle: 3599 and 1 are 2 apart. The tolerance is one byte
    // step of the middle channel, 600 / spread, plus 1.
    ASSERT_LE(std::min(diff, 3600 - diff), 600 / (mx - mn) + 1) << hue;
  }
}

TEST(PixelColor, Saturation) {
  const RGBAPixel orange = {200, 100, 50, 0};
  // (200 - 50) * 255 / 200 = 191, truncated.
  EXPECT_EQ(HVRGBAPixelSaturation(&orange), 191);
  const RGBAPixel black = {0, 0, 0, 0};
  EXPECT_EQ(HVRGBAPixelSaturation(&black), 0);
  const CMYKAPixel ink = {0, 100, 200, 50, 0};
  // K is left out; with it the pixel would show (205, 105, 5) and give 248.
  EXPECT_EQ(HVCMYKAPixelSaturation(&ink), 200);  // of (255, 155, 55)

  RGBAPixel p = orange;
  HVSetRGBAPixelSaturation(&p, 255);
  // The smallest value drops to 0 and green keeps its place a third of the way up, 200 / 3 = 67,
  // so the hue stays.
  EXPECT_EQ(v(p), (std::vector<int>{200, 67, 0, 0}));
  HVSetRGBAPixelSaturation(&p, 0);
  EXPECT_EQ(v(p), (std::vector<int>{200, 200, 200, 0}));
  HVSetRGBAPixelSaturation(&p, 100);  // grey has no direction to saturate in
  EXPECT_EQ(v(p), (std::vector<int>{200, 200, 200, 0}));

  CMYKAPixel q = ink;
  HVSetCMYKAPixelSaturation(&q, 0);
  EXPECT_EQ(v(q), (std::vector<int>{0, 0, 0, 50, 0}));

  std::mt19937 rng(10);
  for (int n = 0; n < 20000; ++n) {
    RGBAPixel r = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
    const int mx = std::max({r.r, r.g, r.b});
    // Greys cannot be saturated, and in dark pixels one byte step changes the saturation by 255 /
    // mx, more than 6 below 40.
    if (mx < 40 || mx == std::min({r.r, r.g, r.b})) continue;
    const int s = static_cast<int>(rng() % 256);
    HVSetRGBAPixelSaturation(&r, s);
    ASSERT_EQ(std::max({r.r, r.g, r.b}), mx);
    ASSERT_NEAR(HVRGBAPixelSaturation(&r), s, 255 / mx + 2);
  }
}

TEST(PixelColor, Brightness) {
  const RGBAPixel orange = {200, 100, 50, 0};
  EXPECT_EQ(HVRGBAPixelBrightness(&orange), 200);
  const CMYKAPixel over = {200, 200, 200, 200, 0};
  // Brightness is the largest shown channel, 255 - 200 - 200, and unlike the intensity it is not
  // held at 0.
  EXPECT_EQ(HVCMYKAPixelBrightness(&over), -145);
  const CMYKAPixel ink = {10, 60, 20, 5, 0};
  EXPECT_EQ(HVCMYKAPixelBrightness(&ink), 240);

  RGBAPixel p = orange;
  HVSetRGBAPixelBrightness(&p, 100);
  EXPECT_EQ(v(p), (std::vector<int>{100, 50, 25, 0}));
  RGBAPixel black = {0, 0, 0, 4};
  HVSetRGBAPixelBrightness(&black, 77);
  // Black has no proportions to scale, so it becomes a neutral grey.
  EXPECT_EQ(v(black), (std::vector<int>{77, 77, 77, 4}));

  CMYKAPixel white = {0, 0, 0, 0, 3};
  HVSetCMYKAPixelBrightness(&white, 100);
  EXPECT_EQ(v(white), (std::vector<int>{155, 155, 155, 0, 3}));
  CMYKAPixel full = {255, 255, 255, 255, 3};  // shows black; half its grey is black ink
  HVSetCMYKAPixelBrightness(&full, 100);
  // Grey 100 needs 155 of ink. The old ratio, 255 * 255 / 510 = 127, puts 155 * 127 / 255 = 77
  // into black and leaves 78 in each ink.
  EXPECT_EQ(v(full), (std::vector<int>{78, 78, 78, 77, 3}));

  CMYKAPixel q = {10, 60, 20, 5, 0};  // shows (240, 190, 230); ratio 5 * 255 / 15 = 85
  HVSetCMYKAPixelBrightness(&q, 120);
  // (120, 95, 115) -> inks (135, 160, 140), then a third of the 135 of grey into black.
  EXPECT_EQ(v(q), (std::vector<int>{90, 115, 95, 45, 0}));
  EXPECT_EQ(HVCMYKAPixelBrightness(&q), 120);
}

}  // namespace
