#include "platform/Graphics.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <vector>

namespace {

QImage clearAlpha(int w, int h) {
  QImage image(w, h, QImage::Format_Alpha8);
  image.fill(0);
  return image;
}

// Alpha of pixel (x, y) counted from the bottom row, as base space runs.
int alphaAt(const QImage& image, int x, int y) { return image.constScanLine(image.height() - 1 - y)[x]; }

// Exact area of [x0, x1] × [y0, y1] inside pixel (px, py).
double rectCoverage(double x0, double y0, double x1, double y1, int px, int py) {
  const double w = std::max(0.0, std::min(x1, px + 1.0) - std::max(x0, double(px)));
  const double h = std::max(0.0, std::min(y1, py + 1.0) - std::max(y0, double(py)));
  return w * h;
}

}  // namespace

TEST(Graphics, FilledRectangleHasExactCoverage) {
  QImage image = clearAlpha(12, 10);
  {
    Graphics g(image);
    g.setGray(1);
    g.moveTo(2.25, 3.5);
    g.lineTo(7.75, 3.5);
    g.lineTo(7.75, 6.0);
    g.lineTo(2.25, 6.0);
    g.closePath();
    g.fill();
    EXPECT_TRUE(g.isPathEmpty());  // fill consumes the path
  }
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_NEAR(alphaAt(image, x, y), 255 * rectCoverage(2.25, 3.5, 7.75, 6.0, x, y), 1.0) << x << "," << y;
}

TEST(Graphics, WindingAndEvenOddRules) {
  // Two nested squares running the same way: the inner one is inside for the
  // non-zero rule and a hole for the even-odd rule.
  const float coords[] = {0, 0, 10, 0, 10, 10, 0, 10, 3, 3, 7, 3, 7, 7, 3, 7};
  const uint8_t ops[] = {1, 3, 3, 3, 10, 1, 3, 3, 3, 10};
  Graphics g;
  g.uappend(coords, 16, ops, 10);
  EXPECT_TRUE(g.inFill(QPointF(5, 5)));
  EXPECT_FALSE(g.inEoFill(QPointF(5, 5)));
  EXPECT_TRUE(g.inEoFill(QPointF(1, 5)));
  EXPECT_FALSE(g.inFill(QPointF(11, 5)));
  EXPECT_TRUE(g.inufill(QPointF(5, 5), coords, 16, ops, 10));

  QImage winding = clearAlpha(10, 10), evenOdd = clearAlpha(10, 10);
  {
    Graphics a(winding);
    a.setGray(1);
    a.ufill(coords, 16, ops, 10);
    Graphics b(evenOdd);
    b.setGray(1);
    b.uappend(coords, 16, ops, 10);
    b.eofill();
  }
  EXPECT_EQ(alphaAt(winding, 5, 5), 255);
  EXPECT_EQ(alphaAt(evenOdd, 5, 5), 0);
  EXPECT_EQ(alphaAt(evenOdd, 1, 5), 255);
}

TEST(Graphics, UserPathStopsAtAnOperatorWithoutItsPoints) {
  const float coords[] = {0, 0, 4, 0, 4, 4, 9, 9};
  const uint8_t ops[] = {1, 3, 3, 5, 3};  // the curveto lacks two points
  Graphics g;
  g.uappend(coords, 8, ops, 5);
  QRectF box;
  ASSERT_TRUE(g.pathBBox(box));
  EXPECT_EQ(box, QRectF(0, 0, 4, 4));
  EXPECT_FALSE(g.inFill(QPointF(8, 8)));
}

TEST(Graphics, StrokeWidthAndDashesAreInUserUnits) {
  // Twice the scale: width 2 is 4 pixels, dashes of 3 are 6 pixels.
  QImage image = clearAlpha(60, 20);
  {
    Graphics g(image);
    g.setGray(1);
    g.scale(2, 2);
    g.setLineWidth(2);
    g.setDash({3, 3}, 0);
    g.moveTo(0, 5);
    g.lineTo(24, 5);
    g.stroke();
  }
  // Rows 8 .. 11 are covered; on from 0 to 6, off from 6 to 12, ...
  for (int x = 0; x < 48; ++x) {
    const bool on = (x / 6) % 2 == 0;
    EXPECT_EQ(alphaAt(image, x, 9), on ? 255 : 0) << x;
    EXPECT_EQ(alphaAt(image, x, 11), on ? 255 : 0) << x;
    EXPECT_EQ(alphaAt(image, x, 12), 0) << x;
    EXPECT_EQ(alphaAt(image, x, 7), 0) << x;
  }
  EXPECT_EQ(alphaAt(image, 50, 9), 0);
}

TEST(Graphics, InStrokeUsesTheCurrentWidthAndMatrix) {
  Graphics g;
  g.scale(2, 2);
  g.setLineWidth(3);  // reaches 1.5 user units (3 pixels) from the line
  g.moveTo(0, 0);
  g.lineTo(10, 0);
  EXPECT_TRUE(g.inStroke(QPointF(5, 1.4)));
  EXPECT_FALSE(g.inStroke(QPointF(5, 1.6)));
  EXPECT_FALSE(g.inStroke(QPointF(11, 0)));  // butt caps
  g.setLineCap(2);
  EXPECT_TRUE(g.inStroke(QPointF(11, 0)));
}

TEST(Graphics, FlatteningGivesTheTightBox) {
  Graphics g;
  g.moveTo(0, 0);
  g.curveTo(0, 10, 10, 10, 10, 0);
  QRectF box;
  ASSERT_TRUE(g.pathBBox(box));
  EXPECT_EQ(box, QRectF(0, 0, 10, 10));  // control points count before flattening
  g.flattenPath();
  ASSERT_TRUE(g.pathBBox(box));
  EXPECT_NEAR(box.height(), 7.5, 0.03);
  EXPECT_NEAR(box.width(), 10.0, 1e-9);
}

TEST(Graphics, PathBoxIsInUserSpaceAndIncludesATrailingMoveto) {
  Graphics g;
  g.translate(100, 50);
  g.moveTo(1, 1);
  g.lineTo(3, 2);
  g.moveTo(-1, 0);
  QRectF box;
  ASSERT_TRUE(g.pathBBox(box));
  EXPECT_EQ(box, QRectF(-1, 0, 4, 2));
  g.newPath();
  EXPECT_FALSE(g.pathBBox(box));
}

TEST(Graphics, SaveAndRestoreKeepPathAndMatrix) {
  Graphics g;
  g.moveTo(0, 0);
  g.lineTo(1, 1);
  g.gsave();
  g.scale(3, 3);
  g.setLineWidth(7);
  g.lineTo(5, 5);
  g.grestore();
  EXPECT_TRUE(g.currentMatrix().isIdentity());
  EXPECT_EQ(g.lineWidth(), 1.0);
  QRectF box;
  ASSERT_TRUE(g.pathBBox(box));
  EXPECT_EQ(box, QRectF(0, 0, 1, 1));
  g.grestore();  // unmatched: nothing
  EXPECT_TRUE(g.hasCurrentPoint());
}

TEST(Graphics, HairlineStrokeDrawsOnePixel) {
  QImage image = clearAlpha(20, 10);
  {
    Graphics g(image);
    g.setGray(1);
    g.scale(4, 4);
    g.setLineWidth(0);
    g.moveTo(0, 1.125);  // 4.5 pixels: the centre of a pixel row
    g.lineTo(5, 1.125);
    g.stroke();
  }
  EXPECT_GT(alphaAt(image, 10, 4), 200);
  EXPECT_EQ(alphaAt(image, 10, 6), 0);
  EXPECT_EQ(alphaAt(image, 10, 2), 0);
}
