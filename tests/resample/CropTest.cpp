// The crop modifier loaded from the built module and run as a job: its
// result against the pixel each destination pixel must come from (or the
// background), where the kept pixels land in the document, undo, the crop
// tool's data and a stopped run.
#include "Resample/ResampleParameters.h"
#include "engine/core/CropEngineClass.h"
#include "platform/ClassRegistry.h"
#include "support/Bitmaps.h"
#include "support/ModifierTestSupport.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace modifiertest;
using namespace resample::crop;

class Crop : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

// Red follows the column and green the row, so a pixel fetched from the wrong place shows. Alpha
// runs from 200 to 249 and is never 0, which keeps source pixels apart from the transparent
// background.
std::shared_ptr<OBitmap> pattern(int w, int h) {
  return bitmapOf(w, h, NSCalibratedRGBColorSpace, true, [](int x, int y) {
    return std::array<uint8_t, 5>{uint8_t(x * 7), uint8_t(y * 11), uint8_t(x * y), uint8_t(200 + x % 50), 0};
  });
}

std::shared_ptr<EngineData> cropData(const std::string& left, const std::string& right, const std::string& top,
                                     const std::string& bottom) {
  auto data = EngineData::engineDataForRootName(rootName);
  data->setObject(PlistValue(left), leftKey);
  data->setObject(PlistValue(right), rightKey);
  data->setObject(PlistValue(top), topKey);
  data->setObject(PlistValue(bottom), bottomKey);
  return data;
}

TEST_F(Crop, EachPixelComesFromItsSourcePixelOrIsTheBackground) {
  struct Case {
    const char* name;
    std::string left, right, top, bottom;
    int l, r, t, b;  // the same in pixels at 72 dpi
    int w, h;        // the result
  };
  const int W = 30, H = 20;
  // A side is the old size less both its edges, but at least 2 pixels: 30 - 5 - 40 would be -15
  // and becomes 2. Negative edges add background. 0.0417 inch is 3.0024 pixels at 72 dpi, which
  // counts as 3.
  const std::vector<Case> cases = {
      {"all zero", "0", "0", "0", "0", 0, 0, 0, 0, W, H},
      {"plain", "3 points", "4 points", "2 points", "5 points", 3, 4, 2, 5, W - 7, H - 7},
      {"negative grows", "-4", "-2", "-3", "-1", -4, -2, -3, -1, W + 6, H + 4},
      {"mixed signs", "-10 pixel", "20 pixel", "0", "0", -10, 20, 0, 0, W - 10, H},
      {"right beyond the width", "5", "40", "0", "0", 5, 40, 0, 0, 2, H},
      {"everything cut", "30", "30", "30", "30", 30, 30, 30, 30, 2, 2},
      {"inches", "0.0417 inch", "0", "0", "0", 3, 0, 0, 0, W - 3, H},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = pattern(W, H);
    ModifierDocument d(source);
    const QPointF anchorBefore = d.layer().anchor();
    // The lower-left corner of the kept pixels, in source coordinates with y up. A negative edge
    // cuts nothing off, so it counts as 0. It has to be measured before the run, which may move
    // the layer.
    const QPointF keptBefore = d.layer().transform().transformPoint(QPointF(std::max(c.l, 0), std::max(c.b, 0)));
    ASSERT_TRUE(d.run(*cropData(c.left, c.right, c.top, c.bottom)));
    OBitmap& out = d.bitmap();
    // A new bitmap is expected even when all four edges are zero.
    ASSERT_NE(&out, source.get());
    ASSERT_EQ(out.pixelsWide(), c.w);
    ASSERT_EQ(out.pixelsHigh(), c.h);
    for (int yTop = 0; yTop < c.h; ++yTop)
      for (int x = 0; x < c.w; ++x) {
        // Left and top edges shift the coordinates, so both rows are counted from the top, while
        // the bitmap is read from the bottom. In the plain case the top-left result pixel comes
        // from column 3 and row 2 from the top, which is y = 20 - 1 - 2 = 17.
        const int sx = x + c.l, syTop = yTop + c.t;
        const RGBAPixel got = rgbaAt(out, x, c.h - 1 - yTop);
        RGBAPixel want{0, 0, 0, 0};  // transparent white, the default background (colours weighted by alpha)
        if (sx >= 0 && sx < W && syTop >= 0 && syTop < H) want = rgbaAt(*source, sx, H - 1 - syTop);
        ASSERT_EQ(got.r, want.r) << x << "," << yTop;
        ASSERT_EQ(got.g, want.g) << x << "," << yTop;
        ASSERT_EQ(got.b, want.b) << x << "," << yTop;
        ASSERT_EQ(got.a, want.a) << x << "," << yTop;
      }
    // The kept pixels stay where they were in the document.
    if (c.w > 2 && c.h > 2) {
      // The same corner in result coordinates, where only added bands push it inwards. With left
      // -10 it moves from (0, 0) to (10, 0); with left 3 and bottom 5 it moves from (3, 5) to (0,
      // 0).
      const QPointF keptAfter = d.layer().transform().transformPoint(QPointF(std::max(-c.l, 0), std::max(-c.b, 0)));
      EXPECT_NEAR(keptAfter.x(), keptBefore.x(), 1e-9);
      EXPECT_NEAR(keptAfter.y(), keptBefore.y(), 1e-9);
    }
    // With nothing changed at the left or bottom the origin of the layer stays put, so the anchor
    // must be exactly equal, not just near.
    if (c.l == 0 && c.b == 0) {
      EXPECT_EQ(d.layer().anchor(), anchorBefore);
    }
    EXPECT_EQ(d.undoLevels(), 1u);
    // One undo has to restore both the bitmap and the anchor, as the crop changes them together.
    d.doc().undo();
    EXPECT_EQ(d.layer().bitmap().get(), source.get());
    EXPECT_EQ(d.layer().anchor(), anchorBefore);
    d.doc().redo();
    EXPECT_EQ(d.bitmap().pixelsWide(), c.w);
  }
}

TEST_F(Crop, KeepsEveryLayoutBitForBitAndAddsTheBackgroundColour) {
  std::mt19937 rng(7);
  for (const auto& l : testsupport::packedLayouts({NSDeviceWhiteColorSpace, NSDeviceRGBColorSpace, NSDeviceCMYKColorSpace},
                                                  {1, 8, 16})) {
    SCOPED_TRACE(l.describe());
    auto source = testsupport::makeRandomBitmap<OBitmap>(l, 13, 9, rng);
    ModifierDocument d(source);
    // Bands of 2 pixels added left and top; 3 columns and 1 row cut off right and bottom.
    auto data = cropData("-2", "3", "-2", "1");
    // Black has only empty or full samples in each of these colour models, so it can be stored
    // exactly even at 1 bit. For CMYK it is given as black ink alone, which is what the band is
    // compared with.
    data->setColor(l.isCMYK() ? Color::deviceCMYK(0, 0, 0, 1, 1) : Color::calibratedRGB(0, 0, 0, 1), backgroundKey);
    ASSERT_TRUE(d.run(*data));
    OBitmap& out = d.bitmap();
    ASSERT_EQ(out.pixelsWide(), 12);
    ASSERT_EQ(out.pixelsHigh(), 10);
    EXPECT_EQ(out.bitsPerSample(), l.bps);
    EXPECT_EQ(out.isPlanar(), l.planar);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        // The result has 10 rows and the source 9, with 2 rows added on top. Result y = 7 is row 2
        // from the top, so source row 0, read at y = 8. Result y = 0 comes from source y = 1, as
        // the bottom row was cut off.
        const int syTop = (9 - y) - 2, sx = x - 2;  // rows from the top
        const bool band = sx < 0 || syTop < 0;
        if (l.isCMYK()) {
          const CMYKAPixel got = cmykaAt(out, x, y);
          const CMYKAPixel want = band ? CMYKAPixel{0, 0, 0, 255, 255} : cmykaAt(*source, sx, 8 - syTop);
          // A layout without alpha must read back as opaque, whatever the source reading gives.
          ASSERT_EQ(std::vector<int>({got.c, got.m, got.y, got.k, got.a}),
                    std::vector<int>({want.c, want.m, want.y, want.k, l.alpha ? want.a : 255}))
              << x << "," << y;
        } else {
          const RGBAPixel got = rgbaAt(out, x, y);
          const RGBAPixel want = band ? RGBAPixel{0, 0, 0, 255} : rgbaAt(*source, sx, 8 - syTop);
          ASSERT_EQ(std::vector<int>({got.r, got.g, got.b, got.a}),
                    std::vector<int>({want.r, want.g, want.b, l.alpha ? want.a : 255}))
              << x << "," << y;
        }
      }
  }
}

TEST_F(Crop, TheToolsDataMeasuresTheFrameAgainstTheLayer) {
  auto crop = ClassRegistry::shared().create<CropEngineClass>("CropEngine");
  ASSERT_TRUE(crop);
  ModifierDocument d(pattern(40, 30));
  const QRectF box = d.layer().boundingBox();
  // A frame equal to the layer's own box must give four edges of exactly zero.
  auto same = crop->cropEngineDataForLayer(d.layer(), box);
  for (const std::string* key : {&leftKey, &rightKey, &topKey, &bottomKey}) EXPECT_EQ(same->doubleForKey(*key), 0.0);
  EXPECT_EQ(same->objectForKey(engineKey).asString(), "CropEngine");
  EXPECT_EQ(same->module().value_or(""), "Crop");
  EXPECT_EQ(same->title().value_or(""), "Manual Crop");
  EXPECT_EQ(same->comment(), "Manual Crop");
  EXPECT_EQ(same->objectForKey(backgroundKey).asString(), "RGB 1.000 1.000 1.000 A 0.000");

  // A frame 5 in from the left, 3 from the right, 2 from the bottom, 4 from the top.
  const QRectF frame(box.x() + 5, box.y() + 2, box.width() - 8, box.height() - 6);
  auto data = crop->cropEngineDataForLayer(d.layer(), frame);
  EXPECT_DOUBLE_EQ(data->doubleForKey(leftKey), 5);
  EXPECT_DOUBLE_EQ(data->doubleForKey(rightKey), 3);
  EXPECT_DOUBLE_EQ(data->doubleForKey(bottomKey), 2);
  EXPECT_DOUBLE_EQ(data->doubleForKey(topKey), 4);
  const QPointF corner = frame.topLeft();  // the lower-left corner in document points (y up)
  ASSERT_TRUE(d.run(*data));
  // 40 - 8 = 32 columns and 30 - 6 = 24 rows are left, so here one document point is one pixel.
  EXPECT_EQ(d.bitmap().pixelsWide(), 32);
  EXPECT_EQ(d.bitmap().pixelsHigh(), 24);
  // Pixel (0, 0) of the result must lie on the corner of the frame, which ties the edges measured
  // by the tool to the place where the modifier puts the layer.
  const QPointF origin = d.layer().transform().transformPoint(QPointF(0, 0));
  EXPECT_NEAR(origin.x(), corner.x(), 1e-4);
  EXPECT_NEAR(origin.y(), corner.y(), 1e-4);
}

TEST_F(Crop, AStoppedCropChangesNothing) {
  auto source = pattern(300, 200);
  ModifierDocument d(source);
  const QPointF anchor = d.layer().anchor();
  // The edited mark is cleared first, so that the last check speaks only of the stopped run.
  d.doc().clearEdited();
  // A stopped run still returns true, so success has to be told from the state: same bitmap
  // object, same anchor, no undo entry and no edited mark. Finished, this crop would have added 10
  // pixels on each side.
  ASSERT_TRUE(d.run(*cropData("-10", "-10", "-10", "-10"), /*abort=*/true));
  EXPECT_EQ(d.layer().bitmap().get(), source.get());
  EXPECT_EQ(d.layer().anchor(), anchor);
  EXPECT_EQ(d.undoLevels(), 0u);
  EXPECT_FALSE(d.doc().isEdited());
}

}  // namespace
