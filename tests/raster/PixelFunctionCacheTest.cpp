#include <gtest/gtest.h>

#include "platform/Color.h"
#include "raster/HVBitmap.h"
#include "raster/HVBitmapPixelFunctions.h"

// The per-format functions are chosen when the geometry cache is filled, so
// drawing never chooses again.
TEST(PixelFunctionCache, SetupBitmapKeepsTheFunctionsOfItsLayout) {
  struct Layout {
    int bps, spp;
    bool alpha, planar;
    const std::string& space;
  };
  const Layout layouts[] = {{8, 4, true, false, NSCalibratedRGBColorSpace},
                            {8, 3, false, true, NSCalibratedRGBColorSpace},
                            {1, 1, false, false, NSCalibratedWhiteColorSpace},
                            {8, 5, true, false, NSDeviceCMYKColorSpace}};
  for (const Layout& l : layouts) {
    auto b = HVBitmap::initWithBitmapDataPlanes(nullptr, 5, 3, l.bps, l.spp, l.alpha, l.planar, l.space);
    ASSERT_TRUE(b);
    b->setupBitmap();
    const HVPixelFunctions chosen = HVChoosePixelFunctions(*b);
    EXPECT_NE(b->cache().composite, nullptr);
    EXPECT_EQ(b->cache().composite, chosen.composite);
    EXPECT_EQ(b->cache().fade, chosen.fade);
    EXPECT_EQ(b->cache().mask, chosen.mask);
    EXPECT_EQ(pixelCompositeFunction(*b), chosen.composite);
  }
}
