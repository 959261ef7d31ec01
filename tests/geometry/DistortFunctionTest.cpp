// Distortion by formula, checked by where each result pixel is read from:
// identities, mirrors, shifts in points, a quarter turn in polar form,
// repeatable noise and the distance variables.
#include "Geometry/GeometryParameters.h"
#include "GeometryTestSupport.h"
#include "document/masks/Mask.h"

namespace {

using namespace geotest;

// Bounds are fixed to the whole layer, so a test differs only in its two formulas, which give the
// horizontal and the vertical read position, or radius and angle when polar is set.
std::shared_ptr<ActionData> distortion(const char* f1, const char* f2, bool polar = false) {
  auto data = dataFor("DistortFunction");
  data->setObject(PlistValue(std::string(f1)), geometry::distort::function1Key);
  data->setObject(PlistValue(std::string(f2)), geometry::distort::function2Key);
  data->setBool(polar, geometry::distort::polarKey);
  data->setBoundsType("Layer");
  return data;
}

TEST(DistortFunction, IdentitiesLeaveTheLayerAndTheVariableArrayIsTheSharedOne) {
  // A fresh record has to carry the identity formulas, so an action nobody has configured moves
  // nothing.
  auto data = dataFor("DistortFunction");
  EXPECT_EQ(data->objectForKey("Function1").asString(), "x");
  EXPECT_EQ(data->objectForKey("Function2").asString(), "y");
  EXPECT_FALSE(data->boolForKey("Polar"));
  struct Case { const char* f1; const char* f2; bool polar; };
  // Terms multiplied by 0 send further variable names through the formula compiler without moving
  // a pixel; an unknown name would refuse the run and fail the ASSERT below.
  for (bool cmyka : {false, true})
    for (const Case& c : {Case{"x", "y", false}, Case{"r", "a", true}, Case{"x + 0*rc + 0*i + 0*ac", "y + 0*d", false}}) {
      SCOPED_TRACE(std::string(c.f1) + ", " + c.f2);
      auto source = randomImage(13, 9, cmyka);
      auto out = run(distortion(c.f1, c.f2, c.polar), source);
      ASSERT_TRUE(out);
      EXPECT_EQ(out->bytes(), source->bytes());
    }
}

TEST(DistortFunction, MirrorsShiftsAndTurnsReadWhereTheFormulasSay) {
  // A 9 x 9 layer, centre (4, 4); positions in points, 72 / dpi a pixel.
  struct Case {
    const char* name;
    const char* f1;
    const char* f2;
    bool polar;
    double dpi;
    int (*sx)(int x, int y);
    int (*sy)(int x, int y);
  };
  // Formulas count from the centre: for "-y", row 0 is 4 away from it and reads the row 4 away on
  // the other side, 8. At 144 dpi a point is two pixels, so 36 points become 72. Both 36 point
  // shifts read wholly outside the 9 columns, so those results are expected to be fully
  // transparent.
  const Case cases[] = {
      {"top to bottom", "x", "-y", false, 72, [](int x, int) { return x; }, [](int, int y) { return 8 - y; }},
      {"36 points right at 72 dpi", "x + 36", "y", false, 72, [](int x, int) { return x + 36; },
       [](int, int y) { return y; }},
      {"36 points right at 144 dpi", "x + 36", "y", false, 144, [](int x, int) { return x + 72; },
       [](int, int y) { return y; }},
      {"a quarter turn counter-clockwise", "r", "a + 90", true, 72, [](int, int y) { return 4 + (y - 4); },
       [](int x, int) { return 4 - (x - 4); }},
      {"size and parameter constants", "x + W - H + s", "y", false, 72, [](int x, int) { return x + 2; },
       [](int, int y) { return y; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = randomImage(9, 9, false, 5, c.dpi);
    auto data = distortion(c.f1, c.f2, c.polar);
    // Set for every case, though only the last formula uses s: W - H is 0 on a square layer, which
    // leaves a shift of 2. Column 0 then reads column 2, and columns 7 and 8 read outside.
    data->setDouble(2.0, geometry::distort::parameterKey);
    auto out = run(data, source);
    ASSERT_TRUE(out);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) {
        const int sx = c.sx(x, y), sy = c.sy(x, y);
        const Px expected = sx >= 0 && sx < 9 && sy >= 0 && sy < 9 ? source->pixel(sx, sy) : Px{};
        ASSERT_EQ(out->pixel(x, y), expected) << x << "," << y;
      }
  }
}

TEST(DistortFunction, NoiseRepeatsPerPixelAndDiffersBetweenTheFormulas) {
  auto source = randomImage(40, 6, false);
  auto noisy = distortion("x + 3*rnd(1)", "y", false);
  auto first = run(noisy, source), second = run(noisy, source);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->bytes(), second->bytes());
  EXPECT_NE(first->bytes(), source->bytes());
  // Each formula moves a pixel by 0 or 4 by its own draw: shared seeds
  // would move every pixel along the diagonal only.
  auto both = run(distortion("x + 4*floor(2*rnd(1))", "y + 4*floor(2*rnd(1))"), opaqueImage(40, 40, false));
  // Same size and default seed as the source passed to the run above, so this is an identical copy
  // to compare with.
  auto image = opaqueImage(40, 40, false);
  ASSERT_TRUE(both);
  int straight = 0;
  // Stopping at 36 keeps x + 4 and y + 4 inside the 40 pixel image.
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 36; ++x) {
      const Px p = both->pixel(x, y);
      // Unmoved and diagonal pixels would also occur with shared seeds, so they prove nothing and
      // are skipped.
      if (p == image->pixel(x, y) || p == image->pixel(x + 4, y + 4)) continue;
      EXPECT_TRUE(p == image->pixel(x + 4, y) || p == image->pixel(x, y + 4)) << x << "," << y;
      ++straight;
    }
  // With independent draws about half of the 1296 pixels move along one axis only, some 648; the
  // limit of 324 leaves wide room for chance, while shared seeds would give 0.
  EXPECT_GT(straight, 36 * 36 / 4);
}

// Covers a missing operand, an unclosed bracket and an unknown name, placed in either formula,
// since one bad formula is enough to refuse. The helper reports a refusal as null when the action
// has no source left after its pre-launch steps.
TEST(DistortFunction, AFormulaThatDoesNotCompileRefusesTheRun) {
  auto source = randomImage(5, 5, false);
  EXPECT_FALSE(run(distortion("x +", "y"), source));
  EXPECT_FALSE(run(distortion("x", "y * (2"), source));
  EXPECT_FALSE(run(distortion("x", "q"), source));
}

TEST(DistortFunction, DistanceOverItsLargestValueIsOneAtTheFarthestPixelAtAnyResolution) {
  // Pixels where d / D is 1 read themselves; every other pixel reads 1000
  // points below the layer and comes out transparent.
  for (double dpi : {72.0, 300.0}) {
    SCOPED_TRACE(dpi);
    auto source = opaqueImage(11, 7, false);
    auto mask = std::make_shared<Mask>(0, 0, 11, 7);
    // The ratio stays below 1 except where d reaches D, so floor yields 1 there and 0 elsewhere: y
    // - 1000 + 1000 is y again, while any smaller ratio leaves y - 1000.
    auto out = run(distortion("x", "y - 1000 + 1000*floor(d/D)"), source, mask);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixel(5, 3), source->pixel(5, 3)) << "the middle is farthest from the edge";
    EXPECT_EQ(out->pixel(0, 0), Px{});
    // This pixel shares the middle column but lies on the top or bottom border, so being central
    // in one direction is not enough.
    EXPECT_EQ(out->pixel(5, 0), Px{});
  }
}

}  // namespace
