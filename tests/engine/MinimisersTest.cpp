/*
 * Runs golden section and Brent minimisation on functions with known minima, checking both the
 * position found and the number of evaluations spent. Each search receives three bracket points, a
 * callback and an untyped pointer, through which the callback reaches a Probe that holds the
 * function and counts its calls.
 */
#include "engine/numerics/HVMinimisers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct Probe {
  double (*fn)(double);
  int calls = 0;
};

// The data pointer must be a Probe, since the cast is unchecked.
double call(double x, void* data) {
  auto* probe = static_cast<Probe*>(data);
  ++probe->calls;
  return probe->fn(x);
}

struct MinimumCase {
  const char* name;
  double (*fn)(double);
  double a, b, c;
  double minimum;
};

// In each row b lies between a and c and has a lower value than both ends, so a minimum is
// enclosed. The kink has no derivative at its minimum, and the last row runs from high to low.
const std::vector<MinimumCase> kCases = {
    {"parabola", [](double x) { return (x - 0.3) * (x - 0.3); }, -0.1, 0.5, 1.1, 0.3},
    {"cosine", [](double x) { return std::cos(x); }, 2.0, 3.0, 4.5, std::numbers::pi},
    {"kink", [](double x) { return std::fabs(x - 1.7); }, 0.0, 1.0, 5.0, 1.7},
    {"reversed bracket", [](double x) { return (x + 2) * (x + 2) + 1; }, 1.0, -1.0, -6.0, -2.0},
};

}  // namespace

TEST(Minimisers, GoldenSectionFindsKnownMinima) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Probe probe{c.fn};
    const double x = HVGoldenSectionOptimization(c.a, c.b, c.c, call, &probe, 0.001);
    // The search stops on a width relative to |x|.
    EXPECT_NEAR(x, c.minimum, 0.002 * std::max(1.0, std::fabs(c.minimum)));
    EXPECT_LE(probe.calls, 98);
  }
}

TEST(Minimisers, BrentFindsKnownMinima) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Probe probe{c.fn};
    const double x = HVBrentOptimization(c.a, c.b, c.c, call, &probe, 0.001);
    // The allowed error grows with the minimum: 0.002 for the parabola at 0.3, about 0.0063 for
    // the cosine at pi.
    EXPECT_NEAR(x, c.minimum, 0.002 * std::max(1.0, std::fabs(c.minimum)));
    EXPECT_LE(probe.calls, 97);
  }
}

TEST(Minimisers, ZeroToleranceStopsAtTheStepLimit) {
  Probe golden{kCases[0].fn};
  const double g = HVGoldenSectionOptimization(-0.1, 0.5, 1.1, call, &golden, 0.0);
  // A width of 0 is not reached, so the step limit ends the search and the count is exact. Brent
  // is only held to an upper bound below.
  EXPECT_EQ(golden.calls, 98);
  EXPECT_NEAR(g, 0.3, 1e-6);

  Probe brent{kCases[0].fn};
  const double b = HVBrentOptimization(-0.1, 0.5, 1.1, call, &brent, 0.0);
  EXPECT_LE(brent.calls, 97);
  EXPECT_NEAR(b, 0.3, 1e-6);
}

TEST(Minimisers, BrentTakesFewStepsOnAParabola) {
  // The parabolic step lands on the minimum of a parabola almost at once; a
  // pure golden search would need dozens of calls for this tolerance.
  Probe probe{kCases[0].fn};
  const double x = HVBrentOptimization(-0.1, 0.5, 1.1, call, &probe, 1e-8);
  EXPECT_NEAR(x, 0.3, 1e-7);
  EXPECT_LT(probe.calls, 20);
}
