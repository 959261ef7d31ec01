// The progress bar drawn into an image: its length, the empty cases and the
// two-pixel bevel lit from the top left.
#include "ui/widgets/HVProgressBar.h"

#include <QImage>
#include <gtest/gtest.h>

#include "kit/ColorAdjustment.h"

namespace {

QImage drawn(HVProgressBar& bar) {
  QImage image(bar.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The column where the painted bar ends (one past its last pixel).
int barEnd(const QImage& image, int y) {
  int end = 0;
  for (int x = 0; x < image.width(); ++x)
    if (qAlpha(image.pixel(x, y)) != 0) end = x + 1;
  return end;
}

TEST(HVProgressBar, LengthFollowsTheFractionAndNarrowBarsAreNotDrawn) {
  HVProgressBar bar;
  bar.resize(100, 20);
  const struct {
    double value;
    int length;
  } cases[] = {{0.0, 0}, {0.03, 0}, {0.035, 4}, {-0.2, 0}, {0.5, 50}, {0.504, 50}, {0.506, 51}, {1.0, 100}, {1.5, 100}};
  for (const auto& c : cases) {
    bar.setDoubleValue(c.value);
    const QImage image = drawn(bar);
    for (int y : {0, 10, 19}) EXPECT_EQ(barEnd(image, y), c.length) << c.value << " row " << y;
    if (c.length) {
      EXPECT_NE(qAlpha(image.pixel(0, 10)), 0) << "starts at the left edge";
    }
  }
}

TEST(HVProgressBar, BevelIsLitFromTheTopLeft) {
  HVProgressBar bar;
  bar.resize(40, 12);
  const Color base = Color::calibratedRGB(0.2f, 0.4f, 0.6f, 1.0f);
  bar.setBarColor(base);
  bar.setDoubleValue(1.0);
  const QImage image = drawn(bar);
  const QRgb fill = base.toQColor().rgba(), shadow = darkerColor(base, 0.4).toQColor().rgba(),
             light = lighterColor(base, 0.3).toQColor().rgba();
  // Rows from the top of the image: two highlight rows, the fill, two shadow rows.
  EXPECT_EQ(image.pixel(20, 0), light);
  EXPECT_EQ(image.pixel(20, 1), light);
  EXPECT_EQ(image.pixel(20, 6), fill);
  EXPECT_EQ(image.pixel(20, 10), shadow);
  EXPECT_EQ(image.pixel(20, 11), shadow);
  // Left end lit, right end shaded.
  EXPECT_EQ(image.pixel(0, 6), light);
  EXPECT_EQ(image.pixel(1, 6), light);
  EXPECT_EQ(image.pixel(2, 6), fill);
  EXPECT_EQ(image.pixel(38, 6), shadow);
  EXPECT_EQ(image.pixel(39, 6), shadow);
  // The lines stop short of the far corners, which keep the fill: the
  // bevels meet on the diagonal.
  EXPECT_EQ(image.pixel(39, 0), fill);
  EXPECT_EQ(image.pixel(38, 0), light);
  EXPECT_EQ(image.pixel(0, 11), fill);
  EXPECT_EQ(image.pixel(1, 11), shadow);

  // A new colour redraws with bevels derived from it.
  const Color red = Color::calibratedRGB(0.8f, 0.1f, 0.1f, 1.0f);
  bar.setBarColor(red);
  EXPECT_EQ(bar.barShadowColor().toQColor(), darkerColor(red, 0.4).toQColor());
  EXPECT_EQ(drawn(bar).pixel(20, 0), lighterColor(red, 0.3).toQColor().rgba());
}

}  // namespace
