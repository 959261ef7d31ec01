// Resampling kernels: supports, exact phase sums, the filters' values and
// the scales that have nothing to stretch by.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/UserDefaults.h"
#include "raster/ResamplingKernel.h"

namespace {

constexpr int kModes[] = {0, 1, 2, 3, 4, 5, 6};

std::vector<int> weights(const ResamplingKernel& k) {
  return std::vector<int>(k.kernelData(), k.kernelData() + k.support());
}

TEST(ResamplingKernel, SupportFollowsModeAndScale) {
  struct Case {
    int mode;
    double scale;
    int support;
  };
  const Case cases[] = {
      {0, 1.0, 256},  {1, 1.0, 512},  {2, 1.0, 768},  {3, 1.0, 1024}, {4, 1.0, 1024},
      {5, 1.0, 1024}, {6, 1.0, 1536}, {9, 1.0, 256},  {-1, 1.0, 256}, {1, 0.5, 1024},
      {1, 3.0, 512},  {6, 0.5, 3072}, {2, 0.3, 2560}, {0, 0.75, 341}, {6, 1.0 / 3, 4608},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResamplingKernel(c.scale, c.mode).support(), c.support) << "mode " << c.mode << " scale " << c.scale;
}

// The sums of |weight| stay far below what the interpolation's 32-bit
// column sums allow (about 11,600 on both axes).
TEST(ResamplingKernel, EveryPhaseOfEveryKernelSumsTo4096) {
  const double scales[] = {1.0, 0.999, 0.75, 0.5, 1.0 / 3, 0.3, 0.1, 0.017, 1e-9};
  for (int mode : kModes)
    for (double scale : scales) {
      const ResamplingKernel k(scale, mode);
      const std::vector<int> w = weights(k);
      for (int p = 0; p < 256; ++p) {
        long sum = 0, absolute = 0;
        for (int i = p; i < k.support(); i += 256) {
          sum += w[static_cast<size_t>(i)];
          absolute += std::abs(w[static_cast<size_t>(i)]);
        }
        ASSERT_EQ(sum, 4096) << "mode " << mode << " scale " << scale << " phase " << p;
        ASSERT_LE(absolute, 8192) << "mode " << mode << " scale " << scale << " phase " << p;
      }
    }
}

// At scale 1 the phase that sits on a pixel (0; 128 for the gauss, whose
// support is an odd number of pixels) puts an interpolating filter's whole
// weight there; the gauss spreads it 1 : 4 : 1 (2^-2 one pixel away).
TEST(ResamplingKernel, ThePhaseOnAPixel) {
  for (int mode : kModes) {
    const ResamplingKernel k(1.0, mode);
    const int p = mode == 2 ? 128 : 0;
    std::vector<int> taps;
    for (int i = p; i < k.support(); i += 256) taps.push_back(k.kernelData()[i]);
    std::vector<int> want(taps.size(), 0);
    want[want.size() / 2] = 4096;
    if (mode == 2) want = {683, 2730, 683};
    EXPECT_EQ(taps, want) << "mode " << mode;
  }
  // Halfway between two pixels the tent weighs both alike.
  const ResamplingKernel tent(1.0, 1);
  EXPECT_EQ(tent.kernelData()[128], 2048);
  EXPECT_EQ(tent.kernelData()[128 + 256], 2048);
}

TEST(ResamplingKernel, FilterValues) {
  struct Case {
    double (*f)(double);
    double x, want;
  };
  const double pi = 3.141592654;
  const Case cases[] = {
      {ResamplingKernel::box, -0.5, 1},
      {ResamplingKernel::box, 0.5, 0},
      {ResamplingKernel::tent, -0.25, 0.75},
      {ResamplingKernel::tent, 1.0, 0},
      {ResamplingKernel::gauss, 1.0, 0.25},
      {ResamplingKernel::gauss, 2.0, 0},
      {ResamplingKernel::cubic, 0.5, 0.625},
      {ResamplingKernel::cubic, -1.5, -0.125},
      {ResamplingKernel::cubic, 2.0, 0},
      {ResamplingKernel::catmullrom, 0.5, 0.5625},
      {ResamplingKernel::catmullrom, 1.5, -0.0625},
      {ResamplingKernel::lanczos2, 0.0, 1},
      {ResamplingKernel::lanczos2, 0.5, (2 / pi) * (std::sin(pi / 4) / (pi / 4))},
      {ResamplingKernel::lanczos2, 2.0, 0},
      {ResamplingKernel::lanczos3, 1.5, (-2 / (3 * pi)) * (1 / (pi / 2))},
      {ResamplingKernel::lanczos3, -3.0, 0},
      {ResamplingKernel::lanczos3, 1e-7, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.f(c.x), c.want, 1e-9) << "x " << c.x;
}

// A scale with no reduction to serve builds the kernel of scale 1; a tiny
// one is bounded.
TEST(ResamplingKernel, ScalesWithoutMeaning) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (int mode : kModes) {
    const ResamplingKernel one(1.0, mode);
    for (double scale : {0.0, -0.0, -2.0, nan, inf, -inf}) {
      const ResamplingKernel k(scale, mode);
      EXPECT_EQ(weights(k), weights(one)) << "mode " << mode << " scale " << scale;
    }
    const ResamplingKernel tiny(1e-300, mode);
    EXPECT_EQ(tiny.support(), one.support() * 4096);
  }
}

TEST(ResamplingKernel, ModeComesFromThePreferences) {
  UserDefaults& d = UserDefaults::standardUserDefaults();
  d.removeObjectForKey("resampling");
  EXPECT_EQ(ResamplingKernel(1.0).support(), 256);
  d.setInteger(6, "resampling");
  EXPECT_EQ(ResamplingKernel(0.5).support(), 3072);
  d.setInteger(42, "resampling");
  EXPECT_EQ(ResamplingKernel(1.0).support(), 256);
  d.removeObjectForKey("resampling");
}

}  // namespace
