// The Julia set and the Mandelbrot set against escape-time loops written
// here with std::complex, with and without subsampling, and the window fit
// to the bounds.
#include <gtest/gtest.h>

#include <complex>

#include "Texture/JuliaSetAction.h"
#include "Texture/MandelbrotAction.h"
#include "TextureSupport.h"
#include "support/ModuleTestSupport.h"

namespace {

using namespace texturetest;

class Fractals : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

// The smooth escape value from the definition: the first n (from `first`)
// with |z_n|^2 >= 10^4 gives n + 1 - ln|z_n|^2 / ln 10^4.
double escape(std::complex<double> z, std::complex<double> c, int first, int limit) {
  for (int n = first; n < limit; ++n) {
    if (std::norm(z) >= 10000.0) return n + 1 - std::log(std::norm(z)) / std::log(10000.0);
    z = z * z + c;
  }
  return -1.0;
}

double referenceValue(bool julia, double u, double v, std::complex<double> c, int limit) {
  return julia ? escape({u, v}, c, 0, limit) : escape({u, v}, {u, v}, 1, limit);
}

TEST_F(Fractals, EveryPixelIsItsEscapeValueThroughThePalette) {
  for (bool julia : {true, false})
    for (bool subsampling : {false, true})
      for (bool cmyka : {false, true}) {
        SCOPED_TRACE(std::string(julia ? "Julia" : "Mandelbrot") + (subsampling ? " subsampled" : "") +
                     (cmyka ? " CMYKA" : " RGBA"));
        auto data = dataFor(julia ? "JuliaSet" : "Mandelbrot");
        data->setInt(60, "Iterations");
        data->setBool(subsampling, "Subsampling");
        if (julia) data->setDouble(0.3, "cy");
        const int w = 37, h = 29;
        auto run = generate<Action>(data, std::make_shared<Image>(w, h, cmyka));
        ASSERT_TRUE(run.action);
        const double vmin = -1.5, vmax = 1.5;
        const double mid = julia ? 0.0 : -0.75, half = (vmax - vmin) * (w - 1) / (h - 1) / 2;
        const double umin = mid - half, umax = mid + half;
        const std::complex<double> c(0.0, 0.3);
        const double du = (umax - umin) * 0.333 / (w - 1), dv = (vmax - vmin) * 0.333 / (h - 1);
        int black = 0, coloured = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const double u = umin + (umax - umin) * x / (w - 1), v = vmin + (vmax - vmin) * y / (h - 1);
            double value = referenceValue(julia, u, v, c, 60);
            if (subsampling) {
              double sum = 0;
              int n = 0;
              for (double su : {-du, du})
                for (double sv : {-dv, dv})
                  if (double e = referenceValue(julia, u + su, v + sv, c, 60); e >= 0) sum += e, ++n;
              value = n ? sum / n : -1;
            }
            const uint8_t* p = run.out->at(x, y);
            const int n = cmyka ? 5 : 4;
            if (value < 0) {
              ++black;
              EXPECT_EQ(p[n - 1], 255);
              EXPECT_EQ(cmyka ? 255 - p[3] : p[0], 0) << x << "," << y;
              continue;
            }
            ++coloured;
            const double entry = std::min(4095.0, std::floor(4096 * value / 60 + 0.5));
            EXPECT_NEAR(cmyka ? 255 - p[3] : p[0], greyOfEntry(entry, 4096), 1) << x << "," << y;
          }
        EXPECT_GT(black, 10);
        EXPECT_GT(coloured, 10);
      }
}

TEST_F(Fractals, TheWindowTakesTheBoundsAspectAroundItsHorizontalCentre) {
  auto data = dataFor("JuliaSet");
  auto wide = generate<JuliaSetAction>(data, std::make_shared<Image>(201, 101, false));
  EXPECT_DOUBLE_EQ(wide.action->umin, -3.0);
  EXPECT_DOUBLE_EQ(wide.action->umax, 3.0);
  EXPECT_DOUBLE_EQ(wide.action->vmin, -1.5);
  EXPECT_DOUBLE_EQ(wide.action->vmax, 1.5);
  auto square = generate<JuliaSetAction>(data, std::make_shared<Image>(50, 50, false));
  EXPECT_DOUBLE_EQ(square.action->umin, -1.5);
  EXPECT_DOUBLE_EQ(square.action->umax, 1.5);
}

TEST_F(Fractals, KnownPointsAndLimits) {
  auto data = dataFor("Mandelbrot");
  auto run = generate<MandelbrotAction>(data, std::make_shared<Image>(33, 33, false));
  // The top right pixel is c = 0.75 + 1.5i: it escapes at n = 4.
  EXPECT_NEAR(run.action->uOf(32), 0.75, 1e-12);
  EXPECT_NEAR(run.action->vOf(32), 1.5, 1e-12);
  const double top = run.action->smoothValue(0.75, 1.5);
  EXPECT_NEAR(top, 3.864, 0.001);
  EXPECT_EQ(run.action->entryOf(top), 63);
  EXPECT_LT(run.action->smoothValue(0, 0), 0) << "inside the set";
  // An escape at n = 249 of 250 maps near the end of the table.
  EXPECT_EQ(run.action->entryOf(249 + 1 - std::log(10000.0) / 9.21034), 4080);
  // Limits past 8192 could reach entry 4096; odd windows give any value.
  data->setInt(10000, "Iterations");
  auto many = generate<MandelbrotAction>(data, std::make_shared<Image>(3, 3, false));
  EXPECT_EQ(many.action->entryOf(9999.9), 4095);
  EXPECT_EQ(many.action->entryOf(std::numeric_limits<double>::infinity()), 4095);
  // "Iterations" 0 runs as 1, where nothing escapes: all opaque black.
  data->setInt(0, "Iterations");
  auto none = generate<MandelbrotAction>(data, std::make_shared<Image>(4, 4, false));
  EXPECT_EQ(none.action->count, 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(none.out->pixel(i % 4, i / 4), (action_fixtures::Px{0, 0, 0, 255, 0}));
  // A huge window: the Julia start point escapes at once, below 0: black.
  auto julia = dataFor("JuliaSet");
  julia->setDouble(-1e6, "yMin");
  julia->setDouble(1e6, "yMax");
  auto huge = generate<JuliaSetAction>(julia, std::make_shared<Image>(3, 3, false));
  EXPECT_LT(huge.action->smoothValue(1e6, 1e6), 0);
  EXPECT_EQ(huge.out->pixel(0, 0), (action_fixtures::Px{0, 0, 0, 255, 0}));
  // A single row and non-finite windows still colour inside the table.
  julia->setObject(PlistValue("nan"), "xMin");
  auto row = generate<JuliaSetAction>(julia, std::make_shared<Image>(5, 1, false));
  EXPECT_EQ(row.out->width(), 5);
}

}  // namespace
