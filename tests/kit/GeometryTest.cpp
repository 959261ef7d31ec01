/*
 * Checks the rectangle helpers with exact comparisons, covering rounding to whole numbers,
 * building a rectangle from two corners, and containment. The expected values also settle the edge
 * cases: halves, negative inputs, empty rectangles and shared edges.
 */
#include "kit/HVGeometry.h"

#include <gtest/gtest.h>

namespace {

NSRect rect(float x, float y, float w, float h) { return {{x, y}, {w, h}}; }

TEST(Geometry, IntegralRects) {
  // The expected origins fit subtracting 0.5 and dropping the fraction: 10 gives 9.5, then 9, and
  // -1.2 gives -1.7, then -1. Sizes fit adding 0.5 instead, so 2.6 becomes 3.
  const std::pair<NSRect, NSRect> cases[] = {
      {rect(10, 10, 5, 5), rect(9, 9, 5, 5)},
      {rect(10.7f, 3.2f, 5.4f, 2.6f), rect(10, 2, 5, 3)},
      {rect(0.2f, -0.2f, 0.4f, -0.7f), rect(0, 0, 0, 0)},  // toward zero on both sides
      {rect(-1.2f, 0.5f, 1.5f, 0), rect(-1, 0, 2, 0)},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(HVIntegralRect(in), out);
  EXPECT_EQ(HVIntegralPoint({10, 0.4f}), (NSPoint{9, 0}));
  EXPECT_EQ(HVIntegralSize({2.49f, 2.5f}), (NSSize{2, 3}));
}

TEST(Geometry, RectsFromPoints) {
  EXPECT_EQ(HVRectFromPoints({5, 1}, {2, 4}), rect(2, 1, 3, 3));
  EXPECT_EQ(HVRectFromPoints({2, 4}, {5, 1}), rect(2, 1, 3, 3));
  EXPECT_EQ(HVRectFromPoints({3, 3}, {3, 3}), rect(3, 3, 0, 0));
}

TEST(Geometry, Containment) {
  const NSRect a = rect(0, 0, 10, 10);
  EXPECT_TRUE(HVContainsRect(a, a));
  // Edges may touch: 2 + 8 and 3 + 7 both reach exactly 10.
  EXPECT_TRUE(HVContainsRect(a, rect(2, 3, 8, 7)));
  EXPECT_TRUE(HVContainsRect(a, rect(5, 5, 0, 0)));
  EXPECT_FALSE(HVContainsRect(a, rect(2, 3, 8.5f, 7)));
  EXPECT_FALSE(HVContainsRect(a, rect(-0.1f, 0, 1, 1)));
  EXPECT_FALSE(HVContainsRect(a, rect(0, 0, 10, 10.01f)));
  EXPECT_FALSE(HVContainsRect(rect(2, 3, 8, 7), a));
}

}  // namespace
