/*
 * Sizes and weighs a Gaussian kernel, converting between points and pixels by dpi / 72 and falling
 * back to 72 dpi for unusable resolutions.
 */
#include "engine/numerics/GaussianKernel.h"

#include <algorithm>
#include <cmath>

namespace gaussian {

namespace {
// Wider kernels than this cover any layer many times over.
constexpr double kMostTaps = 1 << 20;

double checkedDpi(double dpi) { return dpi > 0 && std::isfinite(dpi) ? dpi : 72.0; }
}  // namespace

double filterSizeForVariance(double variance) {
  const double s = std::sqrt(std::fabs(variance));
  double lo = 0.0, hi = 10.0;
  // Bisects for the point where erfc falls to 0.05, about 1.386; times 2√2 that gives the factor
  // 3.92.
  do {
    const double mid = (lo + hi) / 2;
    if (std::erfc(mid) > 0.05)
      lo = mid;
    else
      hi = mid;
  } while (hi - lo > 1e-06);
  return 2 * hi * std::sqrt(2.0) * s;
}

int kernelWidth(double sd, double dpi) {
  const double taps = std::ceil(filterSizeForVariance(sd * sd) * checkedDpi(dpi) / 72.0);
  if (!(taps >= 1)) return 1;  // σ = 0, NaN
  // Setting the low bit makes an even count odd, so one tap sits at the centre: σ 1 at 72 dpi
  // gives 3.92, then 4, then 5.
  return static_cast<int>(std::min(taps, kMostTaps)) | 1;
}

double kernelAt(double offset, double sd, double dpi) {
  if (sd == 0 || !std::isfinite(sd)) return offset == 0 ? 1.0 : 0.0;
  const double t = offset / (checkedDpi(dpi) / 72.0);
  return std::exp(-(t * t) / (2 * sd * sd));
}

double fiveTapAt(double offset) {
  const double x = std::fabs(offset);
  return x < 0.5 ? 0.375 : x < 1.5 ? 0.25 : x < 2.5 ? 0.0625 : 0.0;
}

}  // namespace gaussian
