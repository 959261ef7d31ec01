/*
 * Checks small numeric helpers mostly at the inputs where similar functions disagree: halves,
 * signed zeros, NaN, negative divisors and the ends of the int range. The tables hold ordinary
 * cases, and the lines after them hold those that need a special comparison.
 */
#include "kit/HVMaths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(HVMaths, RoundingAndSigns) {
  struct Case {
    double x, round, sgn;
  } cases[] = {
      {2.5, 3, 1}, {-2.5, -2, -1}, {-2.6, -3, -1}, {2.49, 2, 1}, {0.0, 0, 0}, {-0.0, 0, 0}, {-0.5, 0, -1},
  };
  // Halves round up, so -2.5 gives -2 where std::round would give -3.
  for (const Case& c : cases) {
    EXPECT_EQ(HVRound(c.x), c.round) << c.x;
    EXPECT_EQ(HVFSgn(c.x), c.sgn) << c.x;
  }
  EXPECT_EQ(HVFSgn(NAN), 0.0);
}

TEST(HVMaths, MaxAndMinAnswerTheSecondOnTies) {
  struct Case {
    double a, b, max, min;
  } cases[] = {{1, 2, 2, 1}, {2, 1, 2, 1}, {-3, -4, -3, -4}, {5, 5, 5, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(HVFMax(c.a, c.b), c.max);
    EXPECT_EQ(HVFMin(c.a, c.b), c.min);
  }
  // 0.0 and -0.0 compare equal, so only the sign bit shows which argument was answered. A
  // comparison with NaN is false, so there too the second argument comes back.
  EXPECT_TRUE(std::signbit(HVFMax(0.0, -0.0)));
  EXPECT_TRUE(std::signbit(HVFMin(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(HVFMax(-0.0, 0.0)));
  EXPECT_TRUE(std::isnan(HVFMax(1.0, NAN)));
  EXPECT_EQ(HVFMax(NAN, 1.0), 1.0);
}

TEST(HVMaths, ModTakesTheSignOfTheDivisor) {
  struct Case {
    double x, y, r;
  } cases[] = {{-1, 3, 2}, {1, -3, -2}, {4, 2, 0}, {7, 3, 1}, {-7, -3, -1}, {5.5, 2, 1.5}, {-0.5, 2, 1.5}};
  // The remainder of -1 by 3 is -1 in std::fmod; adding the divisor gives 2.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(HVFMod(c.x, c.y), c.r) << c.x << " mod " << c.y;
  EXPECT_TRUE(std::isnan(HVFMod(1, 0)));
}

TEST(HVMaths, PowersOfTwo) {
  struct Case {
    int n;
    bool isPower;
    int higher, lower;
  } cases[] = {
      {0, true, 0, 0},       {1, true, 1, 1},          {2, true, 2, 2},         {3, false, 4, 2},
      {5, false, 8, 4},      {8, true, 8, 8},          {1023, false, 1024, 512}, {1025, false, 2048, 1024},
      {1 << 30, true, 1 << 30, 1 << 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HVIsPowerOfTwo(c.n), c.isPower) << c.n;
    EXPECT_EQ(HVHigherPowerOfTwo(c.n), c.higher) << c.n;
    EXPECT_EQ(HVLowerPowerOfTwo(c.n), c.lower) << c.n;
  }
  // Out of range: defined results, no overflow.
  EXPECT_TRUE(HVIsPowerOfTwo(INT_MIN));
  EXPECT_EQ(HVLowerPowerOfTwo(INT_MAX), 1 << 30);
  // In a negative int the highest set bit is the sign bit, which alone is INT_MIN.
  EXPECT_EQ(HVLowerPowerOfTwo(-5), INT_MIN);
}

TEST(HVMaths, ScaleRect) {
  const NSRect r{{1.5f, -2}, {10, 4}};
  const NSRect s = HVScaleRect(r, 2, 0.5);
  EXPECT_EQ(s, (NSRect{{3, -1}, {20, 2}}));
  EXPECT_EQ(HVScaleRect(r, 1, 1), r);
}

}  // namespace
