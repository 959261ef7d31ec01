// Rotate and scale against the source resampled directly, pixel by pixel,
// at the positions the inverse transform gives; quarter turns exactly.
#include "Geometry/GeometryParameters.h"
#include "GeometryTestSupport.h"
#include "raster/ResamplingKernel.h"

#include <cmath>
#include <numbers>

namespace {

using namespace geotest;

std::shared_ptr<ActionData> rotation(const char* angle, const char* bounds = "Layer") {
  auto data = dataFor("Rotate");
  data->setObject(PlistValue(std::string(angle)), geometry::rotate::angleKey);
  data->setBoundsType(bounds);
  return data;
}

TEST(Rotate, QuarterTurnsOfAnOddSquareAreExactAndCounterClockwise) {
  // Rows count upwards: a pixel right of the centre ends above it.
  for (int resampling : {0, 3, 6}) {
    Preferences prefs(0, resampling);
    for (bool cmyka : {false, true}) {
      SCOPED_TRACE(std::to_string(resampling) + (cmyka ? " CMYKA" : " RGBA"));
      const int n = 9, c = 4;
      auto source = randomImage(n, n, cmyka);
      auto quarter = run(rotation("90"), source);
      ASSERT_TRUE(quarter);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) ASSERT_EQ(quarter->pixel(x, y), source->pixel(c + (y - c), c - (x - c))) << x << "," << y;
      auto half = run(rotation("180"), source);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) ASSERT_EQ(half->pixel(x, y), source->pixel(n - 1 - x, n - 1 - y));
      EXPECT_EQ(run(rotation("0"), source)->bytes(), source->bytes());
    }
  }
}

TEST(Rotate, ThirtyDegreesAgreesWithDirectResampling) {
  struct Case { int resampling; int wrap; bool cmyka; };
  for (const Case& k : {Case{0, 0, false}, Case{1, 1, false}, Case{6, 0, true}, Case{4, 2, false}}) {
    SCOPED_TRACE("resampling " + std::to_string(k.resampling) + " wrap " + std::to_string(k.wrap));
    Preferences prefs(k.wrap, k.resampling);
    auto source = opaqueImage(41, 23, k.cmyka, 11);
    auto data = rotation("30");
    data->setDouble(0.25, geometry::centerXKey);
    data->setDouble(0.75, geometry::centerYKey);
    auto out = run(data, source);
    ASSERT_TRUE(out);
    const int cx = int(0.25 * 40), cy = int(0.75 * 22);
    const double t = -30.0 * std::numbers::pi / 180.0;
    PixelInterpolation direct(source);
    auto expected = resampled(source, direct, [&](int x, int y) {
      return std::pair{cx + std::cos(t) * (x - cx) - std::sin(t) * (y - cy),
                       cy + std::sin(t) * (x - cx) + std::cos(t) * (y - cy)};
    }, k.resampling == 0 ? out.get() : nullptr);
    // The action steps along the row, the reference computes each position:
    // a kernel phase apart at most.
    EXPECT_LE(maxDifference(*out, *expected), 2);
    // Corners brought in from outside the layer follow the edge mode: in
    // mode 0 the result's top-left corner is transparent black.
    if (k.wrap == 0) {
      EXPECT_EQ(out->pixel(0, 22), (Px{}));
    }
  }
}

TEST(Rotate, TheAngleTextCountsByItsIntegerPart) {
  auto source = randomImage(15, 11, false);
  struct Case { const char* text; const char* same; };
  for (const Case& c : {Case{"12.7", "12"}, Case{"-12.7", "-12"}, Case{"0.9", "0"}})
    EXPECT_EQ(run(rotation(c.text), source)->bytes(), run(rotation(c.same), source)->bytes()) << c.text;
}

std::shared_ptr<ActionData> scaling(double sx, double sy, double cx = 0.5, double cy = 0.5) {
  auto data = dataFor("Scale");
  data->setDouble(sx, geometry::scale::scaleXKey);
  data->setDouble(sy, geometry::scale::scaleYKey);
  data->setDouble(cx, geometry::centerXKey);
  data->setDouble(cy, geometry::centerYKey);
  data->setBoundsType("Layer");
  return data;
}

TEST(Scale, HalfAndDoubleAgreeWithDirectResamplingThroughWidenedKernels) {
  struct Case { double sx, sy; int resampling; bool cmyka; };
  for (const Case& c : {Case{0.5, 0.5, 0, false}, Case{0.5, 2.0, 6, false}, Case{2.0, 0.5, 3, true},
                        Case{-0.5, 1.0, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.sx) + " x " + std::to_string(c.sy) + " mode " + std::to_string(c.resampling));
    Preferences prefs(0, c.resampling);
    auto source = opaqueImage(37, 29, c.cmyka, 5);
    auto out = run(scaling(c.sx, c.sy), source);
    ASSERT_TRUE(out);
    const int cx = 18, cy = 14;
    PixelInterpolation direct(source);
    direct.setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(std::fabs(c.sx)));
    direct.setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(std::fabs(c.sy)));
    auto expected = resampled(source, direct, [&](int x, int y) {
      return std::pair{cx + (x - cx) / c.sx, cy + (y - cy) / c.sy};
    }, c.resampling == 0 ? out.get() : nullptr);
    // The action's one call per row sums columns first and rounds once more.
    EXPECT_LE(maxDifference(*out, *expected), 2);
  }
}

TEST(Scale, MirrorsAtMinusOneAndTakesTinyFactorsAsOne) {
  Preferences prefs(0, 6);
  auto source = randomImage(11, 7, false);
  // -1 about the middle column of an odd width: the columns mirrored.
  auto mirrored = run(scaling(-1.0, 1.0), source);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) ASSERT_EQ(mirrored->pixel(x, y), source->pixel(10 - x, y));
  for (double tiny : {0.0, 1e-7, -5e-7}) EXPECT_EQ(run(scaling(tiny, tiny), source)->bytes(), source->bytes()) << tiny;
}

TEST(Scale, TheCentreIsTheFractionOfTheSumOfTheBounds) {
  // A selection of columns 100 to 199: 0.5 gives column 149, 0.0 column 0.
  // Doubled about column c, the result at c + 2k is the source at c + k.
  auto source = randomImage(220, 3, false);
  auto mask = std::make_shared<action_fixtures::TableMask>(100, 100, std::vector<uint8_t>(220, 255));
  struct Case { double fraction; int centre; };
  for (const Case& c : {Case{0.5, 149}, Case{0.0, 0}}) {
    auto data = scaling(2.0, 1.0, c.fraction);
    data->setBoundsType("Marquee");
    auto out = run(data, source, mask);
    ASSERT_TRUE(out);
    for (int x = 100; x < 200; ++x)
      if ((x - c.centre) % 2 == 0) {
        ASSERT_EQ(out->pixel(x, 1), source->pixel(c.centre + (x - c.centre) / 2, 1)) << c.fraction << " at " << x;
      }
  }
}

}  // namespace
