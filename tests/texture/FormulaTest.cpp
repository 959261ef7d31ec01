// The formula texture against its variables computed here from their
// definitions, the mapping of values into the palette, resolution, the
// repeatability of rnd() across row pieces, and refusal of a formula that
// does not compile.
#include <gtest/gtest.h>

#include <cmath>

#include "Texture/PotentialFunctionAction.h"
#include "TextureSupport.h"
#include "engine/core/Engine.h"
#include "support/ModuleTestSupport.h"

namespace {

using namespace texturetest;

class Formula : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

std::shared_ptr<ActionData> formulaData(const std::string& text, double lo = 0, double hi = 1, bool cyclic = true) {
  auto data = dataFor("PotentialFunction");
  data->setObject(PlistValue(text), "Function");
  data->setDouble(lo, "PaletteMin");
  data->setDouble(hi, "PaletteMax");
  data->setBool(cyclic, "Cyclic");
  return data;
}

// The entry of a value from the mapping's definition.
int referenceEntry(double value, double lo, double hi, bool cyclic) {
  const double e = std::floor(2047 * (value - lo) / (hi - lo) + 0.5);
  if (!std::isfinite(e)) return 0;
  const long long i = (long long)e;
  if (i >= 0 && i <= 2047) return int(i);
  return cyclic ? int(i & 2047) : i < 0 ? 0 : 2047;
}

TEST_F(Formula, EveryPixelIsItsFormulaOfThePixelsVariables) {
  const int w = 23, h = 15;
  const double pi = std::acos(-1.0);
  const struct {
    const char* text;
    double lo, hi;
    bool cyclic;
    double (*value)(double x, double y, double r, double a, double X, double Y, double c);
  } cases[] = {
      {"r / R", 0, 1, true, [](double, double, double r, double, double X, double Y, double) { return r / std::hypot(X, Y); }},
      {"x / X - y / Y", -2, 2, false, [](double x, double y, double, double, double X, double Y, double) { return x / X - y / Y; }},
      {"a / A", -0.5, 0.5, true, [](double, double, double, double a, double, double, double) { return a / 360; }},
      {"i * 3 + W - H", 0, 20, false, [](double, double, double, double, double, double, double c) { return c * 3 + 23 - 15; }},
  };
  for (bool cmyka : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (cmyka ? " CMYKA" : " RGBA"));
      auto source = std::make_shared<Image>(w, h, cmyka);
      for (size_t k = 0; k < source->bytes().size(); ++k) source->bytes()[k] = uint8_t(k * 29 % 251);
      auto run = generate<PotentialFunctionAction>(formulaData(c.text, c.lo, c.hi, c.cyclic), source);
      ASSERT_TRUE(run.action);
      // Centre 0.5 of (0 + 22) and (0 + 14): pixel (11, 7); half extents 11 and 7.
      EXPECT_EQ(run.action->centerX, 11);
      EXPECT_EQ(run.action->centerY, 7);
      EXPECT_EQ(run.action->dx, 11);
      EXPECT_EQ(run.action->dy, 7);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const double px = x - 11.0, py = y - 7.0;
          const uint8_t* s = source->at(x, y);
          double grey;
          if (cmyka) {
            const double rc = 1 - (s[0] + s[3]) / 255.0, gc = 1 - (s[1] + s[3]) / 255.0, bc = 1 - (s[2] + s[3]) / 255.0;
            grey = 0.3 * rc + 0.59 * gc + 0.11 * bc;
          } else {
            grey = (0.299 * s[0] + 0.587 * s[1] + 0.114 * s[2]) / 255.0;
          }
          const double a = 180 / pi * std::atan2(-py, px);
          const double v = c.value(px, py, std::hypot(px, py), a, 11, 7, grey);
          const int entry = referenceEntry(v, c.lo, c.hi, c.cyclic);
          const uint8_t* p = run.out->at(x, y);
          EXPECT_NEAR(cmyka ? 255 - p[3] : p[0], greyOfEntry(entry, 2048), 1) << x << "," << y;
        }
    }
}

TEST_F(Formula, ValuesMapCyclicallyOrClampedIntoThePalette) {
  auto run = generate<PotentialFunctionAction>(formulaData("r / R"), std::make_shared<Image>(3, 3, false));
  auto& action = *run.action;
  const struct {
    double value;
    int cyclic, clamped;
  } cases[] = {{1.25, 511, 2047}, {-0.25, 1536, 0}, {0, 0, 0}, {1, 2047, 2047}, {0.5, 1024, 1024},
               {INFINITY, 0, 0}, {NAN, 0, 0}, {1e12, 0, 0}};
  for (const auto& c : cases) {
    action.isCyclic = true;
    EXPECT_EQ(action.entryOf(c.value), c.cyclic) << c.value;
    action.isCyclic = false;
    EXPECT_EQ(action.entryOf(c.value), c.clamped) << c.value;
  }
  // An empty range maps every pixel to entry 0.
  action.paletteMax = action.paletteMin = 0.3;
  EXPECT_EQ(action.entryOf(0.3), 0);
  EXPECT_EQ(action.entryOf(7), 0);
}

TEST_F(Formula, AngleAroundTheCentreGrowsClockwise) {
  // a / 360 + 0.5 spread over the table: -180 maps to 0, 180 to 2047.
  auto data = formulaData("a", -180, 180, false);
  auto run = generate<PotentialFunctionAction>(data, std::make_shared<Image>(21, 21, false));
  auto entryAt = [&](int x, int y) { return double(run.out->at(x, y)[0]); };
  EXPECT_NEAR(entryAt(0, 10), 0, 1) << "left of the centre: just above -180";
  EXPECT_NEAR(entryAt(20, 10), 128, 1) << "right: 0";
  EXPECT_NEAR(entryAt(10, 20), greyOfEntry(std::floor(2047 * 90.0 / 360 + 0.5), 2048), 1) << "above: -90";
  EXPECT_NEAR(entryAt(10, 0), greyOfEntry(std::floor(2047 * 270.0 / 360 + 0.5), 2048), 1) << "below: 90";
}

TEST_F(Formula, PositionsAreInPointsAtTheLayersResolution) {
  for (bool cmyka : {false, true}) {
    auto at72 = generate<PotentialFunctionAction>(formulaData("x + y * 0.001 + X * 1000", -1e5, 1e5, false),
                                                  std::make_shared<DpiImage>(41, 21, cmyka, 72));
    auto at144 = generate<PotentialFunctionAction>(formulaData("x", 0, 1), std::make_shared<DpiImage>(41, 21, cmyka, 144));
    EXPECT_DOUBLE_EQ(at72.action->scaleDpi, 1.0);
    EXPECT_DOUBLE_EQ(at144.action->scaleDpi, 0.5);
    EXPECT_EQ(at72.action->dx, 20);
    EXPECT_EQ(at144.action->dx, 10);
    EXPECT_EQ(at144.action->dy, 5);
    // Distances from the selection edge halve too: an edge pixel's d is half
    // a point at 144 dpi.
    auto d72 = generate<PotentialFunctionAction>(formulaData("d * 100", 0, 2047, false),
                                                 std::make_shared<DpiImage>(9, 9, cmyka, 72), nullptr,
                                                 std::make_shared<Mask>(0, 0, 9, 9));
    auto d144 = generate<PotentialFunctionAction>(formulaData("d * 100", 0, 2047, false),
                                                  std::make_shared<DpiImage>(9, 9, cmyka, 144), nullptr,
                                                  std::make_shared<Mask>(0, 0, 9, 9));
    const int ch = cmyka ? 3 : 0;
    const auto grey = [&](auto& run) { return cmyka ? 255 - run.out->at(0, 4)[ch] : run.out->at(0, 4)[ch]; };
    EXPECT_EQ(grey(d72), greyOfEntry(100, 2048));
    EXPECT_EQ(grey(d144), greyOfEntry(50, 2048));
  }
}

TEST_F(Formula, RandomValuesRepeatAtTheSamePixelWhateverThePieces) {
  auto data = formulaData("rnd(1)");
  auto whole = generate<PotentialFunctionAction>(data, std::make_shared<Image>(30, 4, false));
  auto again = generate<PotentialFunctionAction>(data, std::make_shared<Image>(30, 4, false));
  EXPECT_EQ(whole.out->bytes(), again.out->bytes());
  // The same rows asked in pieces, the later row first.
  auto action = whole.action;
  action->preLaunchExecThread();
  std::vector<RGBAPixel> piece(30);
  for (int y : {3, 1}) {
    action->getRGBAPixel(piece.data() + 17, 17, y, 13);
    action->getRGBAPixel(piece.data(), 0, y, 17);
    EXPECT_EQ(std::memcmp(piece.data(), whole.out->at(0, y), 30 * 4), 0) << y;
  }
  // A row outside the source is answered too, without its own slot.
  action->getRGBAPixel(piece.data(), 0, 9, 30);
  action->postEndExecThread();
  int distinct = 0;
  for (int x = 1; x < 30; ++x) distinct += whole.out->at(x, 0)[0] != whole.out->at(0, 0)[0];
  EXPECT_GT(distinct, 20);
}

TEST_F(Formula, AFormulaThatDoesNotCompileMakesNoJob) {
  for (const char* bad : {"r /", "(r", "q + 1", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(formulaData(bad)->engineForLevel(1));
  }
  EXPECT_TRUE(formulaData("r / R")->engineForLevel(1));
}

}  // namespace
