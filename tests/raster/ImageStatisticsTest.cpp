// Histograms, colour counts, signatures, plane extraction and rectangle
// fills, checked on every layout against counts made pixel by pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "raster/HVBitmap.h"
#include "raster/HVBitmapRectangle.h"
#include "raster/HVColorCounter.h"
#include "raster/HVImageHistogram.h"
#include "raster/HVImageSignature.h"
#include "raster/HVPlaneExtract.h"
#include "raster/PixelRow.h"
#include "support/Bitmaps.h"

namespace {

using testsupport::colourSamples;

// Grey, black, RGB and CMYK at 1 to 16 bits, with and without alpha, meshed and planar.
std::vector<testsupport::BitmapLayout> allLayouts() {
  return testsupport::packedLayouts(
      {NSCalibratedWhiteColorSpace, NSDeviceBlackColorSpace, NSCalibratedRGBColorSpace, NSDeviceCMYKColorSpace},
      {1, 2, 4, 8, 16});
}

bool isCMYK(const BitmapImageRep& b) { return b.colorSpaceName() == NSDeviceCMYKColorSpace; }

// One straight pixel at (x, memory row), five bytes (CMYKA, or RGBA and a 0).
std::array<int, 5> pixelAt(const BitmapImageRep& b, int x, int row) {
  // All pixel-by-pixel expectations of the EveryLayout tests come through this function, so they
  // rest on HVGetRowCMYKA and HVGetRowRGBA reading each layout correctly.
  if (isCMYK(b)) {
    CMYKAPixel p;
    HVGetRowCMYKA(b.planes(), &p, x, row, 1, b.bytesPerRow(), b.bitsPerSample(), b.samplesPerPixel(),
                  b.colorSpaceName(), b.isPlanar(), b.hasAlpha());
    return {p.c, p.m, p.y, p.k, p.a};
  }
  RGBAPixel p;
  HVGetRowRGBA(b.planes(), &p, x, row, 1, b.bytesPerRow(), b.bitsPerSample(), b.samplesPerPixel(),
               b.colorSpaceName(), b.isPlanar(), b.hasAlpha());
  return {p.r, p.g, p.b, p.a, 0};
}

std::array<int, 3> rgbOf(const BitmapImageRep& b, const std::array<int, 5>& p) {
  if (!isCMYK(b)) return {p[0], p[1], p[2]};
  // Ink and black add up before the subtraction, and the result is held at 0: 200 + 100 gives 0,
  // while 0 + 100 gives 155. Alpha plays no part.
  auto ink = [](int v, int k) { return std::max(0, 255 - (v + k)); };
  return {ink(p[0], p[3]), ink(p[1], p[3]), ink(p[2], p[3])};
}

class EveryLayout : public ::testing::Test {
 protected:
  // A few sizes, so runs of 256 and 512 pixels end inside a row as well.
  template <class Check>
  void forEach(Check&& check) {
    // The generator starts from the same seed in each test but runs on through all layouts and
    // sizes, so adding or moving a layout changes the random pixels of those after it.
    std::mt19937 rng(7);
    for (const testsupport::BitmapLayout& l : allLayouts())
      for (auto [w, h] : {std::pair{5, 3}, std::pair{1, 1}, std::pair{600, 2}}) {
        auto b = testsupport::makeRandomBitmap(l, w, h, rng);
        ASSERT_TRUE(b) << l.describe();
        SCOPED_TRACE(l.describe() + " " + std::to_string(w) + "x" + std::to_string(h));
        // A fatal assertion inside check returns from that one call only, so the loop goes on with
        // the next size or layout; the trace tells which bitmap failed.
        check(*b);
      }
  }
};

TEST_F(EveryLayout, HistogramsMatchAPixelByPixelCount) {
  forEach([](const BitmapImageRep& b) {
    int expected[5][256] = {};
    // Alpha is channel 4 for CMYK and channel 3 otherwise. Without CMYK, channel 4 of expected
    // stays zero and is still compared below.
    const int channels = isCMYK(b) ? 5 : 4;
    for (int row = 0; row < b.pixelsHigh(); ++row)
      for (int x = 0; x < b.pixelsWide(); ++x) {
        const auto p = pixelAt(b, x, row);
        for (int c = 0; c < channels; ++c) ++expected[c][p[static_cast<size_t>(c)]];
      }
    int counts[5][256];
    // Filling the array with junk exposes any entry that imageHistogram adds to without clearing,
    // or leaves unwritten.
    std::memset(counts, 0x55, sizeof counts);  // cleared first
    imageHistogram(b, counts);
    for (int c = 0; c < 5; ++c)
      for (int v = 0; v < 256; ++v) ASSERT_EQ(counts[c][v], expected[c][v]) << "channel " << c << " level " << v;
  });
}

TEST_F(EveryLayout, ColourCountsMatchADirectCount) {
  forEach([](const BitmapImageRep& b) {
    // The set drops duplicates, so its size is the number of distinct RGB triples, whatever the
    // alpha or the mix of inks behind them.
    std::set<std::array<int, 3>> colours;
    for (int row = 0; row < b.pixelsHigh(); ++row)
      for (int x = 0; x < b.pixelsWide(); ++x) colours.insert(rgbOf(b, pixelAt(b, x, row)));
    EXPECT_EQ(numberOfColors(b), static_cast<int>(colours.size()));
  });
}

TEST_F(EveryLayout, SignaturesMatchMeansOverTheAreas) {
  forEach([](const BitmapImageRep& b) {
    const int w = b.pixelsWide(), h = b.pixelsHigh();
    auto digit = [&](int x0, int x1, int y0, int y1) {
      // Each start is clamped before its end because it serves as the end's lower bound;
      // std::clamp needs that bound to be no greater than the upper one. An area wholly outside
      // becomes empty.
      x0 = std::clamp(x0, 0, w), x1 = std::clamp(x1, x0, w), y0 = std::clamp(y0, 0, h), y1 = std::clamp(y1, y0, h);
      long long sum[3] = {0, 0, 0};
      for (int row = y0; row < y1; ++row)
        for (int x = x0; x < x1; ++x) {
          const auto p = pixelAt(b, x, row);
          // A CMYK pixel may count below zero here, as 255 - 255 - 255 = -255, and so lowers the
          // sum of its area. Only the sum is held at 0, unlike in rgbOf, which clamps each pixel.
          for (int c = 0; c < 3; ++c)
            sum[c] += isCMYK(b) ? 255 - p[static_cast<size_t>(c)] - p[3] : p[static_cast<size_t>(c)];
        }
      // An empty area would divide by zero; with n = 1 and sums of 0 it gives '0'.
      const long long n = std::max(1, (x1 - x0) * (y1 - y0));
      // The shift keeps the top two bits of the mean, so 192 to 255 gives 3 and 64 to 127 gives 1.
      auto level = [&](long long s) { return s <= 0 ? 0 : static_cast<int>((s / n) >> 6); };
      // Green weighs 16, red 4 and blue 1. The digits thus run from '0' for black to '0' + 63 =
      // 'o' for white.
      return static_cast<char>('0' + 16 * level(sum[1]) + 4 * level(sum[0]) + level(sum[2]));
    };
    std::string expected;
    // Nine digits for a 3 × 3 grid are followed by 25 for a 5 × 5 one, row by row from the top of
    // memory. Each cell reaches half a cell beyond its sides, so neighbours overlap: with w = 600
    // and n = 3, j = 0 covers -100 to 300, clipped to 0 to 300, and j = 1 covers 100 to 500.
    for (int n : {3, 5})
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          expected += digit(int((j - 0.5) * w / n), int((j + 1.5) * w / n), int((i - 0.5) * h / n),
                            int((i + 1.5) * h / n));
    EXPECT_EQ(imageSignature(b), expected);
  });
}

TEST_F(EveryLayout, PlanesHoldTheirSamples) {
  forEach([](const BitmapImageRep& b) {
    const int spp = b.samplesPerPixel();
    // When there is alpha, this is also its sample index. A grey bitmap with alpha has two
    // samples, so alpha is sample 1 in the bitmap but byte 3 of the RGBA pixel.
    const int colours = spp - (b.hasAlpha() ? 1 : 0);
    // Indexes just past either end must give no plane.
    EXPECT_FALSE(extractPlane(b, spp));
    EXPECT_FALSE(extractPlane(b, -1));
    for (int s = 0; s < spp; ++s) {
      auto plane = extractPlane(b, s);
      ASSERT_TRUE(plane);
      // Whatever the depth and colour space of the source, a plain extracted plane is one 8-bit
      // grey sample per pixel.
      EXPECT_EQ(plane->bitsPerSample(), 8);
      EXPECT_EQ(plane->samplesPerPixel(), 1);
      EXPECT_EQ(plane->colorSpaceName(), NSCalibratedWhiteColorSpace);
      // The straight pixel's byte: alpha last in both pixel kinds.
      const size_t index = s == colours && b.hasAlpha() ? (isCMYK(b) ? 4 : 3) : static_cast<size_t>(s);
      for (int row = 0; row < b.pixelsHigh(); ++row)
        for (int x = 0; x < b.pixelsWide(); ++x)
          ASSERT_EQ(plane->bitmapData()[row * plane->bytesPerRow() + x], pixelAt(b, x, row)[index])
              << "plane " << s << " at " << x << "," << row;
    }
  });
}

TEST_F(EveryLayout, PlanesKeepingTheLayoutHoldOnlyTheirSample) {
  forEach([](const BitmapImageRep& b) {
    const int spp = b.samplesPerPixel();
    const bool grey = colourSamples(b.colorSpaceName()) == 1;
    // Without alpha this is -1, which matches no s, so each sample then takes the colour branch.
    const int alphaIndex = b.hasAlpha() ? spp - 1 : -1;
    for (int s = 0; s < spp; ++s) {
      auto kept = extractPlane(b, s, true);
      ASSERT_TRUE(kept);
      EXPECT_EQ(kept->bitsPerSample(), b.bitsPerSample());
      EXPECT_EQ(kept->samplesPerPixel(), spp);
      EXPECT_EQ(kept->isPlanar(), b.isPlanar());
      EXPECT_EQ(kept->colorSpaceName(), b.colorSpaceName());
      // What writing the chosen sample alone gives, pixel by pixel.
      auto expected = HVBitmap::initWithBitmapDataPlanes(nullptr, b.pixelsWide(), b.pixelsHigh(), b.bitsPerSample(),
                                                         spp, b.hasAlpha(), b.isPlanar(), b.colorSpaceName());
      for (int row = 0; row < b.pixelsHigh(); ++row)
        for (int x = 0; x < b.pixelsWide(); ++x) {
          const auto p = pixelAt(b, x, row);
          if (isCMYK(b)) {
            // Samples that are not chosen become 0, but alpha stays 255 so that a chosen ink is
            // not scaled away. When alpha itself is chosen, the inks are all 0.
            uint8_t q[5] = {0, 0, 0, 0, 255};
            if (s == alphaIndex) q[4] = static_cast<uint8_t>(p[4]);
            else q[s] = static_cast<uint8_t>(p[static_cast<size_t>(s)]);
            HVPutRowCMYKA(expected->planes(), reinterpret_cast<CMYKAPixel*>(q), x, row, 1, expected->bytesPerRow(),
                          b.bitsPerSample(), spp, b.colorSpaceName(), b.isPlanar());
          } else {
            uint8_t q[4] = {0, 0, 0, 255};
            // The pixel has three colour bytes but a grey bitmap only one colour sample, so its
            // value goes into all three; setting one alone would not describe a grey.
            if (s == alphaIndex) q[3] = static_cast<uint8_t>(p[3]);
            else if (grey) q[0] = q[1] = q[2] = static_cast<uint8_t>(p[0]);
            else q[s] = static_cast<uint8_t>(p[static_cast<size_t>(s)]);
            HVPutRowRGBA(expected->planes(), reinterpret_cast<RGBAPixel*>(q), x, row, 1, expected->bytesPerRow(),
                         b.bitsPerSample(), spp, b.colorSpaceName(), b.isPlanar(), b.hasAlpha());
          }
        }
      for (int row = 0; row < b.pixelsHigh(); ++row)
        for (int x = 0; x < b.pixelsWide(); ++x) ASSERT_EQ(pixelAt(*kept, x, row), pixelAt(*expected, x, row));
    }
  });
}

TEST_F(EveryLayout, RectangleFillsEqualPixelByPixelWrites) {
  // These components fall on whole bytes, 51, 153 and 204, so the RGBA expectation below can be
  // written out directly.
  const Color colour = Color::calibratedRGB(0.2f, 0.6f, 0.8f, 1.0f);
  forEach([&](BitmapImageRep& b) {
    const int w = b.pixelsWide(), h = b.pixelsHigh();
    // Starting from the same random pixels means that the comparison also catches writes outside
    // the rectangle.
    HVBitmap expected(BitmapImageRep{b});
    // Lower-left corner (1, 1), 3 × 5, clipped by the top and the right side.
    const int rx = std::min(1, w - 1), ry = std::min(1, h - 1);
    if (isCMYK(b)) {
      const Color c = colour.usingColorSpace(Color::Space::DeviceCMYK);
      CMYKAPixel p;
      auto byte = [](float v) { return static_cast<uint8_t>(std::floor(v * 255.0 + 0.5)); };
      p = {byte(c.cyanComponent()), byte(c.magentaComponent()), byte(c.yellowComponent()), byte(c.blackComponent()), 255};
      // The rectangle counts y from the bottom, memory rows from the top. With h = 3 and ry = 1
      // the loop runs from max(0, -3) = 0 up to 2, so rows 0 and 1 are filled and the bottom row
      // is left alone.
      for (int row = std::max(0, h - ry - 5); row < h - ry; ++row)
        for (int x = rx; x < std::min(w, rx + 3); ++x)
          HVPutRowCMYKA(expected.planes(), &p, x, row, 1, b.bytesPerRow(), b.bitsPerSample(), b.samplesPerPixel(),
                        b.colorSpaceName(), b.isPlanar());
    } else {
      const RGBAPixel p{51, 153, 204, 255};
      for (int row = std::max(0, h - ry - 5); row < h - ry; ++row)
        for (int x = rx; x < std::min(w, rx + 3); ++x)
          HVPutRowRGBA(expected.planes(), &p, x, row, 1, b.bytesPerRow(), b.bitsPerSample(), b.samplesPerPixel(),
                       b.colorSpaceName(), b.isPlanar(), b.hasAlpha());
    }
    clearRectangle(b, rx, ry, 3, 5, colour);
    for (int row = 0; row < h; ++row)
      for (int x = 0; x < w; ++x) ASSERT_EQ(pixelAt(b, x, row), pixelAt(expected, x, row)) << x << "," << row;
    // 16-bit samples are written through their high byte, so only narrower
    // ones compare byte for byte.
    if (b.bitsPerSample() == 16) return;
    // Whole rows are compared, including any padding at their ends, which a pixel-by-pixel check
    // would miss.
    for (int p = 0; p < b.numberOfPlanes(); ++p)
      ASSERT_EQ(std::memcmp(b.planes()[p], expected.planes()[p], static_cast<size_t>(b.bytesPerRow() * h)), 0)
          << "plane " << p;
  });
}

TEST(BitmapRectangle, EmptyAfterClippingWritesNothing) {
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 4, 4, 8, 3, false, false, NSCalibratedRGBColorSpace);
  const Color red = Color::calibratedRGB(1, 0, 0, 1);
  // In order: starting at the right edge, ending at the left edge (-3 + 3 = 0), starting above the
  // top, ending at the bottom edge, no width, and a negative height.
  for (auto [x, y, w, h] : {std::array{4, 0, 3, 3}, std::array{-3, 0, 3, 3}, std::array{0, 4, 2, 2},
                            std::array{0, -2, 2, 2}, std::array{1, 1, 0, 2}, std::array{1, 1, 2, -1}}) {
    clearRectangle(*b, x, y, w, h, red);
    // The check relies on a bitmap made without planes starting out as zeros; red would leave 255
    // behind.
    for (int i = 0; i < b->bytesPerRow() * 4; ++i) ASSERT_EQ(b->bitmapData()[i], 0) << x << "," << y << " " << w << "x" << h;
  }
}

TEST(BitmapRectangle, FillsFromTheBottomAndTheWholeBitmap) {
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 3, 3, 8, 2, true, false, NSCalibratedWhiteColorSpace);
  clearRectangle(*b, 0, 0, 2, 1, Color::calibratedWhite(1, 0.5f));
  // The bottom row is the last memory row; grey and alpha, premultiplied.
  const uint8_t* last = b->bitmapData() + 2 * b->bytesPerRow();
  // White at half opacity is stored as 0.5 × 255 = 127.5, rounded to 128, in both grey and alpha.
  // Bytes 0 to 3 are the two filled pixels, and byte 4 begins the third, which the width of 2
  // leaves out.
  EXPECT_EQ(last[0], 128);
  EXPECT_EQ(last[1], 128);
  EXPECT_EQ(last[2], 128);
  EXPECT_EQ(last[4], 0);
  EXPECT_EQ(b->bitmapData()[0], 0);
  clearWithColor(*b, Color::deviceCMYK(0, 0, 0, 1, 1));  // black in a grey bitmap
  int counts[5][256];
  imageHistogram(*b, counts);
  // All nine pixels are black and opaque; channel 3 is alpha in a grey bitmap.
  EXPECT_EQ(counts[0][0], 9);
  EXPECT_EQ(counts[3][255], 9);
}

TEST(ColorCounter, KnownCounts) {
  auto rgb = HVBitmap::initWithBitmapDataPlanes(nullptr, 7, 5, 8, 3, false, false, NSCalibratedRGBColorSpace);
  clearWithColor(*rgb, Color::calibratedRGB(0.3f, 0.4f, 0.5f, 1));
  EXPECT_EQ(numberOfColors(*rgb), 1);
  // One pixel differs in blue alone, which must be enough to count as a second colour.
  clearRectangle(*rgb, 2, 2, 1, 1, Color::calibratedRGB(0.3f, 0.4f, 0.6f, 1));
  EXPECT_EQ(numberOfColors(*rgb), 2);

  // CMYK pixels that differ only where the RGB they give is the same.
  auto cmyk = HVBitmap::initWithBitmapDataPlanes(nullptr, 3, 1, 8, 4, false, false, NSDeviceCMYKColorSpace);
  const uint8_t pixels[] = {200, 0, 0, 100, 255, 0, 0, 100, 156, 0, 0, 100};  // R 0, G 155, B 155 each
  std::memcpy(cmyk->bitmapData(), pixels, sizeof pixels);
  EXPECT_EQ(numberOfColors(*cmyk), 1);

  // The same straight colour at two opacities is one colour.
  auto rgba = HVBitmap::initWithBitmapDataPlanes(nullptr, 2, 1, 8, 4, true, false, NSCalibratedRGBColorSpace);
  // Alpha 51 is a fifth of 255, so 40 and 20 go back to exactly 200 and 100, the colour of the
  // opaque pixel.
  const uint8_t premultiplied[] = {200, 100, 0, 255, 40, 20, 0, 51};
  std::memcpy(rgba->bitmapData(), premultiplied, sizeof premultiplied);
  EXPECT_EQ(numberOfColors(*rgba), 1);
}

TEST(ImageHistogram, PlanarAlphaCountsStraightValues) {
  // The same pixel stored meshed and planar gives the same counts.
  auto meshed = HVBitmap::initWithBitmapDataPlanes(nullptr, 1, 1, 8, 4, true, false, NSCalibratedRGBColorSpace);
  auto planar = HVBitmap::initWithBitmapDataPlanes(nullptr, 1, 1, 8, 4, true, true, NSCalibratedRGBColorSpace);
  const uint8_t px[] = {40, 20, 0, 51};
  std::memcpy(meshed->bitmapData(), px, 4);
  // A planar bitmap keeps each sample in its own plane, so the four premultiplied bytes go one to
  // a plane.
  for (int p = 0; p < 4; ++p) planar->planes()[p][0] = px[p];
  int a[5][256], b[5][256];
  imageHistogram(*meshed, a);
  imageHistogram(*planar, b);
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  EXPECT_EQ(a[0][200], 1);  // 40 × 255 / 51 straight
  EXPECT_EQ(a[3][51], 1);
}

TEST(ImageSignature, BlackAndWhite) {
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 10, 8, 8, 3, false, false, NSCalibratedRGBColorSpace);
  EXPECT_EQ(imageSignature(*b), std::string(34, '0'));
  clearWithColor(*b, Color::whiteColor());
  EXPECT_EQ(imageSignature(*b), std::string(34, 'o'));
  auto cmyk = HVBitmap::initWithBitmapDataPlanes(nullptr, 4, 4, 8, 4, false, false, NSDeviceCMYKColorSpace);
  // A new CMYK bitmap has no ink, which is white paper, whereas zeros in the RGB bitmap above are
  // black.
  EXPECT_EQ(imageSignature(*cmyk), std::string(34, 'o'));
  // Over-inked CMYK sums below zero count as 0.
  std::memset(cmyk->bitmapData(), 255, static_cast<size_t>(cmyk->bytesPerRow() * 4));
  EXPECT_EQ(imageSignature(*cmyk), std::string(34, '0'));
}

TEST(ImageSignature, CellsFollowTheImage) {
  // Left half red, right half blue: the cell row reads red, mixed, blue.
  auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 12, 12, 8, 3, false, false, NSCalibratedRGBColorSpace);
  clearRectangle(*b, 0, 0, 6, 12, Color::calibratedRGB(1, 0, 0, 1));
  clearRectangle(*b, 6, 0, 6, 12, Color::calibratedRGB(0, 0, 1, 1));
  // The cells span columns 0 to 6, 2 to 10 and 6 to 12, ends excluded. The middle one holds four
  // red and four blue columns, so each mean is 127, level 1, and the digit is '0' + 4 + 1 = '5'.
  const std::string s3 = signatureWithResolution(*b, 3);
  EXPECT_EQ(s3, "<53<53<53");  // '0' + 12, '0' + 4 + 1, '0' + 3
  // The arguments are the column range, then the row range, ends excluded; this area is the pure
  // red half.
  EXPECT_EQ(digitForArea(*b, 0, 6, 0, 12), '<');
  EXPECT_EQ(digitForArea(*b, 20, 30, 0, 12), '0');  // clipped to nothing
  // A resolution of 0 has no cells and gives an empty string.
  EXPECT_EQ(signatureWithResolution(*b, 0), "");
}

}  // namespace
