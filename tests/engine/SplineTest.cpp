#include "engine/numerics/HVCatmullRomSpline.h"
#include "engine/numerics/HVConstantSpline.h"
#include "engine/numerics/HVGammaApproximation.h"
#include "engine/numerics/HVLinearSpline.h"
#include "engine/numerics/HVTrigonometricSpline.h"
#include "platform/Archiver.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Points = std::vector<std::vector<double>>;

template <class S>
std::shared_ptr<HVConstantSpline> make(const Points& points) {
  auto s = std::make_shared<S>(static_cast<unsigned>(points.front().size()));
  for (const auto& p : points) s->addSample(p.data());
  return s;
}

std::vector<double> samples(const HVConstantSpline& s) {
  std::vector<double> out;
  std::vector<double> buf(s.dimension());
  for (unsigned i = 0; i < s.count(); ++i) {
    s.getSample(buf.data(), i);
    out.insert(out.end(), buf.begin(), buf.end());
  }
  return out;
}

double at(HVConstantSpline& s, double x, unsigned component = 1) {
  std::vector<double> v(s.dimension(), 0.0);
  v[0] = x;
  s.getVector(v.data());
  return v[component];
}

using Maker = std::function<std::shared_ptr<HVConstantSpline>(const Points&)>;
struct Kind {
  const char* name;
  Maker make;
};
const Kind kInterpolatingKinds[] = {
    {"HVConstantSpline", make<HVConstantSpline>},
    {"HVLinearSpline", make<HVLinearSpline>},
    {"HVCatmullRomSpline", make<HVCatmullRomSpline>},
    {"HVTrigonometricSpline", make<HVTrigonometricSpline>},
};

}  // namespace

TEST(Spline, SamplesStaySortedAndEqualAbscissaeKeepTheirOrder) {
  HVLinearSpline s(2);
  for (double x : {0.5, 0.0, 1.0}) {
    double p[2] = {x, x * 10};
    s.addSample(p);
  }
  EXPECT_EQ(samples(s), (std::vector<double>{0.0, 0.0, 0.5, 5.0, 1.0, 10.0}));

  double later[2] = {0.5, 99.0};
  s.addSample(later);
  EXPECT_EQ(samples(s), (std::vector<double>{0.0, 0.0, 0.5, 5.0, 0.5, 99.0, 1.0, 10.0}));

  // setSample moves a sample both ways and answers where it went.
  double p[2] = {0.75, 7.5};
  EXPECT_EQ(s.setSample(p, 0), 2u);
  EXPECT_EQ(samples(s), (std::vector<double>{0.5, 5.0, 0.5, 99.0, 0.75, 7.5, 1.0, 10.0}));
  double q[2] = {-1.0, -10.0};
  EXPECT_EQ(s.setSample(q, 3), 0u);
  EXPECT_EQ(samples(s), (std::vector<double>{-1.0, -10.0, 0.5, 5.0, 0.5, 99.0, 0.75, 7.5}));
  // Set to an abscissa it shares with others: after them.
  double r[2] = {0.5, 1.0};
  EXPECT_EQ(s.setSample(r, 0), 2u);
  EXPECT_EQ(samples(s), (std::vector<double>{0.5, 5.0, 0.5, 99.0, 0.5, 1.0, 0.75, 7.5}));

  // Inserting at an index does not sort; removing closes the gap.
  double u[2] = {9.0, 9.0};
  s.addSample(u, 1);
  EXPECT_EQ(s.count(), 5u);
  s.removeSampleAt(1);
  s.removeSampleAt(0);
  EXPECT_EQ(samples(s), (std::vector<double>{0.5, 99.0, 0.5, 1.0, 0.75, 7.5}));
}

TEST(Spline, BinarySearchFindsTheFirstGreaterAbscissa) {
  // Enough samples for the halving steps, with runs of equal abscissae.
  std::vector<double> xs;
  for (int i = 0; i < 300; ++i) xs.push_back(std::floor(i / 3.0) * 0.5);
  const unsigned d = 2;
  std::vector<double> buf;
  for (double x : xs) buf.insert(buf.end(), {x, 0.0});
  for (double x = -1.0; x <= 52.0; x += 0.25) {
    const auto expected = std::upper_bound(xs.begin(), xs.end(), x) - xs.begin();
    EXPECT_EQ(HVConstantSpline::binarySearch(buf.data(), static_cast<unsigned>(xs.size()), d, x),
              static_cast<unsigned>(expected))
        << x;
  }
  EXPECT_EQ(HVConstantSpline::binarySearch(buf.data(), 0, d, 1.0), 0u);
}

TEST(Spline, IndexAndDimensionErrorsRaiseAndChangeNothing) {
  EXPECT_THROW(HVLinearSpline(0), std::invalid_argument);
  HVLinearSpline s(2);
  double p[2] = {1, 2};
  s.addSample(p);
  const auto before = samples(s);
  double buf[2];
  EXPECT_THROW(s.setSample(p, 1), std::out_of_range);
  EXPECT_THROW(s.getSample(buf, 1), std::out_of_range);
  EXPECT_THROW(s.removeSampleAt(1), std::out_of_range);
  EXPECT_THROW(s.addSample(p, 2), std::out_of_range);
  EXPECT_EQ(samples(s), before);
  try {
    s.removeSampleAt(5);
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Index out of range");
  }
}

TEST(Spline, ClosestSample) {
  auto s = make<HVLinearSpline>({{0, 0}, {1, 5}, {2, 0}, {1, 5}});
  double near[2] = {1.2, 4.0};
  EXPECT_EQ(s->closestSampleTo(near), 1u);  // the first of two equal samples
  double far[2] = {10, 0};
  EXPECT_EQ(s->closestSampleTo(far), 3u);
  HVLinearSpline empty(2);
  EXPECT_EQ(empty.closestSampleTo(near), 0u);
}

TEST(Spline, EveryInterpolatingKindPassesThroughItsSamples) {
  const Points points = {{-2.0, 3.0, -1.0}, {0.0, 1.0, 4.0}, {0.5, -2.0, 0.5}, {3.0, 7.0, 2.0}, {3.25, 0.0, -3.0}};
  for (const Kind& kind : kInterpolatingKinds) {
    auto s = kind.make(points);
    for (const auto& p : points)
      for (unsigned c = 1; c < 3; ++c) EXPECT_NEAR(at(*s, p[0], c), p[c], 1e-9) << kind.name << " x=" << p[0];
  }
}

TEST(Spline, NearestKind) {
  auto s = make<HVConstantSpline>({{0, 0}, {1, 10}});
  EXPECT_EQ(at(*s, 0.49), 0.0);
  EXPECT_EQ(at(*s, 0.5), 10.0);
  EXPECT_EQ(at(*s, -3.0), 0.0);
  EXPECT_EQ(at(*s, 7.0), 10.0);
}

TEST(Spline, LinearKindAndItsEnds) {
  auto s = make<HVLinearSpline>({{0, 0}, {1, 10}});
  EXPECT_DOUBLE_EQ(at(*s, 0.25), 2.5);
  double v[2] = {-1.0, 0};
  s->getVector(v);
  EXPECT_EQ(v[0], 0.0);  // the end sample's abscissa
  EXPECT_EQ(v[1], 0.0);
  EXPECT_EQ(at(*s, 2.0), 10.0);

  auto one = make<HVLinearSpline>({{4, 6}});
  double w[2] = {100, 0};
  one->getVector(w);
  EXPECT_EQ(w[0], 4.0);
  EXPECT_EQ(w[1], 6.0);
}

// Samples at x 0, 1, 3, 4 with values 0, 2, 1, 5.
const Points kFour = {{0, 0}, {1, 2}, {3, 1}, {4, 5}};

TEST(Spline, CatmullRomKindMatchesHandComputedValues) {
  auto s = make<HVCatmullRomSpline>(kFour);
  // First segment: the quadratic through (0, 0) and (1, 2) whose slope at
  // its end is m1 = (1 - 0) / (3 - 0) * 1 = 1/3; y = (2D - m1) f + (m1 - D) f^2.
  EXPECT_NEAR(at(*s, 0.5), (4.0 - 1.0 / 3) * 0.5 + (1.0 / 3 - 2) * 0.25, 1e-12);
  EXPECT_NEAR(at(*s, 0.5), 17.0 / 12, 1e-12);
  // Inner segment from x 1 to 3 (span 2): Hermite basis with the tangents
  // m0 = (1 - 0) * 2 / 3 and m1 = 2 * (5 - 2) / 3, at f = 1/2:
  // 0.5 * 2 + 0.125 * 2/3 + 0.5 * 1 - 0.125 * 2 = 4/3.
  EXPECT_NEAR(at(*s, 2.0), 4.0 / 3, 1e-12);
  // ... and at f = 1/4 with the basis h00 = 2f^3 - 3f^2 + 1, h10 = f^3 - 2f^2 + f,
  // h01 = -2f^3 + 3f^2, h11 = f^3 - f^2.
  const double f = 0.25, m0 = 2.0 / 3, m1 = 2.0;
  const double hermite = (2 * f * f * f - 3 * f * f + 1) * 2 + (f * f * f - 2 * f * f + f) * m0 +
                         (-2 * f * f * f + 3 * f * f) * 1 + (f * f * f - f * f) * m1;
  EXPECT_NEAR(at(*s, 1.5), hermite, 1e-12);
  // Last segment: quadratic from (3, 1) to (4, 5) leaving with the slope
  // m0 = (5 - 2) * 1 / 3 = 1: 1 + 0.5 + 3 * 0.25.
  EXPECT_NEAR(at(*s, 3.5), 2.25, 1e-12);
  // Two samples: a straight line.
  auto two = make<HVCatmullRomSpline>({{0, 0}, {2, 4}});
  EXPECT_NEAR(at(*two, 0.5), 1.0, 1e-12);
}

TEST(Spline, TrigonometricKindMatchesHandComputedValues) {
  auto s = make<HVTrigonometricSpline>(kFour);
  // Halfway, sine and cosine are both r = sqrt(1/2): the weights are
  // 1/4 - r/2 for the outer and 1/4 + r/2 for the inner samples.
  const double r = std::sqrt(0.5);
  // Inner segment, samples 0, 2, 1, 5: 3 (1/4 + r/2) + 5 (1/4 - r/2) = 2 - r.
  EXPECT_NEAR(at(*s, 2.0), 2.0 - r, 1e-8);
  // First segment, the first sample counts twice: 0, 0, 2, 1.
  EXPECT_NEAR(at(*s, 0.5), 0.75 + r / 2, 1e-8);
  // Last segment, the last sample counts twice: 2, 1, 5, 5.
  EXPECT_NEAR(at(*s, 3.5), 3.25 - r / 2, 1e-8);
  // A quarter into the inner segment the angle is 3/8 of pi.
  const double sn = std::sin(3 * M_PI / 8), co = std::cos(3 * M_PI / 8);
  const double expected = co * (co - 1) / 2 * 0 + sn * (sn + 1) / 2 * 2 + co * (co + 1) / 2 * 1 + sn * (sn - 1) / 2 * 5;
  EXPECT_NEAR(at(*s, 1.5), expected, 1e-8);
}

TEST(Spline, GammaApproximationFitsAPowerCurve) {
  HVGammaApproximation g(2);
  for (auto p : Points{{0, 0}, {0.5, 0.25}, {1, 1}}) g.addSample(p.data());
  EXPECT_NEAR(g.gamma(), 0.5, 1e-12);
  EXPECT_NEAR(at(g, 0.3), 0.09, 1e-12);  // u^2
  EXPECT_EQ(at(g, -1.0), 0.0);
  EXPECT_EQ(at(g, 2.0), 1.0);

  // w = 0.5 at u = 0.25: u^(1/2), gamma 2, over values from 10 to 30.
  auto root = make<HVGammaApproximation>({{0, 10}, {0.25, 20}, {1, 30}});
  EXPECT_NEAR(static_cast<HVGammaApproximation&>(*root).gamma(), 2.0, 1e-12);
  EXPECT_NEAR(at(*root, 0.64), 10 + 20 * 0.8, 1e-12);

  // Changing the samples fits again.
  double p[2] = {0.5, 0.25};
  root->setSample(p, 1);
  // Now w = (0.25 - 10) / 20 lies below the range and is clamped to 1e-10.
  EXPECT_NEAR(static_cast<HVGammaApproximation&>(*root).gamma(), std::log(0.5) / std::log(1e-10), 1e-12);
}

TEST(Spline, GammaApproximationWithNothingToFitStaysLinear) {
  struct Case {
    const char* what;
    Points points;
    double gamma;
  };
  const Case cases[] = {
      {"two samples", {{0, 0}, {1, 1}}, 1.0},
      {"inner values already at the top", {{0, 0}, {0.5, 1}, {1, 1}}, 1.0},
      {"all abscissae equal", {{1, 0}, {1, 0.5}, {1, 1}}, 1.0},
      {"inner sample at the start", {{0, 0}, {0, 0.5}, {1, 1}}, 1.0},
      // A component that ends where it starts tells nothing; the other fits.
      {"flat component", {{0, 0, 5}, {0.5, 0.25, 7}, {1, 1, 5}}, 0.5},
  };
  for (const Case& c : cases) {
    auto s = make<HVGammaApproximation>(c.points);
    EXPECT_NEAR(static_cast<HVGammaApproximation&>(*s).gamma(), c.gamma, 1e-12) << c.what;
    for (double x : {-1.0, 0.0, 0.3, 0.5, 1.0, 2.0})
      for (unsigned k = 1; k < s->dimension(); ++k) EXPECT_TRUE(std::isfinite(at(*s, x, k))) << c.what << " x=" << x;
  }
}

TEST(Spline, CoincidentSamplesGiveFiniteValues) {
  const Points points = {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}};
  for (const Kind& kind : kInterpolatingKinds) {
    auto s = kind.make(points);
    for (double x = -0.5; x <= 2.5; x += 0.125) EXPECT_TRUE(std::isfinite(at(*s, x))) << kind.name << " x=" << x;
    // At the shared abscissa the last of the samples there counts.
    EXPECT_NEAR(at(*s, 1.0), 3.0, 1e-9) << kind.name;
  }
}

TEST(Spline, EmptySplineGivesZeros) {
  for (const Kind& kind : kInterpolatingKinds) {
    auto s = kind.make({{0, 0, 0}});
    s->removeSampleAt(0);
    double v[3] = {0.5, 7, 7};
    s->getVector(v);
    EXPECT_EQ(v[0], 0.5) << kind.name;
    EXPECT_EQ(v[1], 0.0) << kind.name;
    EXPECT_EQ(v[2], 0.0) << kind.name;
  }
}

TEST(Spline, ParameterDictionaryRoundTrip) {
  auto s = make<HVLinearSpline>({{0.25, 2.5}, {1, -10.125}});
  PlistValue dict = s->parameterDictionary();
  EXPECT_EQ(dict.count(), 4u);
  EXPECT_EQ(dict.objectForKey("SplineClass"), PlistValue("HVLinearSpline"));
  EXPECT_EQ(dict.objectForKey("Dimension"), PlistValue("2"));
  EXPECT_EQ(dict.objectForKey("Coordinate1"), PlistValue("0.250000 2.500000"));
  EXPECT_EQ(dict.objectForKey("Coordinate2"), PlistValue("1.000000 -10.125000"));

  // Through the text of a parameter file and back.
  auto text = PropertyList::toText(dict);
  auto parsed = PropertyList::fromText(text);
  ASSERT_TRUE(parsed);
  auto back = HVConstantSpline::splineFromParameterDictionary(*parsed);
  ASSERT_TRUE(back);
  EXPECT_TRUE(dynamic_cast<HVLinearSpline*>(back.get()));
  EXPECT_EQ(samples(*back), samples(*s));

  // Each kind comes back as itself, and six decimals survive.
  for (const Kind& kind : kInterpolatingKinds) {
    auto k = kind.make({{0.1234564, 1.0 / 3}, {2, 4}});
    auto again = HVConstantSpline::splineFromParameterDictionary(k->parameterDictionary());
    ASSERT_TRUE(again) << kind.name;
    EXPECT_EQ(again->parameterDictionary().objectForKey("SplineClass"), PlistValue(kind.name));
    auto a = samples(*again);
    EXPECT_NEAR(a[0], 0.123456, 1e-12);
    EXPECT_NEAR(a[1], 0.333333, 1e-12);
  }
  auto g = HVConstantSpline::splineFromParameterDictionary(
      make<HVGammaApproximation>({{0, 0}, {1, 1}})->parameterDictionary());
  EXPECT_TRUE(dynamic_cast<HVGammaApproximation*>(g.get()));
}

TEST(Spline, DamagedParameterDictionaries) {
  auto dictFrom = [](const char* text) {
    auto v = PropertyList::fromText(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : PlistValue();
  };
  // No spline at all.
  for (const char* text : {
           "{ Dimension = 2; Coordinate1 = \"0 1\"; }",
           "{ SplineClass = NoSuchSpline; Dimension = 2; }",
           "{ SplineClass = EngineData; Dimension = 2; }",
           "{ SplineClass = (HVLinearSpline); Dimension = 2; }",
           "{ SplineClass = HVLinearSpline; }",
           "{ SplineClass = HVLinearSpline; Dimension = 0; }",
           "{ SplineClass = HVLinearSpline; Dimension = -3; }",
           "{ SplineClass = HVLinearSpline; Dimension = abc; }",
           "{ SplineClass = HVLinearSpline; Dimension = 2000000000; Coordinate1 = 1; }",
       })
    EXPECT_FALSE(HVConstantSpline::splineFromParameterDictionary(dictFrom(text))) << text;

  struct Case {
    const char* text;
    std::vector<double> samples;
  };
  const Case cases[] = {
      // What cannot be read is 0.0, and so is everything after it.
      {"{ SplineClass = HVLinearSpline; Dimension = 3; Coordinate1 = \"0.5 abc 7\"; }", {0.5, 0, 0}},
      {"{ SplineClass = HVLinearSpline; Dimension = 3; Coordinate1 = \"1\"; }", {1, 0, 0}},
      {"{ SplineClass = HVLinearSpline; Dimension = 2; Coordinate1 = (1, 2); }", {0, 0}},
      // Reading stops at the first missing number; samples are sorted.
      {"{ SplineClass = HVLinearSpline; Dimension = 2; Coordinate1 = \"3 1\"; Coordinate2 = \"-1 2\"; "
       "Coordinate4 = \"9 9\"; }",
       {-1, 2, 3, 1}},
      {"{ SplineClass = HVLinearSpline; Dimension = \" 2\"; Coordinate1 = \" -1.5e1  2.\"; }", {-15, 2}},
  };
  for (const Case& c : cases) {
    auto s = HVConstantSpline::splineFromParameterDictionary(dictFrom(c.text));
    ASSERT_TRUE(s) << c.text;
    EXPECT_EQ(samples(*s), c.samples) << c.text;
  }
}

TEST(Spline, ArchiveRoundTripAndDamagedArchives) {
  for (const Kind& kind : kInterpolatingKinds) {
    auto s = kind.make({{0.1, -2.5, 1e300}, {-3, 0.0, -0.0}, {7, 1.0 / 3, 42}});
    const auto bytes = Archiver::archivedDataWithRootObject(s);
    ASSERT_FALSE(bytes.empty()) << kind.name;
    auto back = Unarchiver::unarchiveObjectWithData<HVConstantSpline>(bytes);
    ASSERT_TRUE(back) << kind.name;
    EXPECT_EQ(ClassRegistry::shared().nameOf(*back), kind.name);
    EXPECT_EQ(back->dimension(), 3u);
    EXPECT_EQ(samples(*back), samples(*s)) << kind.name;
    EXPECT_EQ(at(*back, 3.0), at(*s, 3.0)) << kind.name;
    // Every truncation is refused.
    for (size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<HVConstantSpline>(
          std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n))))
          << kind.name << " " << n;
  }
  auto g = make<HVGammaApproximation>({{0, 0}, {0.5, 0.25}, {1, 1}});
  auto gb = Unarchiver::unarchiveObjectWithData<HVGammaApproximation>(Archiver::archivedDataWithRootObject(g));
  ASSERT_TRUE(gb);
  EXPECT_NEAR(gb->gamma(), 0.5, 1e-12);
}

namespace {
// A spline archive with the counts given here rather than the real ones.
class ForgedSpline : public HVConstantSpline {
 public:
  int64_t d = 2, n = 1;
  size_t doubles = 2;
  void encodeWithCoder(Archiver& coder) const override {
    coder.encodeInt64(d);
    coder.encodeInt64(n);
    std::vector<uint8_t> bytes(doubles * 8);
    coder.encodeData(bytes.data(), bytes.size());
  }
};
}  // namespace
OV_REGISTER_ARCHIVABLE(ForgedSpline, 1, HVConstantSpline)

TEST(Spline, ArchivesWithInconsistentCountsAreRefused) {
  struct Case {
    int64_t d, n;
    size_t doubles;
    bool readable;
  };
  const Case cases[] = {
      {2, 1, 2, true},  {2, 0, 0, true},         {0, 0, 0, false},  {-1, 1, 2, false}, {2, 2, 2, false},
      {2, 1, 3, false}, {2, -1, 2, false},       {1000, 0, 0, false}, {2, int64_t(1) << 40, 2, false},
  };
  for (const Case& c : cases) {
    auto f = std::make_shared<ForgedSpline>();
    f->d = c.d, f->n = c.n, f->doubles = c.doubles;
    auto back = Unarchiver::unarchiveObjectWithData<HVConstantSpline>(Archiver::archivedDataWithRootObject(f));
    EXPECT_EQ(static_cast<bool>(back), c.readable) << c.d << " " << c.n << " " << c.doubles;
  }
}
