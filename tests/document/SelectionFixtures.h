#pragma once
// Shapes, exact pixel coverage and mask reading for the selection tests.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QPointF>

#include "document/layers/LayerPlacement.h"
#include "document/masks/Mask.h"
#include "document/selections/BezierMarquee.h"

namespace selfix {

inline LayerPlacement layer72(int w, int h) {
  LayerPlacement l;
  l.pixelsWide = w;
  l.pixelsHigh = h;
  return l;
}

// A shape placed by translation to c and scale (sx, sy).
inline void place(BezierMarquee& m, QPointF c, double sx, double sy) {
  HVAffineTransform t = HVAffineTransform::translationTransform(c.x(), c.y());
  t.appendScaleBy(sx, sy);
  m.setTransform(t);
}

inline std::shared_ptr<BezierMarquee> rectangle(QPointF c, double halfW, double halfH) {
  auto m = BezierMarquee::initRectangularMarqueeWithAnchor(c);
  place(*m, c, halfW, halfH);
  return m;
}
inline std::shared_ptr<BezierMarquee> ellipse(QPointF c, double rx, double ry) {
  auto m = BezierMarquee::initEllipticMarqueeWithAnchor(c);
  place(*m, c, rx, ry);
  return m;
}
inline std::shared_ptr<BezierMarquee> star(QPointF c, double r, double inner, int n) {
  auto m = BezierMarquee::initStarMarqueeWithAnchor(c, inner, n);
  place(*m, c, r, r);
  return m;
}

// Area of a polygon clipped to the unit pixel (px, py): Sutherland-Hodgman
// against the four half-planes gives the exact area for any simple polygon.
inline double polygonCoverage(const std::vector<QPointF>& poly, int px, int py) {
  std::vector<QPointF> pts = poly;
  auto clip = [&](auto inside, auto cross) {
    std::vector<QPointF> out;
    for (size_t i = 0; i < pts.size(); ++i) {
      const QPointF a = pts[i], b = pts[(i + 1) % pts.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cross(a, b));
    }
    pts = out;
  };
  auto atX = [](double x) {
    return [x](QPointF a, QPointF b) { return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())); };
  };
  auto atY = [](double y) {
    return [y](QPointF a, QPointF b) { return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y); };
  };
  clip([&](QPointF p) { return p.x() >= px; }, atX(px));
  if (!pts.empty()) clip([&](QPointF p) { return p.x() <= px + 1; }, atX(px + 1));
  if (!pts.empty()) clip([&](QPointF p) { return p.y() >= py; }, atY(py));
  if (!pts.empty()) clip([&](QPointF p) { return p.y() <= py + 1; }, atY(py + 1));
  double a = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const QPointF p = pts[i], q = pts[(i + 1) % pts.size()];
    a += p.x() * q.y() - q.x() * p.y();
  }
  return std::abs(a) / 2;
}

// Area of the ellipse inside pixel (px, py), integrated over thin columns.
inline double ellipseCoverage(QPointF c, double rx, double ry, int px, int py) {
  constexpr int kColumns = 400;
  double area = 0;
  for (int i = 0; i < kColumns; ++i) {
    const double x = px + (i + 0.5) / kColumns;
    const double u = (x - c.x()) / rx;
    if (std::abs(u) >= 1) continue;
    const double half = ry * std::sqrt(1 - u * u);
    const double lo = std::max(double(py), c.y() - half), hi = std::min(py + 1.0, c.y() + half);
    if (hi > lo) area += (hi - lo) / kColumns;
  }
  return area;
}

inline std::vector<QPointF> starPolygon(QPointF c, double r, double inner, int n) {
  const double pi = 4 * std::atan(1.0);
  std::vector<QPointF> out{c + QPointF(0, r)};
  for (int i = 1; i < n; ++i) {
    const double a = 2 * pi * i / n;
    const double k = i % 2 ? inner * r : r;
    out.push_back(c + QPointF(k * std::sin(a), k * std::cos(a)));
  }
  return out;
}

// All weights of a w × h layer, row 0 the bottom; set up first.
inline std::vector<int> weights(const std::shared_ptr<Mask>& mask, int w, int h) {
  std::vector<int> out(size_t(w) * h, 0);
  if (!mask) return out;
  mask->setUpMask();
  std::vector<unsigned char> row(w);
  for (int y = 0; y < h; ++y) {
    mask->getSpan(row.data(), 0, y, w);
    for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = row[x];
  }
  return out;
}

}  // namespace selfix
