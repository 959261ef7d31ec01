/*
 * Shifts red, green and blue by one signed amount in calibrated RGB, limits each to 0 to 1 and
 * carries alpha over.
 */
#include "kit/ColorAdjustment.h"

#include <cmath>

namespace {

float limited(double v) {
  // NaN fails both comparisons below and would otherwise reach the cast.
  if (std::isnan(v)) return 0.0f;
  if (v < 0) return 0.0f;
  if (v > 1) return 1.0f;
  return static_cast<float>(v);
}

}  // namespace

Color lighterColor(const Color& color, double amount) {
  const Color rgb = color.usingColorSpace(Color::Space::CalibratedRGB);
  return Color::calibratedRGB(limited(rgb.redComponent() + amount), limited(rgb.greenComponent() + amount),
                              limited(rgb.blueComponent() + amount), rgb.alpha());
}

Color darkerColor(const Color& color, double amount) { return lighterColor(color, -amount); }
