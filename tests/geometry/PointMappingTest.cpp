// The three- and four-point mappings: the default identity, shifts and
// scalings checked against the source resampled directly at the mapped
// positions, and singular systems refused.
#include "Geometry/GeometryParameters.h"
#include "GeometryTestSupport.h"
#include "raster/ResamplingKernel.h"

#include <array>

namespace {

using namespace geotest;
using Pair = std::array<double, 4>;  // X, Y, U, V

std::shared_ptr<ActionData> mapping(const std::string& root, const std::vector<Pair>& pairs) {
  auto data = dataFor(root);
  for (size_t i = 0; i < pairs.size(); ++i) {
    int k = 0;
    for (char axis : {'X', 'Y', 'U', 'V'}) data->setDouble(pairs[i][size_t(k++)], geometry::points::key(axis, int(i)));
  }
  return data;
}

TEST(PointMapping, TheDefaultsAreTheIdentity) {
  for (int resampling : {0, 4, 6})
    for (const char* root : {"ThreePointMapping", "FourPointMapping"}) {
      SCOPED_TRACE(std::string(root) + " mode " + std::to_string(resampling));
      Preferences prefs(0, resampling);
      auto data = dataFor(root);
      EXPECT_EQ(data->doubleForKey("PointU1"), 100.0);
      EXPECT_EQ(data->doubleForKey("PointY2"), 100.0);
      auto source = opaqueImage(19, 13, false);
      auto out = run(data, source);
      ASSERT_TRUE(out);
      EXPECT_EQ(out->bytes(), source->bytes());
    }
}

TEST(PointMapping, DestinationsTenColumnsRightShiftTheContentRight) {
  Preferences prefs(0, 6);
  const std::vector<Pair> three = {{0, 0, 10, 0}, {100, 0, 110, 0}, {0, 100, 10, 100}};
  const std::vector<Pair> four = {{0, 0, 10, 0}, {100, 0, 110, 0}, {0, 100, 10, 100}, {100, 100, 110, 100}};
  for (bool cmyka : {false, true}) {
    auto source = opaqueImage(30, 8, cmyka);
    for (auto data : {mapping("ThreePointMapping", three), mapping("FourPointMapping", four)}) {
      SCOPED_TRACE(*data->module() + (cmyka ? " CMYKA" : " RGBA"));
      auto out = run(data, source);
      ASSERT_TRUE(out);
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) ASSERT_EQ(out->pixel(x, y), Px{}) << "left gap " << x;
        for (int x = 10; x < 30; ++x) ASSERT_EQ(out->pixel(x, y), source->pixel(x - 10, y)) << x << "," << y;
      }
    }
  }
}

TEST(PointMapping, AnAffineShearAndAPerspectiveAgreeWithDirectResampling) {
  Preferences prefs(1, 4);
  auto source = opaqueImage(33, 21, false, 9);
  {
    // Destination = source + (0.3 v, 0.1 u): solved for the inverse.
    const std::vector<Pair> pairs = {{0, 0, 0, 0}, {20, 0, 20, 2}, {0, 20, 6, 20}};
    auto out = run(mapping("ThreePointMapping", pairs), source);
    ASSERT_TRUE(out);
    // (u, v) = M (x, y) with M = [1 0.3; 0.1 1]; the source is M⁻¹ (u, v).
    const double det = 1 - 0.03;
    PixelInterpolation direct(source);
    const double s = std::min(1.0, 1.0 / std::sqrt(1.0 / det));
    direct.setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(s));
    direct.setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(s));
    auto expected = resampled(source, direct, [&](int u, int v) {
      return std::pair{(u - 0.3 * v) / det, (v - 0.1 * u) / det};
    });
    EXPECT_LE(maxDifference(*out, *expected), 2);
  }
  {
    // The perspective (u, v) = (x, y) / (1 + c x), whose inverse is
    // (x, y) = (u, v) / (1 - c u), given by four corners.
    const double c = 0.01;
    auto forward = [c](double x, double y) { return Pair{x, y, x / (1 + c * x), y / (1 + c * x)}; };
    const std::vector<Pair> pairs = {forward(0, 0), forward(32, 0), forward(0, 20), forward(32, 20)};
    auto out = run(mapping("FourPointMapping", pairs), source);
    ASSERT_TRUE(out);
    PixelInterpolation direct(source);
    auto expected = resampled(source, direct, [&](int u, int v) {
      return std::pair{u / (1 - c * u), v / (1 - c * u)};
    });
    EXPECT_LE(maxDifference(*out, *expected), 2);
  }
}

TEST(PointMapping, FourPointsDoubleTheSizeAboutTheOrigin) {
  Preferences prefs(0, 0);
  auto source = opaqueImage(20, 20, false);
  auto out = run(mapping("FourPointMapping", {{0, 0, 0, 0}, {100, 0, 200, 0}, {0, 100, 0, 200}, {100, 100, 200, 200}}),
                 source);
  ASSERT_TRUE(out);
  for (int y = 0; y < 20; y += 2)
    for (int x = 0; x < 20; x += 2) ASSERT_EQ(out->pixel(x, y), source->pixel(x / 2, y / 2)) << x << "," << y;
}

TEST(PointMapping, CollinearDestinationsRefuseTheRun) {
  auto source = opaqueImage(10, 10, false);
  EXPECT_FALSE(run(mapping("ThreePointMapping", {{0, 0, 0, 0}, {100, 0, 50, 50}, {0, 100, 100, 100}}), source));
  EXPECT_FALSE(run(mapping("ThreePointMapping", {{0, 0, 5, 5}, {100, 0, 5, 5}, {0, 100, 0, 100}}), source));
  EXPECT_FALSE(run(mapping("FourPointMapping", {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}, {100, 100, 0, 0}}),
                   source));
}

}  // namespace
