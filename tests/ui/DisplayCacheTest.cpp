// Off-screen renderings: the rendered size for each caching style, what a
// context hides, the stacking of the array form, the ground with and
// without alpha, and empty sources.
#include "ui/window/DisplayCache.h"

#include <gtest/gtest.h>

#include "document/LayerFixtures.h"
#include "document/layers/LayerGroup.h"
#include "raster/HVBitmap.h"
#include "ui/WindowFixtures.h"

using layertest::layerAt;
using layertest::rgbaBitmap;

namespace {

// The callback ignores its coordinates, so every pixel gets the same colour and one sample is
// enough to tell which layer was drawn.
std::shared_ptr<OBitmap> solid(int w, int h, RGBAPixel colour) {
  return rgbaBitmap(w, h, 72, [colour](int, int) { return colour; });
}

// Layers are handed to addLayer in list order. The context test below relies on the first one
// given covering the later ones.
std::shared_ptr<LayerGroup> groupOf(const GroupObjectList& layers) {
  auto group = std::make_shared<LayerGroup>();
  for (const auto& layer : layers) group->addLayer(layer);
  return group;
}

// The rendered pixel at (x, y), y from the top, as straight RGBA.
RGBAPixel pixelAt(const DisplayCache& cache, int x, int y) {
  // RGBA8888 puts the bytes in the order r, g, b, a on every platform and undoes premultiplied
  // alpha. Nothing checks x and y or a null image, so callers ask only after a rendering exists.
  const QImage image = cache.image().convertToFormat(QImage::Format_RGBA8888);
  const uchar* p = image.constScanLine(y) + 4 * x;
  return RGBAPixel{p[0], p[1], p[2], p[3]};
}

const RGBAPixel red{255, 0, 0, 255};
const RGBAPixel blue{0, 0, 255, 255};

TEST(DisplayCacheTest, TheRenderingFitsTheTargetAndEnlargesOnlyAtStyleTwo) {
  struct Case {
    int w, h, style;
    QSizeF expected;
  };
  // The scale is the smaller of the two side ratios. For 1000 by 500 that is min(0.1, 0.2) = 0.1,
  // giving 100 by 50 at every style. For 40 by 20 it is min(2.5, 5) = 2.5, which only style 2
  // applies; styles 0 and 1 stop at 1.
  const Case cases[] = {
      {1000, 500, 0, {100, 50}}, {1000, 500, 1, {100, 50}}, {1000, 500, 2, {100, 50}},
      {40, 20, 0, {40, 20}},     {40, 20, 1, {40, 20}},     {40, 20, 2, {100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " style " + std::to_string(c.style));
    auto group = groupOf({layerAt("a", solid(c.w, c.h, red), 0, 0)});
    DisplayCache cache(QSizeF(100, 100), group, nullptr, true, false, c.style);
    EXPECT_EQ(cache.cacheSize(), c.expected);
    ASSERT_TRUE(cache.bitmap());
    EXPECT_EQ(cache.bitmap()->pixelsWide(), int(c.expected.width()));
    // The far corner is sampled because it is red only if the scaled layer reaches the last column
    // and row.
    EXPECT_EQ(pixelAt(cache, int(c.expected.width()) - 1, int(c.expected.height()) - 1).r, 255);
  }
  auto big = groupOf({layerAt("a", solid(1000, 500, red), 0, 0)});
  DisplayCache cache(QSizeF(100, 100), big, nullptr, true, false, 0);
  EXPECT_NEAR(cache.transform().scaleX(), 0.1, 1e-9);
}

TEST(DisplayCacheTest, StyleOneRendersTheWindowsCanvasAndItsVisibleLayers) {
  // Declared first, so it is destroyed last, after the document and the caches.
  uifixtures::WindowScope windows;
  auto document = uifixtures::openTwoLayerDocument(80, 40);
  ASSERT_TRUE(document);
  DocView* view = uifixtures::viewOf(*document);
  ASSERT_TRUE(view);
  const QRectF canvas = view->canvas();
  ASSERT_GT(canvas.width(), 0);
  DisplayCache cache(QSizeF(1000, 1000), document->rootLayer(), view, true, false, 1);
  // The target is larger than the canvas, so no reduction comes in and the size is the canvas
  // rounded down to whole pixels.
  EXPECT_EQ(cache.cacheSize(), QSizeF(std::floor(canvas.width()), std::floor(canvas.height())));
  // Same source, view and target: style 0 measures the layers' bounding box where style 1 measures
  // the canvas.
  DisplayCache box(QSizeF(1000, 1000), document->rootLayer(), view, true, false, 0);
  EXPECT_EQ(box.cacheSize(), document->rootLayer()->boundingBox().size());
  uifixtures::closeAll(document);
}

TEST(DisplayCacheTest, AContextLeavesOutWhatItHidesAndNoContextDrawsEveryLayer) {
  auto bottom = layerAt("bottom", solid(10, 10, red), 0, 0);
  auto top = layerAt("top", solid(10, 10, blue), 0, 0);
  auto group = groupOf({top, bottom});
  layertest::FakeView view(nullptr);
  // Both layers cover the same square, so red can show only if the blue one above it was skipped.
  // The group itself is not in the list, yet its bottom layer must still be drawn.
  view.shown = {bottom};
  DisplayCache hidden(QSizeF(10, 10), group, &view, true, false, 0);
  EXPECT_EQ(pixelAt(hidden, 5, 5).r, 255);
  EXPECT_EQ(pixelAt(hidden, 5, 5).b, 0);

  DisplayCache all(QSizeF(10, 10), group, nullptr, true, false, 0);
  EXPECT_EQ(pixelAt(all, 5, 5).b, 255);
  EXPECT_EQ(pixelAt(all, 5, 5).r, 0);

  // A layer switched off is left out even without a context.
  top->setIsActive(false);
  // The cache holds a finished rendering, so the switched-off layer goes only when it is drawn
  // again.
  all.recache();
  EXPECT_EQ(pixelAt(all, 5, 5).r, 255);
}

TEST(DisplayCacheTest, TheEnvironmentsRendererTakesAGroupWholeAndLayersAsAnArray) {
  auto layer = layerAt("a", solid(40, 20, red), 0, 0);
  auto group = groupOf({layer});
  // Style 2 enlarges the 40 by 20 content by 2.5; the next call uses style 0 and keeps the size.
  EXPECT_EQ(DisplayCache::renderLayers({group}, QSizeF(100, 100), 2).size(), QSize(100, 50));
  EXPECT_EQ(DisplayCache::renderLayers({layer}, QSizeF(100, 100), 0).size(), QSize(40, 20));
  EXPECT_TRUE(DisplayCache::renderLayers({}, QSizeF(100, 100), 0).isNull());
}

TEST(DisplayCacheTest, TheArrayFormDrawsItsFirstElementOnTop) {
  auto first = layerAt("first", solid(10, 10, blue), 0, 0);
  auto second = layerAt("second", solid(20, 10, red), 0, 0);
  // The boxes unite to 20 by 10, so the scale is 1. Column 5 lies in both layers and shows which
  // is on top; column 15 lies only in the second.
  DisplayCache cache(QSizeF(20, 10), GroupObjectList{first, second}, nullptr, true, false, 0);
  EXPECT_EQ(cache.cacheSize(), QSizeF(20, 10));
  EXPECT_EQ(pixelAt(cache, 5, 5).b, 255);
  EXPECT_EQ(pixelAt(cache, 15, 5).r, 255);
}

TEST(DisplayCacheTest, UncoveredPixelsAreTransparentWithAlphaAndCheckeredWithout) {
  // The two squares sit in opposite corners of a 40 by 40 box, so (20, 20) is in neither. Layer
  // coordinates run upwards: row 35 from the top is about 5 from the bottom, inside the first
  // square.
  auto group = groupOf({layerAt("a", solid(10, 10, red), 0, 0), layerAt("b", solid(10, 10, red), 30, 30)});
  DisplayCache clear(QSizeF(40, 40), group, nullptr, true, false, 0);
  EXPECT_EQ(pixelAt(clear, 20, 20).a, 0);
  EXPECT_EQ(pixelAt(clear, 5, 35).r, 255);

  DisplayCache checkered(QSizeF(40, 40), group, nullptr, false, false, 0);
  const RGBAPixel ground = pixelAt(checkered, 20, 20);
  EXPECT_EQ(ground.a, 255);
  EXPECT_EQ(ground.r, 255);
  // The pattern has two shades. Either is accepted, so the test does not depend on which square
  // the pixel falls in.
  EXPECT_TRUE(ground.g == 199 || ground.g == 149);

  // The same pixels come back from the TIFF data.
  const std::vector<uint8_t> tiff = clear.TIFFRepresentation();
  auto back = HVBitmap::imageRepWithData<OBitmap>(tiff);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixelsWide(), 40);
  RGBAPixel p{};
  back->getRGBAPixel(&p, 20, 20, 1);
  EXPECT_EQ(p.a, 0);
}

TEST(DisplayCacheTest, ReRenderingKeepsTheBitmapWhileTheSizeStays) {
  auto layer = layerAt("a", solid(10, 10, red), 0, 0);
  auto group = groupOf({layer});
  DisplayCache cache(QSizeF(10, 10), group, nullptr, true, false, 0);
  // The address of the pixel buffer is kept, not its contents, to tell reuse from a new
  // allocation.
  const unsigned char* before = cache.bitmap()->bitmapData();
  // The new bitmap has the same size, so the rendered size stays 10 by 10 and only the colour may
  // change.
  layer->assignNewBitmap(solid(10, 10, blue));
  cache.recache();
  EXPECT_EQ(cache.bitmap()->bitmapData(), before);
  EXPECT_EQ(pixelAt(cache, 5, 5).b, 255);
}

TEST(DisplayCacheTest, AnEmptySourceOrTargetRendersNothing) {
  const auto empty = std::make_shared<LayerGroup>();
  for (int style : {0, 1, 2}) {
    DisplayCache cache(QSizeF(100, 100), empty, nullptr, true, true, style);
    EXPECT_EQ(cache.cacheSize(), QSizeF(0, 0));
    EXPECT_FALSE(cache.bitmap());
    EXPECT_TRUE(cache.image().isNull());
    EXPECT_TRUE(cache.TIFFRepresentation().empty());
  }
  DisplayCache noLayers(QSizeF(100, 100), GroupObjectList{}, nullptr, true, false, 2);
  EXPECT_EQ(noLayers.cacheSize(), QSizeF(0, 0));
  auto group = groupOf({layerAt("a", solid(10, 10, red), 0, 0)});
  // One zero side is enough: min(0 / 10, 50 / 10) gives a scale of 0 and no pixels.
  DisplayCache zeroTarget(QSizeF(0, 50), group, nullptr, true, false, 2);
  EXPECT_FALSE(zeroTarget.bitmap());
  // Larger than any buffer may be: refused before allocation.
  DisplayCache huge(QSizeF(1e6, 1e6), group, nullptr, true, false, 2);
  // Style 2 matters here: it would enlarge the 10 by 10 layer 100000 times, to 1e12 pixels. Style
  // 0 would leave it at 10 by 10.
  EXPECT_FALSE(huge.bitmap());
}

}  // namespace
