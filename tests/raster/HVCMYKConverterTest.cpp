/*
 * Checks the conversion of 8-bit CMYK inks to RGB along two routes. The exact route is compared
 * with known colours and must not brighten as black is added; the approximate route is then
 * compared with the exact one, so its expectations depend on that route being right. Both go
 * through the one shared converter and write three bytes into a buffer the caller supplies.
 */
#include "raster/HVCMYKConverter.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

using RGB = std::array<int, 3>;

RGB exact(int c, int m, int y, int k) {
  unsigned char out[3];
  convertToRGB(HVCMYKConverter::sharedCMYKConverter(), c, m, y, k, out);
  return {out[0], out[1], out[2]};
}

RGB approximate(int c, int m, int y, int k) {
  unsigned char out[3];
  HVCMYKConverter::sharedCMYKConverter()->convertCMYKToApproximateRGB(c, m, y, k, out);
  return {out[0], out[1], out[2]};
}

struct InkCase {
  const char* what;
  int c, m, y, k;
  RGB rgb;
};

// Full inks give the combination's colour, truncated to 8 bits with 4
// fraction bits: e.g. cyan green 0.309804 * 255 * 16 = 1264.0 -> 79.
TEST(HVCMYKConverter, ExactModel) {
  // For quarter cyan, red is (255 + 1) / 2 = 128 and green (255 + 79) / 2 = 167. Black of 64
  // passes as half too, so 167 becomes 83 and 255 becomes 127, both truncated.
  const InkCase cases[] = {
      {"paper", 0, 0, 0, 0, {255, 255, 255}},
      {"full black", 0, 0, 0, 255, {0, 0, 0}},
      {"all three inks", 255, 255, 255, 0, {0, 0, 0}},
      {"cyan", 255, 0, 0, 0, {1, 79, 255}},
      {"magenta", 0, 255, 0, 0, {255, 0, 40}},
      {"yellow", 0, 0, 255, 0, {255, 207, 0}},
      {"cyan and magenta", 255, 255, 0, 0, {22, 0, 42}},
      {"cyan and yellow", 255, 0, 255, 0, {0, 75, 3}},
      {"magenta and yellow", 0, 255, 255, 0, {255, 0, 0}},
      // 64 passes the curve as 128: half paper, half cyan.
      {"quarter cyan", 64, 0, 0, 0, {128, 167, 255}},
      {"quarter cyan, quarter black", 64, 0, 0, 64, {64, 83, 127}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(exact(c.c, c.m, c.y, c.k), c.rgb);
    // The member function must agree with the free convertToRGB that exact() calls.
    unsigned char out[3];
    HVCMYKConverter::sharedCMYKConverter()->convertCMYKToRGB(c.c, c.m, c.y, c.k, out);
    EXPECT_EQ((RGB{out[0], out[1], out[2]}), c.rgb);
  }
}

TEST(HVCMYKConverter, MoreBlackNeverBrightens) {
  std::mt19937 rng(3);
  for (int n = 0; n < 2000; ++n) {
    const int c = rng() % 256, m = rng() % 256, y = rng() % 256;
    RGB previous = exact(c, m, y, 0);
    for (int k = 1; k < 256; ++k) {
      const RGB now = exact(c, m, y, k);
      // Equal neighbours are allowed, since truncation to 8 bits can give two blacks the same
      // value.
      for (int i = 0; i < 3; ++i) ASSERT_LE(now[i], previous[i]) << c << " " << m << " " << y << " k " << k;
      previous = now;
    }
  }
}

// The cube holds the exact colour of each 5-bit ink triple, its 5 bits
// widened back to 8 as (v5 << 3) | (v5 >> 2); any ink reads the cube at its
// top 5 bits, then black.
TEST(HVCMYKConverter, ApproximationIsTheExactColourAtTheCubeCorner) {
  // For v = 100 the top five bits give 96 and v >> 5 gives 3, so the corner is 99; widening v5 =
  // 12 gives the same 99.
  auto corner = [](int v) { return (v & 0xF8) | (v >> 5); };
  for (int c5 = 0; c5 < 32; ++c5)
    for (int m5 = 0; m5 < 32; ++m5)
      for (int y5 = 0; y5 < 32; ++y5) {
        const int c = (c5 << 3) | (c5 >> 2), m = (m5 << 3) | (m5 >> 2), y = (y5 << 3) | (y5 >> 2);
        for (int k : {0, 1, 100, 254, 255}) ASSERT_EQ(approximate(c, m, y, k), exact(c, m, y, k));
      }
  std::mt19937 rng(4);
  for (int n = 0; n < 20000; ++n) {
    const int c = rng() % 256, m = rng() % 256, y = rng() % 256, k = rng() % 256;
    ASSERT_EQ(approximate(c, m, y, k), exact(corner(c), corner(m), corner(y), k)) << c << " " << m << " " << y;
  }
}

TEST(HVCMYKConverter, InksOutsideTheirRangeAreHeldToIt) {
  // Low inks count as 0 and high ones as 255, black included, on both routes.
  EXPECT_EQ(exact(-5, 300, 0, 0), exact(0, 255, 0, 0));
  EXPECT_EQ(approximate(1000, 0, -1, 256), approximate(255, 0, 0, 255));
  EXPECT_EQ(HVCMYKConverter::sharedCMYKConverter(), HVCMYKConverter::sharedCMYKConverter());
}

}  // namespace
