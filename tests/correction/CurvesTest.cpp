// The correction curves: the four roots over every byte value of both pixel
// kinds against each curve evaluated pixel by pixel, the worked cases, and
// data that holds no usable curve.
#include "Correction/CorrectionParameters.h"
#include "engine/ActionFixtures.h"
#include "engine/core/ActionData.h"
#include "engine/numerics/HVConstantSpline.h"
#include "platform/ClassRegistry.h"
#include "platform/PropertyList.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Image = action_fixtures::RowImage;
using Points = std::vector<std::pair<double, double>>;

// Sends curves along the path a stored one takes: a spline is built from points by class name,
// turned into its parameter dictionary, set in a root's action data and applied to a small row
// image. Most expected bytes come from a second spline of the same points, evaluated directly, so
// both sides share the spline arithmetic. The table in roots() feeds the pixel comparison and the
// identity test alike. SetUp has to run before the free helpers, which look up classes and roots
// by name.
class Curves : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

// The dimension is set before any sample goes in, and each sample is an input with its output.
// Empty points give a spline without samples, which the identity test uses.
std::shared_ptr<HVConstantSpline> makeSpline(const std::string& kind, const Points& points) {
  auto spline = ClassRegistry::shared().create<HVConstantSpline>(kind);
  spline->initDimension(2);
  for (const auto& [x, y] : points) {
    const double s[2] = {x, y};
    spline->addSample(s);
  }
  return spline;
}

PlistValue curve(const std::string& kind, const Points& points) { return makeSpline(kind, points)->parameterDictionary(); }

// Keys missing from curves keep whatever engineDataForRootName put there, so an empty map runs the
// root's defaults.
std::shared_ptr<Image> run(const std::string& root, const std::map<std::string, PlistValue>& curves,
                           const std::shared_ptr<Image>& source) {
  auto data = ActionData::engineDataForRootName(root);
  for (const auto& [key, value] : curves) data->setObject(value, key);
  return action_fixtures::runAction(data, source);
}

// Row 0 holds each byte value once per channel, and row 1 counts in steps of two. The offset of 53
// keeps the channels of a pixel different, so a swap shows: x 100 in row 1 gives 200, 253 and 50
// (306 & 255).
std::shared_ptr<Image> everyValueImage(bool cmyka) {
  auto image = std::make_shared<Image>(256, 2, cmyka);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 256; ++x)
      for (int c = 0; c < image->channels(); ++c) image->at(x, y)[c] = uint8_t((x * (y + 1) + 53 * c) & 255);
  return image;
}

// Rounds halves up, and clamps because a curve may leave the range 0 to 1: 0.3 gives 76.5 and so
// 77, while 1.2 gives 306 and so 255.
int toByte(double v) { return int(std::clamp(std::trunc(255.0 * v + 0.5), 0.0, 255.0)); }

// The curve at x, straight from the spline.
double at(const std::shared_ptr<HVConstantSpline>& s, double x) {
  double v[2] = {x, 0};
  s->getVector(v);
  return v[1];
}

// How each stored channel (R, G, B, A or C, M, Y, K, A) of a root follows
// its curves: a direct curve, a mirrored one (1 − S(1 − x)) or none.
struct Rule {
  int curve = -1;  // index into the root's curves, -1 for none
  bool mirrored = false;
};

// Rule::curve indexes keys, so their order matters; rgba needs four rules and cmyka five, one per
// stored channel.
struct RootCase {
  std::string root;
  std::vector<std::string> keys;
  std::vector<Rule> rgba, cmyka;
};

const std::vector<RootCase>& roots() {
  using namespace curves;
  static const std::vector<RootCase> cases{
      {curveRootName, {curveKey}, {{0, false}, {0, false}, {0, false}, {}}, {{0, true}, {0, true}, {0, true}, {}, {}}},
      {alphaRootName, {curveKey}, {{}, {}, {}, {0, false}}, {{}, {}, {}, {}, {0, false}}},
      {rgbRootName,
       {redCurveKey, greenCurveKey, blueCurveKey},
       {{0, false}, {1, false}, {2, false}, {}},
       {{0, true}, {1, true}, {2, true}, {}, {}}},
      {cmykRootName,
       {cyanCurveKey, magentaCurveKey, yellowCurveKey, blackCurveKey},
       {{0, true}, {1, true}, {2, true}, {}},
       {{0, false}, {1, false}, {2, false}, {3, false}, {}}},
  };
  return cases;
}

TEST_F(Curves, EveryRootFollowsItsCurvesPixelByPixel) {
  // A different curve for each key, of every kind.
  const std::vector<std::pair<std::string, Points>> shapes{
      {"HVLinearSpline", {{0, 0.1}, {0.3, 0.6}, {1, 0.9}}},
      {"HVCatmullRomSpline", {{0, 0}, {0.25, 0.5}, {0.6, 0.55}, {1, 1}}},
      {"HVConstantSpline", {{0.2, 0.8}, {0.5, 0.3}, {0.9, 1.0}}},
      {"HVTrigonometricSpline", {{0, 1}, {0.5, 0.2}, {1, 0.7}}},
      {"HVGammaApproximation", {{0, 0}, {0.5, 0.7}, {1, 1}}},
  };
  for (const RootCase& r : roots())
    for (size_t shift = 0; shift < shapes.size(); ++shift)
      for (bool cmyka : {false, true}) {
        SCOPED_TRACE(r.root + " shift " + std::to_string(shift) + (cmyka ? " CMYKA" : " RGBA"));
        std::map<std::string, PlistValue> data;
        std::vector<std::shared_ptr<HVConstantSpline>> splines;
        for (size_t k = 0; k < r.keys.size(); ++k) {
          // With five shapes and at most four keys, the keys of a run get different curves, and
          // over the five shifts each key meets every shape. At shift 3, four keys take shapes 3,
          // 4, 0 and 1.
          const auto& [kind, points] = shapes[(k + shift) % shapes.size()];
          splines.push_back(makeSpline(kind, points));
          data[r.keys[k]] = curve(kind, points);
        }
        auto source = everyValueImage(cmyka);
        auto out = run(r.root, data, source);
        ASSERT_TRUE(out);
        const std::vector<Rule>& rules = cmyka ? r.cmyka : r.rgba;
        const int n = source->channels();
        for (size_t p = 0; p < source->bytes().size(); p += size_t(n))
          for (int c = 0; c < n; ++c) {
            const int in = source->bytes()[p + size_t(c)];
            const Rule& rule = rules[size_t(c)];
            const double x = in / 255.0;
            // The comparison has no tolerance, so the action must agree with these formulas even
            // where a value falls on a rounding boundary.
            const int want = rule.curve < 0 ? in
                             : rule.mirrored ? toByte(1.0 - at(splines[size_t(rule.curve)], 1.0 - x))
                                             : toByte(at(splines[size_t(rule.curve)], x));
            ASSERT_EQ(out->bytes()[p + size_t(c)], want) << "channel " << c << " input " << in;
          }
      }
}

// Runs one pixel whose other channels hold 77 and reads back only the channel asked for. A null
// result becomes -1, which no byte can equal.
int mapped(const std::string& root, const std::string& key, const PlistValue& curve, int input, bool cmyka,
           int channel) {
  auto image = std::make_shared<Image>(1, 1, cmyka);
  for (int c = 0; c < image->channels(); ++c) image->at(0, 0)[c] = uint8_t(c == channel ? input : 77);
  auto out = run(root, {{key, curve}}, image);
  return out ? out->at(0, 0)[channel] : -1;
}

TEST_F(Curves, WorkedCases) {
  using namespace curves;
  const PlistValue bend = curve("HVLinearSpline", {{0, 0}, {0.5, 0.75}, {1, 1}});
  // Up to the middle the bend multiplies by 1.5, so 100 becomes 150.
  EXPECT_EQ(mapped(curveRootName, curveKey, bend, 100, false, 0), 150);
  EXPECT_EQ(mapped(curveRootName, curveKey, bend, 40, false, 0), 60);
  // Ink 100 is light 155, above the middle, where the bend gives 155 / 2 + 127.5 = 205; turned
  // back into ink, that is 50.
  EXPECT_EQ(mapped(curveRootName, curveKey, bend, 100, true, 0), 50);
  EXPECT_EQ(mapped(curveRootName, curveKey, bend, 40, true, 0), 20);
  // A red curve changes red, and cyan on inks; black only black, only on inks.
  EXPECT_EQ(mapped(rgbRootName, redCurveKey, bend, 100, false, 0), 150);
  EXPECT_EQ(mapped(rgbRootName, redCurveKey, bend, 100, false, 1), 100);
  EXPECT_EQ(mapped(rgbRootName, redCurveKey, bend, 100, true, 0), 50);
  EXPECT_EQ(mapped(cmykRootName, blackCurveKey, bend, 100, true, 3), 150);
  EXPECT_EQ(mapped(cmykRootName, blackCurveKey, bend, 100, true, 0), 100);
  auto rgb = std::make_shared<Image>(1, 1, false);
  // Four different values, with alpha short of 255, so that a swapped channel shows and the opaque
  // curve below has something to change.
  rgb->set(0, 0, {10, 100, 200, 50});
  auto out = run(cmykRootName, {{blackCurveKey, bend}}, rgb);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixel(0, 0), (action_fixtures::Px{10, 100, 200, 50}));
  // An opaque alpha curve: every alpha 255, colours untouched.
  out = run(alphaRootName, {{curveKey, curve("HVLinearSpline", {{0, 1}, {1, 1}})}}, rgb);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixel(0, 0), (action_fixtures::Px{10, 100, 200, 255}));
  // Flat beyond the samples.
  const PlistValue middle = curve("HVCatmullRomSpline", {{0.25, 0.3}, {0.5, 0.5}, {0.75, 0.9}});
  // 63 / 255 is 0.247, just short of the first sample at 0.25, so that sample's 0.3 holds: 76.5
  // rounds to 77.
  for (int v : {0, 30, 63}) EXPECT_EQ(mapped(curveRootName, curveKey, middle, v, false, 2), 77) << v;
  // 192 / 255 is 0.753, just past the last sample, whose 0.9 gives 229.5 and so 230.
  for (int v : {192, 230, 255}) EXPECT_EQ(mapped(curveRootName, curveKey, middle, v, false, 2), 230) << v;
}

// The samples in the altered dictionaries would invert the image, so a curve applied by mistake is
// plain to see. Each of them has a single entry changed and is otherwise as the spline wrote it.
TEST_F(Curves, DataWithoutAUsableCurveIsTheIdentity) {
  using namespace curves;
  auto source = everyValueImage(false);
  auto inks = everyValueImage(true);
  // The defaults, and curves that cannot be used.
  PlistValue otherClass = curve("HVLinearSpline", {{0, 1}, {1, 0}});
  otherClass.setObjectForKey("SplineClass", PlistValue(std::string("HVSplineView")));
  PlistValue noClass = curve("HVLinearSpline", {{0, 1}, {1, 0}});
  noClass.setObjectForKey("SplineClass", PlistValue(std::string("Document")));
  PlistValue threeD = curve("HVLinearSpline", {{0, 1}, {1, 0}});
  threeD.setObjectForKey("Dimension", PlistValue(std::string("3")));
  const std::vector<std::pair<std::string, PlistValue>> bad{{"none", PlistValue()},
                                                          {"text", PlistValue(std::string("(0 1)"))},
                                                          {"not a spline", otherClass},
                                                          {"no class", noClass},
                                                          {"three dimensions", threeD},
                                                          {"no samples", curve("HVLinearSpline", {})}};
  for (const RootCase& r : roots()) {
    for (const auto& image : {source, inks}) {
      auto out = run(r.root, {}, image);
      ASSERT_TRUE(out) << r.root;
      EXPECT_EQ(out->bytes(), image->bytes()) << r.root << " defaults";
    }
    for (const auto& [name, value] : bad) {
      auto data = ActionData::engineDataForRootName(r.root);
      for (const std::string& key : r.keys) {
        // Removing first makes the nil case run with the key absent, whatever the defaults hold.
        data->removeObjectForKey(key);
        if (!value.isNil()) data->setObject(value, key);
      }
      for (const auto& image : {source, inks}) {
        auto out = action_fixtures::runAction(data, image);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->bytes(), image->bytes()) << r.root << " " << name;
      }
    }
  }
}

}  // namespace
