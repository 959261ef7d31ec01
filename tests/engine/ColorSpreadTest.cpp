/*
 * Checks a list of colour stops through the splines built from it, its lookups by index and by
 * location, and its property-list form. Most expectations compare doubles exactly, so the stops
 * and locations are chosen to give exact results, and rounding is applied only where blending may
 * leave a residue. A new spread already holds two stops, so a test that needs its own set calls
 * clear() first. Spline results are read through one helper that strips the location and leaves
 * just the colour components.
 */
#include "engine/numerics/HVColorSpread.h"
#include "engine/numerics/HVConstantSpline.h"
#include "engine/numerics/HVLinearSpline.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The vector serves as input and output: slot 0 carries the location in, and getVector fills the
// slots after it. dimension() therefore counts the location too, and the result is one shorter: 4
// values for RGBA, 5 for CMYKA.
std::vector<double> evaluate(HVConstantSpline& s, double location) {
  std::vector<double> v(s.dimension(), 0.0);
  v[0] = location;
  s.getVector(v.data());
  return std::vector<double>(v.begin() + 1, v.end());
}

// Rounds to six decimals so that blended values can be compared with ==.
std::vector<double> near(const std::vector<double>& v) {
  std::vector<double> out;
  for (double x : v) out.push_back(std::round(x * 1e6) / 1e6);
  return out;
}

}  // namespace

TEST(ColorSpread, NewSpreadBlendsBlackToWhite) {
  HVColorSpread spread;
  EXPECT_EQ(spread.count(), 2);
  EXPECT_TRUE(spread.interpolate());
  EXPECT_EQ(spread.colorAtIndex(0), Color::blackColor());
  EXPECT_EQ(spread.locationAtIndex(1), 1.0);
  auto rgba = spread.rgbaSpline();
  EXPECT_TRUE(dynamic_cast<HVLinearSpline*>(rgba.get()));
  EXPECT_EQ(rgba->dimension(), 5u);
  EXPECT_EQ(evaluate(*rgba, 0.5), (std::vector<double>{0.5, 0.5, 0.5, 1.0}));
  auto cmyka = spread.cmykaSpline();
  EXPECT_EQ(cmyka->dimension(), 6u);
  // A quarter of the way from black 1 to white 0 leaves black at 0.75; alpha stays 1.
  EXPECT_EQ(evaluate(*cmyka, 0.25), (std::vector<double>{0, 0, 0, 0.75, 1.0}));
  // Outside the stops: the end colours.
  EXPECT_EQ(evaluate(*rgba, -1), (std::vector<double>{0, 0, 0, 1}));
  EXPECT_EQ(evaluate(*rgba, 2), (std::vector<double>{1, 1, 1, 1}));
}

TEST(ColorSpread, StopsKeepTheirOrderWhileSplinesSortThem) {
  HVColorSpread spread;
  // Without this the two default stops would take indices 0 and 1.
  spread.clear();
  spread.addColor(Color::calibratedRGB(0, 0, 1, 1), 1.0);
  spread.addColor(Color::calibratedRGB(1, 0, 0, 0.5f), 0.0);
  spread.addColor(Color::deviceCMYK(0, 1, 0, 0, 1), 0.5);  // converted to RGB
  EXPECT_EQ(spread.locationAtIndex(0), 1.0);
  EXPECT_EQ(spread.locationAtIndex(1), 0.0);
  EXPECT_EQ(spread.locationAtIndex(2), 0.5);
  auto rgba = spread.rgbaSpline();
  std::vector<double> first(5);
  // A sample starts with its location, so this is the stop at 0.0, although it was added second.
  rgba->getSample(first.data(), 0);
  EXPECT_EQ(first, (std::vector<double>{0.0, 1, 0, 0, 0.5}));
  EXPECT_EQ(evaluate(*rgba, 0.5), (std::vector<double>{1, 0, 1, 1}));
  // Halfway between the stops at 0.5 and 1.0: red falls from 1 to 0.5 while blue stays 1.
  EXPECT_EQ(near(evaluate(*rgba, 0.75)), (std::vector<double>{0.5, 0, 1, 1}));

  // Without blending each location takes the nearer stop; midway the later one.
  spread.setInterpolate(false);
  auto nearest = spread.rgbaSpline();
  EXPECT_FALSE(dynamic_cast<HVLinearSpline*>(nearest.get()));
  EXPECT_EQ(evaluate(*nearest, 0.2), (std::vector<double>{1, 0, 0, 0.5}));
  // 0.25 is equally far from the stops at 0.0 and 0.5, so the one at 0.5 wins; 0.2 above is still
  // nearer to 0.0.
  EXPECT_EQ(evaluate(*nearest, 0.25), (std::vector<double>{1, 0, 1, 1}));
  EXPECT_EQ(evaluate(*nearest, 0.8), (std::vector<double>{0, 0, 1, 1}));
}

TEST(ColorSpread, IndicesOutOfRange) {
  HVColorSpread spread;
  EXPECT_FALSE(spread.colorAtIndex(2));
  EXPECT_FALSE(spread.colorAtIndex(-1));
  // The fallback equals a valid location, so only the colour lookup tells a missing stop from one
  // at 0.
  EXPECT_EQ(spread.locationAtIndex(5), 0.0);
  spread.removeColorAtIndex(2);
  spread.removeColorAtIndex(-1);
  EXPECT_EQ(spread.count(), 2);
  // Later stops move down, so white takes index 0.
  spread.removeColorAtIndex(0);
  EXPECT_EQ(spread.colorAtIndex(0), Color::whiteColor());
}

TEST(ColorSpread, NearestStop) {
  HVColorSpread spread;
  spread.clear();
  EXPECT_EQ(spread.nearestIndexForLocation(0.5), HVColorSpread::notFound);
  spread.addColor(Color::blackColor(), 0.25);
  spread.addColor(Color::whiteColor(), 0.75);
  EXPECT_EQ(spread.nearestIndexForLocation(0.5), 1);  // equally near: the higher index
  // 0.24 from the first stop against 0.26 from the second.
  EXPECT_EQ(spread.nearestIndexForLocation(0.49), 0);
  EXPECT_EQ(spread.nearestIndexForLocation(-3), 0);
  EXPECT_EQ(spread.nearestIndexForLocation(3), 1);
}

TEST(ColorSpread, ParameterDictionary) {
  HVColorSpread spread;
  PlistValue dict = spread.parameterDictionary();
  // Two entries for each of the two stops, plus Interpolate.
  EXPECT_EQ(dict.count(), 5u);
  EXPECT_EQ(dict.objectForKey("Color1"), PlistValue("RGB 0.000 0.000 0.000"));
  EXPECT_EQ(dict.objectForKey("Location1"), PlistValue("0.00000"));
  EXPECT_EQ(dict.objectForKey("Color2"), PlistValue("RGB 1.000 1.000 1.000"));
  EXPECT_EQ(dict.objectForKey("Location2"), PlistValue("1.00000"));
  EXPECT_EQ(dict.objectForKey("Interpolate"), PlistValue("Yes"));

  spread.addColor(Color::deviceCMYK(0.1f, 0.2f, 0.3f, 0.4f, 0.5f), 0.123456);
  spread.setInterpolate(false);
  auto text = PropertyList::toText(spread.parameterDictionary());
  auto parsed = PropertyList::fromText(text);
  ASSERT_TRUE(parsed);
  auto back = HVColorSpread::colorSpreadFromParameterDictionary(*parsed);
  EXPECT_EQ(back->count(), 3);
  EXPECT_FALSE(back->interpolate());
  // Locations are written with five decimals, so 0.123456 comes back as 0.12346. The comparison
  // below is therefore with the parsed dictionary, whose values are already rounded, and not with
  // the original spread.
  EXPECT_EQ(back->locationAtIndex(2), 0.12346);
  EXPECT_EQ(back->parameterDictionary(), *parsed);
}

TEST(ColorSpread, DictionariesFromOutside) {
  struct Case {
    const char* text;
    int stops;
    bool interpolate;
  };
  // A missing Interpolate means true; when present, only yes as a plain string, in any letter
  // case, turns it on.
  const Case cases[] = {
      {"{ Color1 = \"RGB 1 0 0\"; Location1 = 0.5; }", 1, true},
      {"{ Color1 = \"RGB 1 0 0\"; Interpolate = yEs; }", 1, true},
      {"{ Color1 = \"RGB 1 0 0\"; Interpolate = No; }", 1, false},
      {"{ Color1 = \"RGB 1 0 0\"; Interpolate = maybe; }", 1, false},
      {"{ Color1 = \"RGB 1 0 0\"; Interpolate = (Yes); }", 1, false},
      {"{}", 0, true},
      // Stops are read up to the first missing number.
      {"{ Color1 = \"RGB 1 0 0\"; Color3 = \"RGB 0 1 0\"; }", 1, true},
      // A colour that cannot be read is left out; the later stops count.
      {"{ Color1 = \"HSB 1 1 1\"; Color2 = (1); Color3 = \"CMYK 0 0 0 1\"; Location3 = 0.75; }", 1, true},
  };
  for (const Case& c : cases) {
    auto parsed = PropertyList::fromText(c.text);
    ASSERT_TRUE(parsed) << c.text;
    auto spread = HVColorSpread::colorSpreadFromParameterDictionary(*parsed);
    EXPECT_EQ(spread->count(), c.stops) << c.text;
    EXPECT_EQ(spread->interpolate(), c.interpolate) << c.text;
  }
  // A location that is not a number and one that is absent both fall back to 0, and neither costs
  // the stop its place.
  auto missingLocation = HVColorSpread::colorSpreadFromParameterDictionary(
      *PropertyList::fromText("{ Color1 = \"RGB 1 0 0\"; Location1 = (1); Color2 = \"RGB 0 0 1\"; }"));
  EXPECT_EQ(missingLocation->locationAtIndex(0), 0.0);
  EXPECT_EQ(missingLocation->locationAtIndex(1), 0.0);
  auto skipped = HVColorSpread::colorSpreadFromParameterDictionary(
      *PropertyList::fromText("{ Color1 = bad; Location1 = 0.1; Color2 = \"CMYK 0 0 0 1\"; Location2 = 0.75; }"));
  // The unreadable colour takes its location 0.1 with it, so the survivor at index 0 keeps its own
  // 0.75.
  ASSERT_EQ(skipped->count(), 1);
  EXPECT_EQ(skipped->colorAtIndex(0), Color::deviceCMYK(0, 0, 0, 1, 1));
  EXPECT_EQ(skipped->locationAtIndex(0), 0.75);
  // An empty spread still makes (empty) splines.
  auto empty = HVColorSpread::colorSpreadFromParameterDictionary(PlistValue(PlistValue::Dictionary{}));
  // The spline keeps its five dimensions without stops, hence four zero components, alpha
  // included.
  EXPECT_EQ(evaluate(*empty->rgbaSpline(), 0.5), (std::vector<double>{0, 0, 0, 0}));
}
