#include "HalftoneScreen.h"

#include <algorithm>
#include <cmath>

#include "kit/HVMaths.h"

namespace {
// Keeps the window's arithmetic inside int; the action cuts long windows
// to the layer's size.
constexpr double kMostAxisWindow = 1 << 30;
}  // namespace

double correctAngle(double angle) {
  const double steps = 72.0 / (4.0 * std::atan(1.0));
  return HVRound(angle * steps) / steps;
}

int findWindowSize(double s, double c, double p) {
  if (!(p > 0) || !std::isfinite(p)) return 1;
  if (c == 0 || s == 0) {
    const double k = std::max(1.0, HVRound(128.0 / p));
    return int(std::clamp(HVRound(k * p), 1.0, kMostAxisWindow));
  }
  // How far a length lies from the nearest multiple of the period.
  const auto offGrid = [p](double length) {
    const double r = std::fmod(length, p);
    return 2 * r > p ? p - r : r;
  };
  double best = 1e10;
  int window = 1;
  for (int m = 1; m <= 255; ++m) {
    const double mm = double(m) * m;
    const double r1 = offGrid(std::sqrt(std::max(0.0, mm - (s * m) * (s * m))));
    const double r2 = offGrid(std::sqrt(std::max(0.0, mm - (c * m) * (c * m))));
    const double d = r1 * r1 + r2 * r2;
    if (d < best) best = d, window = m;
  }
  return window;
}

void windowParameters(double angle, double period, int* width, int* height) {
  const int n = findWindowSize(std::sin(angle), std::cos(angle), period);
  if (width) *width = n;
  if (height) *height = n;
}
