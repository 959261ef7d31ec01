#include <algorithm>
#include <cmath>

#include "raster/HVAffineTransform.h"
#include "raster/HVBitmap.h"
#include "raster/HVBitmapAffineFunctions.h"
#include "raster/HVDisplayBitmap.h"

void HVDisplayBitmap::compositeOver(HVBitmap& bitmap, const HVAffineTransform& mapping) {
  layOver(bitmap, mapping, Mode::Composite);
}

void HVDisplayBitmap::fadeOver(HVBitmap& bitmap, const HVAffineTransform& mapping) {
  layOver(bitmap, mapping, Mode::Fade);
}

void HVDisplayBitmap::maskOver(HVBitmap& bitmap, const HVAffineTransform& mapping) {
  layOver(bitmap, mapping, Mode::Mask);
}

// Below zoom 1/2 the samples of the full-size bitmap lie more than a pixel
// apart: the bitmap's reduced copy at the level that keeps them at least a
// buffer pixel apart is read instead, mapped through the same placement
// (a level-k pixel covers 2^k × 2^k full-size pixels from the bottom-left
// corner), so the layer lies exactly where it lay and its frame and the
// selections keep matching it.
void HVDisplayBitmap::interpolateOver(HVBitmap& bitmap, const HVAffineTransform& mapping) {
  if (mapping.isTranslation()) {
    layOver(bitmap, mapping, Mode::Composite);
    return;
  }
  if (clipIsEmpty() || !bitmap.isValid()) return;
  double m[6];
  mapping.getMatrix(m);
  const double scale = std::max(std::hypot(m[0], m[3]), std::hypot(m[1], m[4]));
  if (const int level = HVBitmapReductions::levelForScale(scale, bitmap.pixelsWide(), bitmap.pixelsHigh()))
    if (const std::shared_ptr<HVBitmap> reduced = bitmap.reductions().reducedCopy(bitmap, level)) {
      HVAffineTransform fromReduced = mapping;
      fromReduced.appendScaleBy(double(1 << level));
      layOver(*reduced, fromReduced, Mode::Interpolate);
      return;
    }
  layOver(bitmap, mapping, Mode::Interpolate);
}

void HVDisplayBitmap::layOver(HVBitmap& bitmap, const HVAffineTransform& mapping, Mode mode) {
  if (clipIsEmpty() || !bitmap.isValid()) return;
  HVAffineSpanFunction span = nullptr;
  switch (mode) {
    case Mode::Composite: span = affineCompositeFunction(bitmap); break;
    case Mode::Fade: span = affineFadeFunction(bitmap); break;
    case Mode::Mask: span = affineMaskFunction(bitmap); break;
    case Mode::Interpolate: span = affineInterpolationFunction(bitmap); break;
  }
  layOverWith(bitmap, mapping, span, mode == Mode::Interpolate);
}

// Each buffer row is one run: the clip span trimmed at both ends to the
// pixels whose inverse image lies in the bitmap, then one span call.
void HVDisplayBitmap::layOverWith(HVBitmap& bitmap, const HVAffineTransform& mapping, HVAffineSpanFunction span,
                                  bool centres) {
  if (clipIsEmpty() || !bitmap.isValid() || !span) return;
  if (!bitmap.initialized()) bitmap.setupBitmap();
  double m[6];
  mapping.inverseTransform().getMatrix(m);
  for (double v : m)
    if (!std::isfinite(v)) return;
  const int W = bitmap.pixelsWide(), H = bitmap.pixelsHigh();
  const double w1 = W - 0.001, h1 = H - 0.001;

  // The span functions step in fixed point, which can fall a hair below the
  // exact position over a long run; the samples they will really take must
  // stay inside (interpolation: from −1, after its half-pixel shift).
  const double shift = centres ? 0.5 : 0.0;
  const int64_t one = HVFixed::kOne;
  const int64_t loX = centres ? -one : 0, loY = loX;
  const int64_t hiX = int64_t(W) * one - 1, hiY = int64_t(H) * one - 1;
  const auto inside = [&](int64_t fx, int64_t fy) { return fx >= loX && fx <= hiX && fy >= loY && fy <= hiY; };

  const auto run = [&](int y, int first, int n) {
    const double rowX = m[1] * y + m[2], rowY = m[4] * y + m[5];

    // The end, from the last pixel's position.
    double ex = m[0] * (first + n - 1) + rowX, ey = m[3] * (first + n - 1) + rowY;
    const auto dropEnd = [&](double k) {
      const int d = k >= n ? n : static_cast<int>(k);
      n -= d;
      ex -= d * m[0];
      ey -= d * m[3];
    };
    if (ex < 0) {
      if (m[0] < 0) dropEnd(std::ceil(ex / m[0])); else n = 0;
    }
    if (n > 0 && ey < 0) {
      if (m[3] < 0) dropEnd(std::ceil(ey / m[3])); else n = 0;
    }
    if (n > 0 && ex > w1) {
      if (m[0] > 0) dropEnd(std::ceil((ex - w1) / m[0])); else n = 0;
    }
    if (n > 0 && ey > h1) {
      if (m[3] > 0) dropEnd(std::ceil((ey - h1) / m[3])); else n = 0;
    }
    if (n == 0) return;

    // The start, from the first pixel's position.
    double sx = m[0] * first + rowX, sy = m[3] * first + rowY;
    const auto dropStart = [&](double k) {
      const int d = k >= n ? n : static_cast<int>(k);
      n -= d;
      first += d;
      sx += d * m[0];
      sy += d * m[3];
    };
    if (sx < 0) {
      if (m[0] > 0) dropStart(std::ceil(-sx / m[0])); else n = 0;
    }
    if (n > 0 && sy < 0) {
      if (m[3] > 0) dropStart(std::ceil(-sy / m[3])); else n = 0;
    }
    if (n > 0 && sx > w1) {
      if (m[0] < 0) dropStart(std::ceil((w1 - sx) / m[0])); else n = 0;
    }
    if (n > 0 && sy > h1) {
      if (m[3] < 0) dropStart(std::ceil((h1 - sy) / m[3])); else n = 0;
    }

    // The fixed-point samples of the first and the last pixel.
    int64_t fx = 0, fy = 0;
    while (n > 0) {
      if (!(sx >= -2 && sx <= W + 2.0 && sy >= -2 && sy <= H + 2.0)) n = 0;
      if (n == 0) break;
      fx = HVFixed::from(sx - shift).raw();
      fy = HVFixed::from(sy - shift).raw();
      if (inside(fx, fy)) break;
      --n, ++first, sx += m[0], sy += m[3];
    }
    if (n > 1) {
      if (!(std::fabs(m[0]) * (n - 1) <= W + 2.0 && std::fabs(m[3]) * (n - 1) <= H + 2.0)) return;
      const int64_t sdx = HVFixed::from(m[0]).raw(), sdy = HVFixed::from(m[3]).raw();
      while (n > 1 && !inside(fx + (n - 1) * sdx, fy + (n - 1) * sdy)) --n;
    }
    if (n == 0) return;
    span(&bitmap, sx, sy, n > 1 ? m[0] : 0, n > 1 ? m[3] : 0, n, pixelAt(first, y));
  };
  for (int y = minY_; y <= maxY_; ++y) run(y, minX_, maxX_ - minX_ + 1);
}

void HVDisplayBitmap::drawFrame(bool frame, bool knobs, const HVBitmap& layer, const HVAffineTransform& mapping) {
  if (clipIsEmpty() || (!frame && !knobs)) return;
  const double W = layer.pixelsWide(), H = layer.pixelsHigh();
  // Handles keep a half-size of 4 pixels whatever the zoom and turn with the layer.
  const HVAffineTransform turn = mapping.unscaledTransform().untranslatedTransform();
  const QPointF a = turn.transformPoint(QPointF(4, 0)), b = turn.transformPoint(QPointF(0, 4));
  const QPointF corners[4] = {mapping.transformPoint(QPointF(0, 0)), mapping.transformPoint(QPointF(0, H)),
                              mapping.transformPoint(QPointF(W, H)), mapping.transformPoint(QPointF(W, 0))};
  QPointF centres[8];
  int count = 0;
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j)
      if (i != 1 || j != 1) centres[count++] = mapping.transformPoint(QPointF(W * i / 2, H * j / 2));

  const auto pass = [&](QPointF offset, const Color& line, const Color& knob) {
    if (frame)
      for (int e = 0; e < 4; ++e) drawLine(corners[e] + offset, corners[(e + 1) % 4] + offset, 2.0, line);
    if (knobs)
      for (const QPointF& c : centres) {
        const QPointF quad[5] = {c - a - b + offset, c + a - b + offset, c + a + b + offset, c - a + b + offset,
                                 c - a - b + offset};
        drawPolygon(quad, 4, knob);
      }
  };
  const Color shadow = Color::calibratedWhite(0.0f, 0.6f);
  pass(QPointF(1, -1), shadow, shadow);
  pass(QPointF(0, 0), Color::whiteColor(), Color::calibratedWhite(1.0f / 3.0f, 1.0f));  // the platform's dark grey
}
