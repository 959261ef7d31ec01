/*
 * Fills convex shapes straight into the premultiplied buffer. drawLine turns a line into a closed
 * quadrilateral for drawPolygon, which makes one premultiplied pixel of the colour and calls
 * scanline for each buffer row the shape may touch. scanline takes the outermost edge crossings at
 * the row's centre and copies or blends the pixel between them.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/HVBitmap.h"
#include "raster/HVDisplayBitmap.h"

namespace {

// Geometry handed to the drawing functions is the platform's float geometry.
double toFloat(double v) { return static_cast<float>(v); }

// The bounds are tested before the cast, since converting a double outside the range of int is
// undefined.
int clampRow(double v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : static_cast<int>(v); }

}  // namespace

void HVDisplayBitmap::drawLine(QPointF p1, QPointF p2, double thickness, const Color& color) {
  if (p1 == p2) return;
  const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
  const double length = std::hypot(dx, dy);
  // Written as a negation so that a NaN length is rejected too.
  if (!(length > 0) || !std::isfinite(length)) return;
  const double h = thickness / 2;
  // The offset is perpendicular to the line and half the thickness long. From (0, 0) to (10, 0) at
  // thickness 2 it is ox 0, oy 1, so the quadrilateral spans y from -1 to 1.
  const double ox = h * dy / length, oy = h * dx / length;
  const QPointF first(toFloat(p1.x() - ox), toFloat(p1.y() + oy));
  const QPointF quad[5] = {first, QPointF(toFloat(p2.x() - ox), toFloat(p2.y() + oy)),
                           QPointF(toFloat(p2.x() + ox), toFloat(p2.y() - oy)),
                           QPointF(toFloat(p1.x() + ox), toFloat(p1.y() - oy)), first};
  drawPolygon(quad, 4, color);
}

void HVDisplayBitmap::drawPolygon(const QPointF* points, int count, const Color& color) {
  if (!points || count < 1 || clipIsEmpty()) return;
  const Color rgb = color.usingColorSpace(Color::Space::CalibratedRGB);
  const auto byte = [](float v) {
    const double b = std::floor(0.5 + double(v) * 255);
    return static_cast<unsigned>(b < 0 || std::isnan(b) ? 0 : b > 255 ? 255 : b);
  };
  const unsigned a = byte(rgb.alpha());
  if (a == 0) return;
  // Scaling by a / 255 keeps each component at or below alpha: 200 at alpha 128 becomes 100.
  const unsigned char pixel[4] = {static_cast<unsigned char>(byte(rgb.redComponent()) * a / 255),
                                  static_cast<unsigned char>(byte(rgb.greenComponent()) * a / 255),
                                  static_cast<unsigned char>(byte(rgb.blueComponent()) * a / 255),
                                  static_cast<unsigned char>(a)};
  double lowest = points[0].y(), highest = points[0].y();
  // The loop includes the closing point, and one non-finite coordinate drops the whole polygon.
  for (int i = 0; i <= count; ++i) {
    if (!std::isfinite(points[i].x()) || !std::isfinite(points[i].y())) return;
    lowest = std::min(lowest, points[i].y());
    highest = std::max(highest, points[i].y());
  }
  // The two ranges differ so that a shape wholly outside yields no rows: above the buffer from is
  // pixelsHigh_, below it to is -1.
  const int from = clampRow(std::floor(lowest), 0, pixelsHigh_);
  const int to = clampRow(std::floor(highest), -1, pixelsHigh_ - 1);
  for (int row = from; row <= to; ++row) scanline(row, points, count, pixel);
}

// Only the outermost crossings count: the shapes drawn are convex.
void HVDisplayBitmap::scanline(int row, const QPointF* points, int count, const unsigned char* color) {
  if (!points || count < 1 || clipIsEmpty() || row < 0 || row >= pixelsHigh_) return;
  const double s = row + 0.5;
  double left = 0, right = 0;
  bool crossed = false;
  for (int i = count - 1; i >= 0; --i) {
    const QPointF& p = points[i];
    const QPointF& q = points[i + 1];
    if (p.y() == q.y()) continue;
    const QPointF& upper = p.y() > q.y() ? p : q;
    const QPointF& lower = p.y() > q.y() ? q : p;
    // The lower end is exclusive and the upper inclusive, so a vertex exactly on the centre line
    // is not counted for both edges passing through it. At s 2.5 an edge from y 1 to 2.5 counts
    // and one from 2.5 to 4 does not.
    if (!(lower.y() < s && upper.y() >= s)) continue;
    const double x = upper.x() + (upper.y() - s) * (lower.x() - upper.x()) / (upper.y() - lower.y());
    if (!crossed) {
      left = right = x;
      crossed = true;
    } else {
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (!crossed) return;
  // Rounding selects pixels by their centres: crossings at 2.3 and 5.6 give 2 and 6, filling
  // pixels 2 to 5, because the right bound is exclusive.
  const double l = std::floor(left + 0.5), r = std::floor(right + 0.5);
  const int x0 = l < 0 ? 0 : l > pixelsWide_ ? pixelsWide_ : static_cast<int>(l);
  const int x1 = r < 0 ? 0 : r > pixelsWide_ ? pixelsWide_ : static_cast<int>(r);
  unsigned char* d = pixelAt(0, row) + ptrdiff_t(x0) * 4;
  if (color[3] == 255) {
    for (int x = x0; x < x1; ++x, d += 4) std::memcpy(d, color, 4);
    return;
  }
  // The colour's alpha selects a row of 256 entries, which gives for each old byte the share added
  // beneath the new colour. The sum is capped at 255 so that it cannot wrap.
  const unsigned char* t = overAlphaTable.data() + color[3] * 256;
  for (int x = x0; x < x1; ++x, d += 4)
    for (int i = 0; i < 4; ++i) {
      const unsigned v = color[i] + t[d[i]];
      d[i] = static_cast<unsigned char>(v > 255 ? 255 : v);
    }
}
