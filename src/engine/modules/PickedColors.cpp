/*
 * Condenses a growing list of picked colours into a mean and a tolerance around it. Each addition
 * recomputes the mean from the whole list, and the spread measures every stored colour against
 * that mean in hue, saturation and brightness.
 */
#include "engine/modules/PickedColors.h"

#include <algorithm>
#include <cmath>

#include "document/layers/Layer.h"
#include "raster/OBitmap.h"

std::optional<Color> PickedColors::colorUnder(NSPoint point, Layer* layer) {
  if (!layer || !layer->bitmap()) return std::nullopt;
  const QPointF p = layer->transform().inverseTransform().transformPoint(QPointF(point.x, point.y));
  return layer->bitmap()->colorAt(p);
}

Color PickedColors::addColor(const Color& color) {
  colors_.push_back(color);
  return mean();
}

Color PickedColors::mean() const {
  if (colors_.empty()) return Color::clearColor();
  const bool cmyk = colors_.back().space() == Color::Space::DeviceCMYK;
  const Color::Space space = cmyk ? Color::Space::DeviceCMYK : Color::Space::CalibratedRGB;
  const int n = cmyk ? 4 : 3;
  float sum[5] = {};
  for (const Color& c : colors_) {
    // Components of different colour spaces cannot be averaged, so each colour is converted first.
    // Alpha uses slot 4 in both cases, leaving slot 3 unused for RGB.
    const Color in = c.usingColorSpace(space);
    for (int i = 0; i < n; ++i) sum[i] += in.component(i);
    sum[4] += in.alpha();
  }
  const float count = float(colors_.size());
  for (float& s : sum) s /= count;
  return cmyk ? Color::deviceCMYK(sum[0], sum[1], sum[2], sum[3], sum[4])
              : Color::calibratedRGB(sum[0], sum[1], sum[2], sum[4]);
}

void PickedColors::hsb(const Color& color, double& hue, double& saturation, double& brightness) {
  const Color rgb = color.usingColorSpace(Color::Space::CalibratedRGB);
  const double r = rgb.redComponent(), g = rgb.greenComponent(), b = rgb.blueComponent();
  const double max = std::max({r, g, b}), min = std::min({r, g, b}), range = max - min;
  brightness = max;
  saturation = max > 0 ? range / max : 0;
  if (range <= 0) {
    hue = 0;
    return;
  }
  // The largest component picks the sector of the hue circle. For (1, 0, 0.5) this gives -0.5,
  // then -0.083 after the division by 6, and the wrap below makes it 0.917.
  double h = max == r ? (g - b) / range : max == g ? 2 + (b - r) / range : 4 + (r - g) / range;
  h /= 6;
  if (h < 0) h += 1;
  hue = h;
}

PickedColors::Spread PickedColors::spread() const {
  Spread s;
  if (colors_.empty()) return s;
  double mh, ms, mb;
  hsb(mean(), mh, ms, mb);
  for (const Color& c : colors_) {
    double h, sat, b;
    hsb(c, h, sat, b);
    // Takes the shorter way round the circle: hues 0.95 and 0.05 give 1.8, which folds to 0.2, so
    // reds on both sides of 0 count as close.
    double d = 2 * (mh - h);
    if (d < 0) d += 2;
    if (d > 1) d = 2 - d;
    s.hue = std::max(s.hue, d);
    s.saturation = std::max(s.saturation, std::fabs(ms - sat));
    s.brightness = std::max(s.brightness, std::fabs(mb - b));
  }
  s.hue = std::min(1.0, s.hue * 1.05);
  s.saturation = std::min(1.0, s.saturation * 1.05);
  s.brightness = std::min(1.0, s.brightness * 1.05);
  return s;
}
