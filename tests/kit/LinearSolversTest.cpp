#include "kit/HVLinearSolvers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SystemCase {
  const char* name;
  unsigned n, m;
  std::vector<double> matrix;    // n rows of n + m
  std::vector<double> solution;  // n rows of m
};

}  // namespace

TEST(GaussJordan, SolvesSystemsWithKnownSolutions) {
  const std::vector<SystemCase> cases = {
      {"row exchange", 2, 1, {0, 1, 2, 1, 0, 3}, {3, 2}},
      {"three unknowns, two right-hand sides", 3, 2,
       {2, 1, -1, 8, 2, -3, -1, 2, -11, -3, -2, 1, 2, -3, -2},
       {2, 1, 3, 0, -1, 0}},
      // Without pivoting the tiny leading value would wreck the result.
      {"tiny leading pivot", 2, 1, {1e-18, 1, 1, 1, 1, 2}, {1, 1}},
      {"one unknown just above the threshold", 1, 1, {1e-19, 3e-19}, {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a = c.matrix;
    ASSERT_EQ(HVGaussJordan(a.data(), c.n, c.m), 1);
    for (unsigned r = 0; r < c.n; ++r)
      for (unsigned k = 0; k < c.m; ++k)
        EXPECT_NEAR(a[r * (c.n + c.m) + c.n + k], c.solution[r * c.m + k], 1e-12) << "row " << r << " rhs " << k;
  }
}

TEST(GaussJordan, RefusesSingularSystems) {
  const std::vector<SystemCase> cases = {
      {"dependent rows", 2, 1, {1, 2, 3, 2, 4, 6}, {}},
      {"all zero", 3, 1, std::vector<double>(12, 0.0), {}},
      {"pivot below 1e-20", 1, 1, {1e-21, 1}, {}},
      {"singular only after elimination", 3, 1, {1, 2, 3, 1, 2, 4, 6, 2, 3, 5, 8, 3}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a = c.matrix;
    EXPECT_EQ(HVGaussJordan(a.data(), c.n, c.m), 0);
  }
}

namespace {
// y = 1.5 + x fits (0, 1), (1, 3), (2, 4), (3, 4) best (residuals ±0.5);
// the second output is exactly 2x. Rows: 1, x | y, 2x.
const std::vector<double> kLineData = {1, 0, 1, 0, 1, 1, 3, 2, 1, 2, 4, 4, 1, 3, 4, 6};
constexpr unsigned kN = 2, kM = 2, kK = 4, kW = kN + kM;
}  // namespace

TEST(LeastSquares, NormalEquationsMatchHandComputedFit) {
  std::vector<double> out(kN * kW, -1.0);
  ASSERT_EQ(HVGaussApproximation(kLineData.data(), out.data(), kN, kM, kK), 1);
  EXPECT_NEAR(out[0 * kW + 2], 1.5, 1e-12);
  EXPECT_NEAR(out[1 * kW + 2], 1.0, 1e-12);
  EXPECT_NEAR(out[0 * kW + 3], 0.0, 1e-12);
  EXPECT_NEAR(out[1 * kW + 3], 2.0, 1e-12);
}

TEST(LeastSquares, PlaneRotationsMatchHandComputedFit) {
  std::vector<double> a = kLineData;
  ASSERT_EQ(HVGivensRotation(a.data(), kN, kM, kK), 1);
  EXPECT_NEAR(a[0 * kW + 2], 1.5, 1e-12);
  EXPECT_NEAR(a[1 * kW + 2], 1.0, 1e-12);
  EXPECT_NEAR(a[0 * kW + 3], 0.0, 1e-12);
  EXPECT_NEAR(a[1 * kW + 3], 2.0, 1e-12);
}

TEST(LeastSquares, RankDeficientDataIsRefused) {
  // Every observation at x = 2: intercept and slope cannot be told apart.
  const std::vector<double> flat = {1, 2, 5, 1, 2, 6, 1, 2, 7};
  std::vector<double> out(2 * 3);
  EXPECT_EQ(HVGaussApproximation(flat.data(), out.data(), 2, 1, 3), 0);
  std::vector<double> a = flat;
  EXPECT_EQ(HVGivensRotation(a.data(), 2, 1, 3), 0);
  // Fewer observations than unknowns.
  std::vector<double> one = {1, 2, 5};
  EXPECT_EQ(HVGivensRotation(one.data(), 2, 1, 1), 0);
  // No observations at all.
  EXPECT_EQ(HVGaussApproximation(nullptr, out.data(), 2, 1, 0), 0);
}

TEST(LeastSquares, RotationSurvivesWidelyScaledRows) {
  // x·1 = 2 and x·1e-200 = 0: the answer is 2. The ratio of the two leading
  // values squared overflows a double, which must not zero the pivot.
  std::vector<double> a = {1, 2, 1e-200, 0};
  ASSERT_EQ(HVGivensRotation(a.data(), 1, 1, 2), 1);
  EXPECT_NEAR(a[1], 2.0, 1e-12);
  std::vector<double> b = {1e-200, 0, 1, 2};
  ASSERT_EQ(HVGivensRotation(b.data(), 1, 1, 2), 1);
  EXPECT_NEAR(b[1], 2.0, 1e-12);
}
