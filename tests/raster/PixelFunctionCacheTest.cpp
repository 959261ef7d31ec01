/*
 * Checks that setupBitmap stores in the geometry cache the same composite, fade and mask functions
 * that a fresh choice for the bitmap's layout gives, over four differing layouts.
 */
#include <gtest/gtest.h>

#include "platform/Color.h"
#include "raster/HVBitmap.h"
#include "raster/HVBitmapPixelFunctions.h"
#include "support/Bitmaps.h"

// The per-format functions are chosen when the geometry cache is filled, so
// drawing never chooses again.
TEST(PixelFunctionCache, SetupBitmapKeepsTheFunctionsOfItsLayout) {
  using testsupport::layoutOf;
  const testsupport::BitmapLayout layouts[] = {
      layoutOf(NSCalibratedRGBColorSpace, 8, true, false), layoutOf(NSCalibratedRGBColorSpace, 8, false, true),
      layoutOf(NSCalibratedWhiteColorSpace, 1, false, false), layoutOf(NSDeviceCMYKColorSpace, 8, true, false)};
  for (const testsupport::BitmapLayout& l : layouts) {
    auto b = testsupport::makeBitmap(l, 5, 3);
    ASSERT_TRUE(b);
    b->setupBitmap();
    const HVPixelFunctions chosen = HVChoosePixelFunctions(*b);
    // Comparing with the fresh choice is not enough, since two null pointers would also be equal.
    EXPECT_NE(b->cache().composite, nullptr);
    EXPECT_EQ(b->cache().composite, chosen.composite);
    EXPECT_EQ(b->cache().fade, chosen.fade);
    EXPECT_EQ(b->cache().mask, chosen.mask);
    EXPECT_EQ(pixelCompositeFunction(*b), chosen.composite);
  }
}
