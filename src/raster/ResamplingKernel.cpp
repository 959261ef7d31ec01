/*
 * Samples a filter curve once for each table entry and turns the samples into integer weights. The
 * mode picks a curve and its width in pixels, the scale stretches that width, and the taps of one
 * phase lie 256 entries apart. Each phase is normalised on its own, so a curve need not sum to 1
 * at the sampled points. The table is filled in the constructor alone.
 */
#include "raster/ResamplingKernel.h"

#include <cmath>

#include "kit/HVMaths.h"
#include "raster/RasterSettings.h"

namespace {

constexpr double kPi = 3.141592654;
constexpr double kSmallestScale = 1.0 / 4096.0;
constexpr int kPhases = 256;

// Divides by zero at t = 0, so both Lanczos filters return 1 near 0 before they get here.
double sinc(double t) { return std::sin(kPi * t) / (kPi * t); }

struct Filter {
  double (*k)(double);
  int baseWidth;  // pixels
};

Filter filterFor(int mode) {
  switch (mode) {
    case ResamplingKernel::kTent:
      return {ResamplingKernel::tent, 2};
    case ResamplingKernel::kGauss:
      return {ResamplingKernel::gauss, 3};
    case ResamplingKernel::kCubic:
      return {ResamplingKernel::cubic, 4};
    case ResamplingKernel::kCatmullRom:
      return {ResamplingKernel::catmullrom, 4};
    case ResamplingKernel::kLanczos2:
      return {ResamplingKernel::lanczos2, 4};
    case ResamplingKernel::kLanczos3:
      return {ResamplingKernel::lanczos3, 6};
    default:
      return {ResamplingKernel::box, 1};
  }
}

}  // namespace

double ResamplingKernel::box(double x) { return x >= -0.5 && x < 0.5 ? 1.0 : 0.0; }

double ResamplingKernel::tent(double x) {
  const double a = std::fabs(x);
  return a < 1.0 ? 1.0 - a : 0.0;
}

double ResamplingKernel::gauss(double x) { return std::fabs(x) < 2.0 ? std::exp2(-2.0 * x * x) : 0.0; }

// The two pieces meet at 0 for |x| = 1 and the second ends at 0 for |x| = 2. Between those the
// curve is negative, for example -0.125 at 1.5, so weights in the table can be below 0.
double ResamplingKernel::cubic(double x) {
  const double a = std::fabs(x);
  if (a < 1.0) return a * a * a - 2.0 * a * a + 1.0;
  if (a < 2.0) return -a * a * a + 5.0 * a * a - 8.0 * a + 4.0;
  return 0.0;
}

double ResamplingKernel::catmullrom(double x) {
  const double a = std::fabs(x);
  if (a < 1.0) return (3.0 * a * a * a - 5.0 * a * a + 2.0) / 2.0;
  if (a < 2.0) return (-a * a * a + 5.0 * a * a - 8.0 * a + 4.0) / 2.0;
  return 0.0;
}

double ResamplingKernel::lanczos2(double x) {
  const double a = std::fabs(x);
  if (a < 0.000001) return 1.0;
  return a < 2.0 ? sinc(x) * sinc(x / 2.0) : 0.0;
}

double ResamplingKernel::lanczos3(double x) {
  const double a = std::fabs(x);
  if (a < 0.000001) return 1.0;
  return a < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}

// The preference is read once, here; a later change reaches new kernels only.
ResamplingKernel::ResamplingKernel(double scale) : ResamplingKernel(scale, rastersettings::resampling()) {}

ResamplingKernel::ResamplingKernel(double scale, int resamplingMode) {
  if (!(scale > 0.0) || scale > 1.0) scale = 1.0;  // also NaN
  if (scale < kSmallestScale) scale = kSmallestScale;
  const Filter f = filterFor(resamplingMode);
  // A tent at scale 0.5 gives 2 * 256 / 0.5 = 1024 entries, four taps a phase. Lanczos 3 at the
  // smallest scale gives 6291456, which still fits an int.
  support_ = static_cast<int>((f.baseWidth * 256) / scale);
  kernel_.assign(static_cast<size_t>(support_), 0);
  const double half = support_ / 2.0;
  const int middleTap = kPhases * ((support_ / 2) / kPhases);
  std::vector<double> k;
  for (int p = 0; p < kPhases; ++p) {
    k.clear();
    double sum = 0.0;
    for (int i = p; i < support_; i += kPhases) {
      k.push_back(f.k(scale * (i - half) / 256.0));
      sum += k.back();
    }
    int total = 0;
    if (sum != 0.0 && std::isfinite(sum)) {
      for (size_t j = 0; j < k.size(); ++j) {
        // Three equal samples give 1365 each, 4095 together, which leaves 1 for the middle tap.
        const int w = static_cast<int>(HVRound(4096.0 * k[j] / sum));
        kernel_[static_cast<size_t>(p) + kPhases * j] = w;
        total += w;
      }
    }
    // The rounding residue goes to the middle tap, so the phase sums to
    // exactly 1; a phase whose taps all missed the filter becomes that tap alone.
    kernel_[static_cast<size_t>(p + middleTap)] += 4096 - total;
  }
}
