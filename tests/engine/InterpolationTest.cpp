/*
 * Checks four radial basis interpolators through their common base: samples go in with addInput,
 * weights are solved from them when a map needs them, and mapInput blends the basis values into
 * the outputs. The tests compare mapped values with sample outputs or with results worked out by
 * hand, and start many outputs at a value that cannot be right, so an untouched output shows.
 * Further tests cover the moments when weights go stale (a new rho, removed samples), sample sets
 * that cannot be solved, and the messages raised for bad sizes and indices.
 */
#include "engine/numerics/HVExponentialInterpolation.h"
#include "engine/numerics/HVGaussInterpolation.h"
#include "engine/numerics/HVHardyInterpolation.h"
#include "engine/numerics/HVMinimumCurvatureInterpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Kind {
  const char* name;
  std::function<std::unique_ptr<HVMinimumCurvatureInterpolation>(unsigned, unsigned, double rho)> make;
};

// Has the same signature as Kind::make, so an instantiation can stand in the table directly.
// setRho is called while the pointer still has type T, because the base type returned here does
// not offer the call to the table's users.
template <class T>
std::unique_ptr<HVMinimumCurvatureInterpolation> makeWithRho(unsigned in, unsigned out, double rho) {
  auto p = std::make_unique<T>(in, out);
  p->setRho(rho);
  return p;
}

// Minimum curvature takes no rho, so its lambda ignores the third argument.
const std::vector<Kind> kKinds = {
    {"minimum curvature",
     [](unsigned in, unsigned out, double) { return std::make_unique<HVMinimumCurvatureInterpolation>(in, out); }},
    {"Hardy", makeWithRho<HVHardyInterpolation>},
    {"Gauss", makeWithRho<HVGaussInterpolation>},
    {"exponential", makeWithRho<HVExponentialInterpolation>},
};

// Catches std::logic_error and what derives from it; another exception type escapes and fails the
// test. The fallback text matches no expected message, so a call that does not throw also fails
// its comparison.
std::string messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return "(no exception)";
}

}  // namespace

TEST(Interpolation, EveryKindPassesThroughItsSamples) {
  const std::vector<std::vector<double>> inputs = {{0, 0}, {1, 0}, {0, 1}, {1.5, 1.2}, {-0.7, 0.4}, {0.3, -1.1}};
  const std::vector<std::vector<double>> outputs = {{1, -2}, {3, 0}, {-1, 5}, {2, 2}, {0.5, -0.5}, {4, 1}};
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    auto rbf = kind.make(2, 2, 1.3);
    for (size_t i = 0; i < inputs.size(); ++i) rbf->addInput(inputs[i].data(), outputs[i].data());
    ASSERT_EQ(rbf->count(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
      // 99 is none of the sample outputs, so a map that writes nothing cannot pass.
      double out[2] = {99, 99};
      rbf->mapInput(inputs[i].data(), out);
      EXPECT_NEAR(out[0], outputs[i][0], 1e-9) << "sample " << i;
      EXPECT_NEAR(out[1], outputs[i][1], 1e-9) << "sample " << i;
    }
  }
}

TEST(Interpolation, EachKindUsesItsOwnBasis) {
  // One sample 0 -> 1 has the weight 1 / f(0); at x = 1 the map is f(1) / f(0).
  struct Case {
    std::unique_ptr<HVMinimumCurvatureInterpolation> rbf;
    double rho;
    double expected;
  };
  std::vector<Case> cases;
  // The expected values are sqrt(1 + 1) / 1, exp(-1/2) and exp(-1/4). Since the distance is 1,
  // these cases cannot tell r from r squared.
  cases.push_back({std::make_unique<HVHardyInterpolation>(1, 1), 1, std::sqrt(2.0)});
  cases.push_back({std::make_unique<HVGaussInterpolation>(1, 1), 2, std::exp(-0.5)});
  cases.push_back({std::make_unique<HVExponentialInterpolation>(1, 1), 4, std::exp(-0.25)});
  for (auto& c : cases) {
    // The cast holds because every case is a Hardy interpolator or derives from one. A minimum
    // curvature case must not be added to this list.
    static_cast<HVHardyInterpolation*>(c.rbf.get())->setRho(c.rho);
    const double in = 0, out = 1, x = 1;
    c.rbf->addInput(&in, &out);
    double y = 0;
    c.rbf->mapInput(&x, &y);
    EXPECT_NEAR(y, c.expected, 1e-12);
  }
  HVGaussInterpolation gauss;
  EXPECT_EQ(gauss.radialBasisFunction(), gaussFunction);
  HVExponentialInterpolation exponential;
  EXPECT_EQ(exponential.radialBasisFunction(), exponentialFunction);
}

TEST(Interpolation, MinimumCurvatureOneDimensional) {
  HVMinimumCurvatureInterpolation rbf(1, 1);
  double y = 7;
  const double x0 = 0;
  rbf.mapInput(&x0, &y);
  EXPECT_EQ(y, 0);  // no samples: every output is 0

  const double in[] = {0, 2}, out[] = {0, 4};
  rbf.addInput(&in[0], &out[0]);
  rbf.addInput(&in[1], &out[1]);
  // Point 1 lies at distance 1 from both samples, so the map there is (w0 + w1) * f(1). The
  // expected 0 therefore needs f(1) = 0, as r * r * log(r) gives; a straight line would give 2.
  for (auto [x, expected] : {std::pair{0.0, 0.0}, {2.0, 4.0}, {1.0, 0.0}}) {
    rbf.mapInput(&x, &y);
    EXPECT_NEAR(y, expected, 1e-12) << "at " << x;
  }
}

TEST(Interpolation, HardyWithRhoZeroUsesTheDistance) {
  HVHardyInterpolation hardy(1, 1);
  EXPECT_EQ(hardy.setRho(2), 0);
  // setRho returns the value it replaces: first the initial 0, then 2. With rho back at 0 the
  // basis is sqrt(3 * 3 + 0) = 3, in either order of the points.
  EXPECT_EQ(hardy.setRho(0), 2);
  const double p = 1, q = 4;
  EXPECT_DOUBLE_EQ(hardyFunction(&hardy, &p, &q), 3);
  EXPECT_DOUBLE_EQ(hardyFunction(&hardy, &q, &p), 3);
}

TEST(Interpolation, GaussAndExponentialWithRhoZeroStayFinite) {
  // rho 0 is the limit of a narrowing basis: 1 on a sample, 0 off it.
  for (auto* rbf : std::initializer_list<HVHardyInterpolation*>{new HVGaussInterpolation(1, 1),
                                                               new HVExponentialInterpolation(1, 1)}) {
    std::unique_ptr<HVHardyInterpolation> owner(rbf);
    const double in[] = {0, 1}, out[] = {5, -3};
    rbf->addInput(&in[0], &out[0]);
    rbf->addInput(&in[1], &out[1]);
    double y = 0;
    rbf->mapInput(&in[0], &y);
    // The matrix has 1 on its diagonal and 0 elsewhere, so the weights are the outputs 5 and -3
    // themselves and exact comparison is possible.
    EXPECT_EQ(y, 5);
    rbf->mapInput(&in[1], &y);
    EXPECT_EQ(y, -3);
    const double between = 0.5;
    rbf->mapInput(&between, &y);
    EXPECT_EQ(y, 0);
  }
}

TEST(Interpolation, ChangingRhoRebuildsTheWeights) {
  HVGaussInterpolation rbf(1, 1);
  rbf.setRho(1);
  const double in[] = {0, 1, 3}, out[] = {2, -1, 4};
  for (int i = 0; i < 3; ++i) rbf.addInput(&in[i], &out[i]);
  // Solves the weights for rho 1 first, so that the next setRho has something to make stale. Old
  // weights combined with the rho 5 basis would miss the sample value -1.
  ASSERT_TRUE(rbf.buildMatrixIfNeeded());
  rbf.setRho(5);
  double y = 0;
  rbf.mapInput(&in[1], &y);
  EXPECT_NEAR(y, -1, 1e-9);
}

TEST(Interpolation, SingularSamplesLeaveTheOutputAloneUntilMended) {
  HVMinimumCurvatureInterpolation rbf(1, 1);
  // The first two samples share the input 1, which gives the matrix two equal rows and no
  // solution.
  const double in[] = {1, 1, 3}, out[] = {2, 5, 4};
  for (int i = 0; i < 3; ++i) rbf.addInput(&in[i], &out[i]);
  EXPECT_FALSE(rbf.buildMatrix());
  double y = 42;
  rbf.mapInput(&in[2], &y);
  EXPECT_EQ(y, 42);

  // Arguments are start and count: this drops the second sample, leaving 1 -> 2 and 3 -> 4, which
  // can be solved. The next mapInput rebuilds without an explicit buildMatrix call.
  rbf.removeSamplesAt(1, 1);
  rbf.mapInput(&in[2], &y);
  EXPECT_NEAR(y, 4, 1e-12);
}

TEST(Interpolation, SamplesAreKeptInOrder) {
  HVMinimumCurvatureInterpolation rbf(2, 1);
  for (int i = 0; i < 5; ++i) {
    const double in[] = {double(i), double(10 * i)}, out = double(100 * i);
    rbf.addInput(in, &out);
  }
  const double replaced[] = {-1, -2}, replacedOut = -3;
  rbf.setInput(replaced, &replacedOut, 4);
  // Removes samples 1 and 2, so old sample 3 moves to index 1 and the replaced sample 4 to index
  // 2.
  rbf.removeSamplesAt(1, 2);
  ASSERT_EQ(rbf.count(), 3u);
  const double expected[][3] = {{0, 0, 0}, {3, 30, 300}, {-1, -2, -3}};
  for (unsigned i = 0; i < 3; ++i) {
    double in[2], out;
    rbf.getInput(in, &out, i);
    EXPECT_EQ(in[0], expected[i][0]);
    EXPECT_EQ(in[1], expected[i][1]);
    EXPECT_EQ(out, expected[i][2]);
  }
}

TEST(Interpolation, MisuseRaisesItsMessage) {
  EXPECT_EQ(messageOf([] { HVMinimumCurvatureInterpolation(0, 1); }), "Number of dimensions must be positive");
  EXPECT_EQ(messageOf([] { HVHardyInterpolation(2, 0); }), "Number of dimensions must be positive");

  HVMinimumCurvatureInterpolation rbf(1, 1);
  double v = 0;
  // Three identical samples are enough here, since no weights are ever solved in this test.
  for (int i = 0; i < 3; ++i) rbf.addInput(&v, &v);
  EXPECT_EQ(messageOf([&] { rbf.setInput(&v, &v, 3); }), "Index out of range");
  EXPECT_EQ(messageOf([&] { rbf.getInput(&v, &v, 3); }), "Index out of range");
  // A start equal to the count is refused even when nothing would be removed.
  EXPECT_EQ(messageOf([&] { rbf.removeSamplesAt(3, 0); }), "Index out of range");
  EXPECT_EQ(messageOf([&] { rbf.removeSamplesAt(1, 3); }), "Count out of range");
  // In 32-bit unsigned arithmetic 2 + 0xffffffff wraps to 1, which a check on the plain sum would
  // accept.
  EXPECT_EQ(messageOf([&] { rbf.removeSamplesAt(2, 0xffffffffu); }), "Count out of range");
  EXPECT_EQ(rbf.count(), 3u);  // nothing changed by the refused calls
  rbf.removeSamplesAt(0, 3);
  EXPECT_EQ(rbf.count(), 0u);
}
