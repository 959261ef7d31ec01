/*
 * Pins the exact numbers of the random generator: the tests step caller-owned 32-bit states and
 * compare draws or seeds with values worked out beside them. The seeding functions overwrite a
 * state and the draw functions advance it, so two states with the same seed and the same number of
 * draws must be equal.
 */
#include "kit/HVRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

// The state comes by value, so the caller's copy does not advance.
std::vector<int> draws(uint32_t state, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(HVRandom(&state));
  return out;
}

TEST(HVRandom, FirstDrawFromStateOne) {
  uint32_t s = 1;
  EXPECT_EQ(HVRandom(&s), 1207959553);
  EXPECT_EQ(s, 1207959552u);
}

TEST(HVRandom, DrawsStayBelowTwoToThe31AndTheStateNeverBecomesZero) {
  for (uint32_t seed : {1u, 2u, 0x80000000u, 0xFFFFFFFFu, 65535u, 65536u, 12345u}) {
    uint32_t s = seed;
    for (int i = 0; i < 10000; ++i) {
      const int r = HVRandom(&s);
      ASSERT_GE(r, 0);
      ASSERT_NE(s, 0u) << seed;
    }
  }
}

TEST(HVRandom, SeedingDiscardsFourDrawsAndReplacesZero) {
  uint32_t seeded;
  HVSetSeed(&seeded, 777);
  uint32_t manual = 777;
  for (int i = 0; i < 4; ++i) HVRandom(&manual);
  EXPECT_EQ(seeded, manual);

  // Different starting values, so equality can only come from the seeding.
  uint32_t zero = 99, replaced = 98;
  HVSetSeed(&zero, 0);
  HVSetSeed(&replaced, HVReplacementSeed);
  EXPECT_EQ(zero, replaced);
  EXPECT_NE(zero, 0u);
  EXPECT_NE(HVReplacementSeed, 0u);
}

TEST(HVRandom, FRandomCombinesTwoDraws) {
  uint32_t a = 4242, b = 4242;
  for (int i = 0; i < 1000; ++i) {
    // The first draw supplies the fine part, the second the coarse one. The largest result, with
    // both at 49998, is about 0.9999999996, still below 1.
    const int r1 = HVRandom(&b) % 49999;
    const int r2 = HVRandom(&b) % 49999;
    const double f = HVFRandom(&a);
    ASSERT_EQ(f, (r1 / 49999.0 + r2) / 49999.0);
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
  }
  EXPECT_EQ(a, b);
}

TEST(HVRandom, PointSeedsAreReproducible) {
  auto fromPoint = [](int x, int y) {
    uint32_t s;
    HVSetSeedPoint(&s, x, y);
    return draws(s, 8);
  };
  EXPECT_EQ(fromPoint(10, 20), fromPoint(10, 20));
  EXPECT_EQ(fromPoint(-7, 3), fromPoint(-7, 3));
  std::set<std::vector<int>> distinct;
  for (int x = -3; x <= 3; ++x)
    for (int y = -3; y <= 3; ++y) distinct.insert(fromPoint(x, y));
  EXPECT_GE(distinct.size(), 45u);  // 49 points, collisions rare
  EXPECT_NE(fromPoint(1, 2), fromPoint(2, 1));
}

// The point seeding computed independently with 64-bit arithmetic and
// explicit remainders, for a negative point where the sign rules matter.
TEST(HVRandom, PointSeedFollowsSignedArithmetic) {
  const int x = -1, y = 70000;
  auto mod = [](int64_t a, int64_t b) { return a % b; };  // sign of the dividend
  auto wrap32 = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
  uint32_t p, q;
  // For x = -1 the product -44444 keeps its sign through the remainder, and the seed is -44443
  // taken as unsigned.
  HVSetSeed(&p, static_cast<uint32_t>(mod(wrap32(int64_t(x) * 44444), 49999) + 1));
  // 70000 * 33333 = 2333310000 exceeds a signed 32-bit value and wraps to -1961657296; the
  // remainder is -46529, the seed -46528.
  HVSetSeed(&q, static_cast<uint32_t>(mod(wrap32(int64_t(y) * 33333), 49999) + 1));
  int64_t acc = 0;
  for (int i = 0; i < 3; ++i) {
    // Wrapping after each step keeps acc within 32 bits, so the 64-bit product cannot overflow.
    acc = wrap32(acc * 31 + HVRandom(&p) % 31);
    acc = wrap32(acc * 31 + HVRandom(&q) % 31);
  }
  uint32_t expected;
  HVSetSeed(&expected, static_cast<uint32_t>(acc));
  uint32_t got;
  HVSetSeedPoint(&got, x, y);
  EXPECT_EQ(got, expected);
}

TEST(HVRandom, InitSeedDiffersAtEveryCall) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 100; ++i) {
    uint32_t s;
    HVInitSeed(&s);
    EXPECT_NE(s, 0u);
    seen.insert(s);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
