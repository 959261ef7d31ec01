// Span functions: which bitmap pixels a run samples, and the edge cases of
// the pointer and interpolation members.
#include "raster/HVBitmapAffineFunctions.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Color.h"

namespace {

// A bitmap whose pixel (x, y) holds R = 10·x + 1, G = 10·y + 1.
std::shared_ptr<HVBitmap> coordinates(int spp, bool alpha, int w = 8, int h = 6) {
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, w, h, 8, spp, alpha, false, NSDeviceRGBColorSpace);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Memory holds the top row first while y counts from the bottom: with h = 6, y = 0 goes to
      // stored row 5.
      unsigned char* p = b->bitmapData() + (h - 1 - y) * b->bytesPerRow() + x * spp;
      p[0] = static_cast<unsigned char>(10 * x + 1), p[1] = static_cast<unsigned char>(10 * y + 1), p[2] = 7;
      if (alpha) p[3] = 255;
    }
  return b;
}

// A grey bitmap (generic members) with the same columns in R, G and B.
std::shared_ptr<HVBitmap> greyColumns(int w = 8, int h = 6) {
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, w, h, 8, 1, false, false, NSDeviceWhiteColorSpace);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->bitmapData()[(h - 1 - y) * b->bytesPerRow() + x] = static_cast<unsigned char>(10 * x + 1);
  return b;
}

// Runs the span over a cleared screen of four bytes a pixel and turns the chosen channel back into
// a position: a byte of 31 gives (31 - 1) / 10 = 3.
std::vector<int> sampledColumns(HVAffineSpanFunction span, HVBitmap& b, double x, double y, double dx, double dy,
                                int count, int channel = 0) {
  std::vector<unsigned char> screen(size_t(count) * 4, 0);
  span(&b, x, y, dx, dy, count, screen.data());
  std::vector<int> out;
  for (int k = 0; k < count; ++k) out.push_back((screen[size_t(k) * 4 + channel] - 1) / 10);
  return out;
}

TEST(AffineSpan, SampledColumnsForEveryKindOfMember) {
  struct Case {
    double x, dx;
    std::vector<int> columns;
  };
  // A column is the floor of x + k·dx. From 7.5 by -1.25 the run visits 7.5, 6.25, 5, 3.75, 2.5
  // and 1.25, hence 7, 6, 5, 3, 2, 1.
  const Case cases[] = {
      {0.0, 1.0, {0, 1, 2, 3, 4, 5, 6, 7}},  // identity
      {0.25, 0.5, {0, 0, 1, 1, 2, 2, 3}},
      {3.0, -0.5, {3, 2, 2, 1, 1, 0, 0}},  // idx = -1, fraction one half
      {7.5, -1.25, {7, 6, 5, 3, 2, 1}},
  };
  auto rgb = coordinates(3, false), rgba = coordinates(4, true), grey = greyColumns();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The expected list sets the length of the run, and none is long enough to carry it outside
    // columns 0 to 7.
    const int n = int(c.columns.size());
    EXPECT_EQ(sampledColumns(affineCompositeFunction(*rgb), *rgb, c.x, 2.5, c.dx, 0, n), c.columns);
    EXPECT_EQ(sampledColumns(affineCompositeFunction(*rgba), *rgba, c.x, 2.5, c.dx, 0, n), c.columns);
    EXPECT_EQ(sampledColumns(affineCompositeFunction(*grey), *grey, c.x, 2.5, c.dx, 0, n), c.columns);
  }
}

TEST(AffineSpan, IdentityCopiesARowUnchanged) {
  auto rgba = coordinates(4, true);
  // No byte of the source row is 99, so a byte left unwritten would show in the comparison.
  std::vector<unsigned char> screen(8 * 4, 99);
  affineCompositeFunction(*rgba)(rgba.get(), 0, 4, 1, 0, 8, screen.data());
  const unsigned char* row = rgba->bitmapData() + (6 - 1 - 4) * rgba->bytesPerRow();
  EXPECT_EQ(std::vector<unsigned char>(row, row + 32), screen);
}

TEST(AffineSpan, RotatedRunChangesRowWhenTheFractionCarries) {
  auto rgb = coordinates(3, false, 16, 16);
  // The second sample lies at (0.875, 1.25): the row moves from 0 to 1 while the column stays 0,
  // so the two carries must be independent.
  const double x = 0.125, y = 0.875, dx = 0.75, dy = 0.375;  // exact in 8.24
  for (auto* span : {affineCompositeFunction(*rgb), affineFadeFunction(*rgb)}) {
    std::vector<unsigned char> screen(12 * 4, 0);
    span(rgb.get(), x, y, dx, dy, 12, screen.data());
    for (int k = 0; k < 12; ++k) {
      const int ix = int(x + k * dx), iy = int(y + k * dy);
      if (span == affineCompositeFunction(*rgb)) {
        EXPECT_EQ(screen[size_t(k) * 4 + 0], 10 * ix + 1) << k;
        EXPECT_EQ(screen[size_t(k) * 4 + 1], 10 * iy + 1) << k;
      } else {
        // Over a cleared screen the fade leaves three quarters of the sample, rounded down: row 1
        // holds 11, and 3 · 11 / 4 = 8.
        EXPECT_EQ(screen[size_t(k) * 4 + 1], 3 * (10 * iy + 1) / 4) << k;
      }
    }
  }
  // Downwards and leftwards, across rows and columns at once.
  std::vector<unsigned char> screen(10 * 4, 0);
  // The tenth sample falls at (2.0, 2.875), so the whole run stays inside the 16 × 16 bitmap.
  affineCompositeFunction(*rgb)(rgb.get(), 15.5, 15.25, -1.5, -1.375, 10, screen.data());
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(screen[size_t(k) * 4 + 0], 10 * int(std::floor(15.5 - 1.5 * k)) + 1) << k;
    EXPECT_EQ(screen[size_t(k) * 4 + 1], 10 * int(std::floor(15.25 - 1.375 * k)) + 1) << k;
  }
}

TEST(AffineSpan, InterpolationFadesTheOutermostHalfPixel) {
  auto rgba = HVBitmap::initWithBitmapDataPlanes(nullptr, 4, 3, 8, 4, true, false, NSDeviceRGBColorSpace);
  // One loop over 12 pixels relies on rows of 4 · 4 = 16 bytes with no padding between them.
  for (int i = 0; i < 12; ++i) {
    unsigned char* p = rgba->bitmapData() + i * 4;
    p[0] = 200, p[1] = 100, p[2] = 40, p[3] = 255;
  }
  unsigned char s[4] = {0, 0, 0, 0};
  // x = 0.25: the first column weighs 192/256, the transparent outside 64/256;
  // y = 1.5 lies on a row centre.
  affineInterpolationFunction(*rgba)(rgba.get(), 0.25, 1.5, 1, 0, 1, s);
  // 200 · 192 / 256 = 150, and alpha 255 · 192 / 256 = 191.25 is cut to 191.
  EXPECT_EQ(std::vector<int>(s, s + 4), (std::vector<int>{150, 75, 30, 191}));
  // Well inside, a uniform bitmap interpolates to itself.
  affineInterpolationFunction(*rgba)(rgba.get(), 1.7, 1.2, 1, 0, 1, s);
  EXPECT_EQ(std::vector<int>(s, s + 4), (std::vector<int>{200, 100, 40, 255}));
  // The generic member reads the same through the composite function.
  auto rgb = HVBitmap::initWithBitmapDataPlanes(nullptr, 4, 3, 8, 3, false, true, NSDeviceRGBColorSpace);
  std::fill(rgb->planes()[0], rgb->planes()[0] + 12, 200);
  std::fill(rgb->planes()[1], rgb->planes()[1] + 12, 100);
  std::fill(rgb->planes()[2], rgb->planes()[2] + 12, 40);
  unsigned char g[4] = {0, 0, 0, 0};
  affineInterpolationFunction(*rgb)(rgb.get(), 0.25, 1.5, 1, 0, 1, g);
  // This bitmap has no alpha plane, yet alpha comes out as 191: a pixel inside counts as 255 and
  // the outside as transparent.
  EXPECT_EQ(std::vector<int>(g, g + 4), (std::vector<int>{150, 75, 30, 191}));
}

TEST(AffineSpan, OpaqueRGBA32FadesLikeRGB24) {
  auto rgba = coordinates(4, true), rgb = coordinates(3, false);
  std::vector<unsigned char> a(8 * 4), b(8 * 4);
  // Both screens start from the same bytes, so a difference afterwards can only come from the two
  // fade functions.
  for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<unsigned char>(i * 37);
  affineFadeFunction(*rgba)(rgba.get(), 0, 1, 1, 0.5, 8, a.data());
  affineFadeFunction(*rgb)(rgb.get(), 0, 1, 1, 0.5, 8, b.data());
  EXPECT_EQ(a, b);
  EXPECT_EQ(affineFadeFunction(*rgba), affineFadeRGBA32);
  EXPECT_EQ(affineFadeFunction(*rgb), affineFadeRGB24);
}

TEST(AffineSpan, FixedPointConversion) {
  struct Case {
    double v;
    int i, f;
  };
  // The whole part is the floor and the fraction is never negative, in units of 2^-24: -0.25 is -1
  // + 0.75, and 0.75 · 2^24 = 3 << 22.
  const Case cases[] = {
      {0.25, 0, 1 << 22},         {-0.25, -1, 3 << 22},   {3.0, 3, 0},  {-0.5, -1, 1 << 23},
      {-1e-20, 0, 0},  // the fraction rounds up to a whole unit and carries
  };
  for (const Case& c : cases) {
    const HVFixed f = HVFixed::from(c.v);
    EXPECT_EQ(f.i, c.i) << c.v;
    EXPECT_EQ(f.f, c.f) << c.v;
  }
  HVFixed p = HVFixed::from(0.75);
  // Adding -0.5 means adding -1 and one half: the fractions sum to 1.25, carry one unit, and leave
  // 0.25, which is 1 << 22.
  p.step(HVFixed::from(-0.5));
  EXPECT_EQ(p.raw(), 1 << 22);
}

}  // namespace
