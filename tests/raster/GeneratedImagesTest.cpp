// Gradient backdrops and progress pies.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

#include "raster/HVBackgroundGradient.h"
#include "raster/HVProgressPieImage.h"

namespace {

// Used for every backdrop except those in GreyDisplays, which passes {1, 2} and {1, 8} to reach
// the grey results.
const HVDisplayDepth kColour{3, 8};

// Takes one byte per pixel, so it is right only for Format_Grayscale8; in an RGB888 image the byte
// at index x would belong to another pixel.
int grey(const QImage& image, int x, int y) { return image.constScanLine(y)[x]; }

TEST(BackgroundGradient, BlackToWhiteIsAGreyRamp) {
  const QImage image = newBackground(Color::blackColor(), Color::whiteColor(), QSizeF(3, 1), 3, false, kColour);
  // Two grey colours give a one-byte grey image even at the colour depth, while the coloured pairs
  // in the next test give RGB888.
  ASSERT_EQ(image.format(), QImage::Format_Grayscale8);
  ASSERT_EQ(image.size(), QSize(3, 1));
  EXPECT_EQ(grey(image, 0, 0), 0);
  // The middle of the ramp is 255 / 2 = 127.5 and 127 is expected, so the ramp has to truncate
  // here, not round up.
  EXPECT_EQ(grey(image, 1, 0), 127);
  EXPECT_EQ(grey(image, 2, 0), 255);
}

TEST(BackgroundGradient, TypesRunBetweenTheirCorners) {
  const Color red = Color::calibratedRGB(1, 0, 0, 1), blue = Color::calibratedRGB(0, 0, 1, 1);
  struct Case {
    int type;
    QPoint red, blue;  // where each colour is whole, memory rows from the top
  };
  // Type 3 runs left to right, 5 top to bottom, and 4 and 6 run diagonally from the top left and
  // the top right; 7, 1, 0 and 2 run the opposite ways. The straight ramps hold one colour along a
  // whole edge, so they can be probed away from the corners, as at (3, 0) and (1, 2) for type 5.
  const Case cases[] = {{3, {0, 2}, {4, 0}}, {4, {0, 0}, {4, 2}}, {5, {3, 0}, {1, 2}}, {6, {4, 0}, {0, 2}},
                        {7, {4, 1}, {0, 1}}, {0, {4, 2}, {0, 0}}, {1, {2, 2}, {2, 0}}, {2, {0, 2}, {4, 0}}};
  for (const Case& c : cases) {
    const QImage image = newBackground(red, blue, QSizeF(4.6, 2.6), c.type, false, kColour);  // rounds to 5 × 3
    ASSERT_EQ(image.size(), QSize(5, 3));
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixel(c.red), qRgb(255, 0, 0)) << "type " << c.type;
    EXPECT_EQ(image.pixel(c.blue), qRgb(0, 0, 255)) << "type " << c.type;
  }
  // Swapped types equal their counterparts with the colours swapped.
  for (auto [swapped, plain] : {std::pair{7, 3}, std::pair{0, 4}, std::pair{1, 5}, std::pair{2, 6}})
    EXPECT_EQ(newBackground(red, blue, QSizeF(6, 4), swapped, false, kColour),
              newBackground(blue, red, QSizeF(6, 4), plain, false, kColour));
  // Any other type is plain color1.
  const QImage plain = newBackground(red, blue, QSizeF(3, 3), 9, false, kColour);
  // All nine pixels are read, since a gradient could still be pure red at one corner.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(plain.pixel(x, y), qRgb(255, 0, 0));
}

TEST(BackgroundGradient, OnePixelSidesAndEmptySizes) {
  const Color a = Color::calibratedWhite(0.2f, 1), b = Color::calibratedWhite(0.8f, 1);
  // With one pixel the first and last positions coincide, so a step computed by dividing by width
  // - 1 would divide by zero. The first colour is expected: 0.2 × 255 = 51.
  const QImage column = newBackground(a, b, QSizeF(1, 1), 3, false, kColour);  // a ramp of no steps
  ASSERT_FALSE(column.isNull());
  EXPECT_EQ(grey(column, 0, 0), 51);
  // 0.4 rounds to a width of 0 and the next height is negative; both must give a null image.
  EXPECT_TRUE(newBackground(a, b, QSizeF(0.4, 10), 3, false, kColour).isNull());
  EXPECT_TRUE(newBackground(a, b, QSizeF(10, -3), 5, false, kColour).isNull());
}

TEST(BackgroundGradient, SharedBackgroundsAreReused) {
  const Color a = Color::calibratedRGB(0.1f, 0.2f, 0.3f, 1), b = Color::calibratedRGB(0.9f, 0.8f, 0.7f, 1);
  // QImage copies that share their pixel data have the same cacheKey, so equal keys below mean the
  // stored image was handed out again and not redrawn.
  const QImage first = newBackground(a, b, QSizeF(20, 10), 4, true, kColour);
  // 20.2 × 9.8 rounds to 20 × 10, so the lookup has to go by the rounded size.
  EXPECT_EQ(newBackground(a, b, QSizeF(20.2, 9.8), 4, true, kColour).cacheKey(), first.cacheKey());
  // Type 0 with the colours exchanged is the same picture as type 4, and both must find the same
  // stored image.
  EXPECT_EQ(newBackground(b, a, QSizeF(20, 10), 0, true, kColour).cacheKey(), first.cacheKey());
  EXPECT_NE(newBackground(a, b, QSizeF(20, 10), 5, true, kColour).cacheKey(), first.cacheKey());
  // Passing false must give an image of its own even though a matching shared one exists.
  EXPECT_NE(newBackground(a, b, QSizeF(20, 10), 4, false, kColour).cacheKey(), first.cacheKey());
}

TEST(BackgroundGradient, GreyDisplays) {
  const Color red = Color::calibratedRGB(1, 0, 0, 1), blue = Color::calibratedRGB(0, 0, 1, 1);
  EXPECT_DOUBLE_EQ(monochromeGray(), 170 / 255.0);
  // Fewer than 8 bits: the monochrome grey everywhere.
  QImage mono = newBackground(red, blue, QSizeF(4, 1), 3, false, {1, 2});
  ASSERT_EQ(mono.format(), QImage::Format_Grayscale8);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(grey(mono, x, 0), 170);
  setMonochromeGray(0.5);
  // The grey is held to a whole byte: 0.5 × 255 = 127.5 becomes 128, and reading it back gives 128
  // / 255 instead of 0.5.
  EXPECT_DOUBLE_EQ(monochromeGray(), 128 / 255.0);
  mono = newBackground(red, blue, QSizeF(4, 1), 3, false, {1, 2});
  EXPECT_EQ(grey(mono, 3, 0), 128);
  // The grey outlives the test, so the starting value is put back; otherwise a repeated run in the
  // same process would fail at the first expectation above.
  setMonochromeGray(170 / 255.0);
  // 8 bits of grey: each colour's white component.
  const QImage deep = newBackground(Color::calibratedWhite(0.2f, 1), Color::calibratedWhite(0.6f, 1), QSizeF(2, 1), 3,
                                    false, {1, 8});
  EXPECT_EQ(grey(deep, 0, 0), 51);
  EXPECT_EQ(grey(deep, 1, 0), 153);
}

// A pixel of a pie at turn u (clockwise from straight up) and radius d from the centre.
QRgb pieAt(const QImage& image, double u, double d) {
  // The centre in pixel indices: for 40 pixels it is 19.5, between pixels 19 and 20.
  const double cx = image.width() / 2.0 - 0.5, cy = image.height() / 2.0 - 0.5;
  // 8 × atan(1) is a full turn in radians. Sine then gives x and cosine the height, which makes u
  // run clockwise from the top. For u = 0.25 and d = 12 in a 40 × 40 pie, x is 31.5, rounded to
  // 32, and yUp is 19.5, rounded to 20.
  const double a = u * 8 * std::atan(1.0);
  const int x = static_cast<int>(std::lround(cx + d * std::sin(a)));
  const int yUp = static_cast<int>(std::lround(cy + d * std::cos(a)));
  // yUp counts from the bottom while QImage rows count from the top, so 20 becomes row 19.
  return image.pixel(x, image.height() - 1 - yUp);
}

TEST(ProgressPie, RingHoleAndCorners) {
  const QImage pie = progressPie(0.0, QSizeF(40, 40), false);
  ASSERT_EQ(pie.size(), QSize(40, 40));
  ASSERT_EQ(pie.format(), QImage::Format_RGBA8888_Premultiplied);
  EXPECT_EQ(pie.pixel(0, 0), 0u);           // outside the ring
  EXPECT_EQ(pie.pixel(20, 20), 0u);         // in the hole
  for (double u : {0.1, 0.4, 0.6, 0.9}) {   // progress 0: a black ring
    const QRgb p = pieAt(pie, u, 12);
    // Alpha is checked apart from the colour because a transparent pixel would also pass the test
    // for black.
    EXPECT_EQ(qAlpha(p), 255);
    EXPECT_EQ(p & 0xffffff, 0u);
  }
}

TEST(ProgressPie, TheDonePartRunsClockwiseFromTheTop) {
  // The samples stay clear of the edge at 0.25, because progress is drawn in whole steps and the
  // edge may shift slightly.
  const QImage quarter = progressPie(0.25, QSizeF(40, 40), false);
  EXPECT_NE(pieAt(quarter, 0.05, 12) & 0xffffff, 0u);
  EXPECT_NE(pieAt(quarter, 0.2, 12) & 0xffffff, 0u);
  for (double u : {0.3, 0.5, 0.75, 0.95}) EXPECT_EQ(pieAt(quarter, u, 12) & 0xffffff, 0u) << u;
  // The hue ramp starts red.
  const QRgb start = pieAt(quarter, 0.01, 12);
  // Turn 0.01 lands in column 20, the first one right of the centre line, where the ramp has
  // barely begun.
  EXPECT_EQ(qRed(start), 255);
  EXPECT_EQ(qBlue(start), 0);

  const QImage full = progressPie(1.0, QSizeF(40, 40), false);
  for (double u : {0.1, 0.5, 0.75}) EXPECT_NE(pieAt(full, u, 12) & 0xffffff, 0u) << u;
  // Fading to black just before straight up.
  const QRgb late = pieAt(full, 0.995, 15);
  const QRgb mid = pieAt(full, 0.9, 15);
  // The channels are summed because the hue differs between the two points and no single channel
  // would measure brightness.
  EXPECT_LT(qRed(late) + qGreen(late) + qBlue(late), qRed(mid) + qGreen(mid) + qBlue(mid));

  const QImage mono = progressPie(0.5, QSizeF(40, 40), true);
  // Monochrome pies have neither hue nor fade: the done half is plain white and the rest plain
  // black, both opaque.
  EXPECT_EQ(pieAt(mono, 0.25, 12), qRgba(255, 255, 255, 255));
  EXPECT_EQ(pieAt(mono, 0.75, 12), qRgba(0, 0, 0, 255));
}

TEST(ProgressPie, QuantisedAndCached) {
  // A 10 × 10 pie has 62 steps, and 0.5 × 62 = 31. The step is the nearest one: 0.495 × 62 = 30.69
  // also gives 31, where truncating would give 30.
  EXPECT_EQ(progressPieCacheKey(0.5, QSizeF(10, 10)), "31/62 10x10");
  // Pie sizes are truncated, so 10.9 becomes 10, while backdrop sizes are rounded.
  const QImage pie = progressPie(0.5, QSizeF(10.9, 10.2), false);
  ASSERT_EQ(pie.size(), QSize(10, 10));
  const auto cached = cachedProgressPie("31/62 10x10", false);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->cacheKey(), pie.cacheKey());
  // A nearby progress in the same step answers the same image.
  EXPECT_EQ(progressPie(0.495, QSizeF(10, 10), false).cacheKey(), pie.cacheKey());
  // Out of range counts as the nearest end.
  EXPECT_EQ(progressPie(-0.5, QSizeF(10, 10), false), progressPie(0.0, QSizeF(10, 10), false));
  EXPECT_EQ(progressPieCacheKey(7, QSizeF(10, 10)), progressPieCacheKey(1, QSizeF(10, 10)));
  // A monochrome pie of the same step is another image.
  EXPECT_FALSE(cachedProgressPie("31/62 10x10", true));
  const QImage mono = progressPie(0.5, QSizeF(10, 10), true);
  EXPECT_NE(mono, pie);
  // Drawing the monochrome pie must leave the colour pie stored under the same key string
  // untouched.
  EXPECT_EQ(cachedProgressPie("31/62 10x10", false)->cacheKey(), pie.cacheKey());
  // More than 255 steps are drawn each time.
  const QImage big = progressPie(0.5, QSizeF(50, 50), false);
  EXPECT_FALSE(cachedProgressPie(progressPieCacheKey(0.5, QSizeF(50, 50)), false));
  EXPECT_FALSE(big.isNull());
  // A width of 0.5 truncates to 0, which gives a null image.
  EXPECT_TRUE(progressPie(0.5, QSizeF(0.5, 10), false).isNull());
}

}  // namespace
