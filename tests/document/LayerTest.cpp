// Layers: creation and placement, naming, geometry, the hit test, display
// state, icons, whole-bitmap undo and copies.
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

#include "LayerFixtures.h"
#include "document/layers/LayerGroup.h"
#include "platform/Bundle.h"
#include "raster/FullBitmapUndoEntry.h"

using namespace layertest;

namespace {

// Checks how a layer ties a bitmap to a place in a document. The tests build layers from small
// generated bitmaps, fake documents and fake views, then read back placement, name, compression,
// icons, hits and drawing. The fixture's env plays the application: it names the active view and
// counts icon renderings, so a test can tell a cached icon from a new one. Later tests replace a
// layer's bitmap, undo that through an entry, and copy layers alone and inside a group.
class LayerTest : public LayerTestBase {};

}  // namespace

// The scale is 72 / dpi points per pixel: at 144 dpi it is 0.5, so 300 x 200 pixels cover 150 x
// 100 points, and at 36 dpi it is 2, so 10 x 40 pixels cover 20 x 80. The untransformed box stays
// in pixels.
TEST_F(LayerTest, PlacementFollowsTheBitmapsResolution) {
  struct Case {
    int w, h;
    double dpi;
    double scale;
  } cases[] = {
      {300, 200, 144, 0.5},
      {300, 200, 72, 1.0},
      {10, 40, 36, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.dpi);
    auto layer = Layer::initWithBitmap(patternBitmap(c.w, c.h, c.dpi), nullptr, QPointF(50, 60));
    ASSERT_TRUE(layer);
    const std::vector<double> m = matrixOf(layer->transform());
    EXPECT_DOUBLE_EQ(m[0], c.scale);
    EXPECT_DOUBLE_EQ(m[4], c.scale);
    EXPECT_DOUBLE_EQ(m[1], 0);
    EXPECT_DOUBLE_EQ(m[3], 0);
    EXPECT_DOUBLE_EQ(layer->dpi(), c.dpi);
    EXPECT_EQ(layer->centerPoint(), QPointF(50, 60));
    EXPECT_EQ(layer->untransformedBoundingBox(), QRectF(0, 0, c.w, c.h));
    EXPECT_EQ(layer->boundingBox().size(), QSizeF(c.w * c.scale, c.h * c.scale));
  }
}

// The centre comes from the active view's visible rectangle if that view shows the layer's
// document: (100, 100) plus half of 40 x 20 gives (120, 110). Otherwise it is the middle of the
// document's 400 x 300, (200, 150). Without a document the view is ignored and the centre is the
// origin.
TEST_F(LayerTest, NoPositionGivenTakesTheViewOrTheDocument) {
  FakeDocument doc{"/x/y.tiff", 0, QRectF(0, 0, 400, 300), 1};
  FakeDocument other{"/x/z.tiff", 0, QRectF(0, 0, 10, 10), 2};
  FakeView viewOfDoc(doc.document());
  viewOfDoc.visible = QRectF(100, 100, 40, 20);
  FakeView viewOfOther(other.document());
  viewOfOther.visible = QRectF(1000, 1000, 10, 10);
  struct Case {
    const char* what;
    DocumentQuery* active;
    Document* document;
    QPointF center;
  } cases[] = {
      {"view of the document", &viewOfDoc, doc.document(), QPointF(120, 110)},
      {"view of another document", &viewOfOther, doc.document(), QPointF(200, 150)},
      {"no view", nullptr, doc.document(), QPointF(200, 150)},
      {"no document", &viewOfDoc, nullptr, QPointF(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env.active = c.active;
    auto layer = Layer::initWithBitmap(patternBitmap(20, 10), c.document);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->centerPoint(), c.center);
    EXPECT_EQ(layer->document(), c.document);
  }
}

// A name is the last part of the document's path, then the layer count plus one: with one layer in
// photo.tiff the next is "photo.tiff - 2". A trailing slash is passed over, so "/a/b/" gives "b".
// A document without a path and a missing document both give the localized word, numbered 1.
TEST_F(LayerTest, NamesComeFromTheDocumentAndItsLayerCount) {
  const std::string untitled = Bundle::mainBundle().localizedStringForKey("Untitled", "", "Main");
  ASSERT_NE(untitled, "");
  FakeDocument named{"/a/b/photo.tiff", 1, QRectF(), 0};
  FakeDocument folder{"/a/b/", 4, QRectF(), 0};
  FakeDocument unnamed{"", 0, QRectF(), 0};
  struct Case {
    Document* document;
    std::string name;
  } cases[] = {
      {named.document(), "photo.tiff - 2"},
      {folder.document(), "b - 5"},
      {unnamed.document(), untitled + " - 1"},
      {nullptr, untitled + " - 1"},
  };
  for (const Case& c : cases) {
    auto layer = Layer::initWithBitmap(patternBitmap(2, 2), c.document);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->name(), c.name);
  }
}

TEST_F(LayerTest, StringTableAnswersKnownKeysAndUnknownKeysThemselves) {
  LayerEnvironment::install(nullptr);  // the built-in application
  auto table = Bundle::mainBundle().stringTable("Main");
  ASSERT_TRUE(table) << "Main.strings is laid out beside the build";
  EXPECT_EQ(LayerEnvironment::current().localizedString("Untitled"), table->at("Untitled"));
  EXPECT_EQ(LayerEnvironment::current().localizedString("NoSuchKey"), "NoSuchKey");
  EXPECT_EQ(LayerEnvironment::current().activeContext(), nullptr);
}

// Creation gives null when there is neither a bitmap with pixels nor an image, so callers must
// test the result. An image alone is enough: the bitmap is made from it at the same pixel size,
// and the image is kept as the original representation.
TEST_F(LayerTest, CreationNeedsPixels) {
  EXPECT_FALSE(Layer::initWithBitmap(nullptr, nullptr, QPointF(0, 0), QImage()));
  EXPECT_FALSE(Layer::initWithBitmap(std::make_shared<OBitmap>(), nullptr));  // no pixels

  QImage image(4, 3, QImage::Format_ARGB32);
  image.fill(QColor(255, 0, 0));
  auto fromImage = Layer::initWithBitmap(nullptr, nullptr, QPointF(0, 0), image);
  ASSERT_TRUE(fromImage);
  ASSERT_TRUE(fromImage->bitmap());
  EXPECT_EQ(fromImage->bitmap()->pixelsWide(), 4);
  EXPECT_EQ(fromImage->bitmap()->pixelsHigh(), 3);
  RGBAPixel p;
  fromImage->bitmap()->getRGBAPixel(&p, 1, 1, 1);
  EXPECT_EQ(std::vector<int>({p.r, p.g, p.b, p.a}), std::vector<int>({255, 0, 0, 255}));
  EXPECT_EQ(fromImage->originalRepresentation(), image);
  EXPECT_TRUE(Layer::initWithBitmap(patternBitmap(2, 2), nullptr)->originalRepresentation().isNull());
}

// The layer takes over compression and quality from a bitmap both at creation and in
// assignNewBitmap, where they replace the values it had. Without a bitmap it has defaults of its
// own.
TEST_F(LayerTest, CompressionComesFromTheBitmap) {
  Layer fresh;
  EXPECT_EQ(fresh.compression(), 5);
  EXPECT_FLOAT_EQ(fresh.qFactor(), 10.0f);
  EXPECT_EQ(fresh.bitmap(), nullptr);

  auto bitmap = patternBitmap(4, 4);
  bitmap->setCompression(NSTIFFCompressionPackBits, 3.0f);
  auto layer = Layer::initWithBitmap(bitmap, nullptr);
  EXPECT_EQ(layer->compression(), NSTIFFCompressionPackBits);
  EXPECT_FLOAT_EQ(layer->qFactor(), 3.0f);

  auto jpeg = patternBitmap(4, 4);
  jpeg->setCompression(NSTIFFCompressionJPEG, 40.0f);
  layer->assignNewBitmap(jpeg);
  EXPECT_EQ(layer->bitmap(), jpeg);
  EXPECT_EQ(layer->compression(), NSTIFFCompressionJPEG);
  EXPECT_FLOAT_EQ(layer->qFactor(), 40.0f);
  layer->assignNewBitmap(nullptr);  // a layer always keeps pixels
  EXPECT_EQ(layer->bitmap(), jpeg);
}

TEST_F(LayerTest, NewBitmapRecalculatesTheParentAndDropsTheIcons) {
  auto layer = layerAt("l", patternBitmap(10, 10), 5, 5);
  LayerGroup group;
  group.addLayer(layer);
  group.recalc();
  EXPECT_EQ(group.anchor(), QPointF(5, 5));
  // Fills the cache for 8 x 8. If the icon survived the new bitmap, the second request for that
  // size would not raise the render count.
  layer->iconWithSize(QSizeF(8, 8));
  const int rendered = env.renders;

  layer->setLowerLeftPoint(QPointF(30, 40));
  layer->assignNewBitmap(patternBitmap(3, 3));
  EXPECT_EQ(group.anchor(), QPointF(30, 40));
  layer->iconWithSize(QSizeF(8, 8));
  EXPECT_EQ(env.renders, rendered + 1);
}

// The free space is halved in points: (300 - 100) / 2 = 100 and (200 - 50) / 2 = 75. Working with
// the 200 x 100 pixels would give (50, 50).
TEST_F(LayerTest, CenterForDocSizeCentresTheSizeInPoints) {
  auto layer = Layer::initWithBitmap(patternBitmap(200, 100, 144), nullptr, QPointF(0, 0));  // 100 x 50 points
  layer->centerForDocSize(QSizeF(300, 200));
  EXPECT_EQ(layer->anchor(), QPointF(100, 75));
  EXPECT_EQ(layer->boundingBox(), QRectF(100, 75, 100, 50));
}

TEST_F(LayerTest, GeometryAndDescription) {
  auto layer = Layer::initWithBitmap(patternBitmap(30, 20), nullptr, QPointF(0, 0));
  EXPECT_EQ(layer->memorySize(), 32 * 30 * 20 / 8);
  EXPECT_TRUE(layer->isTransparent());
  EXPECT_EQ(layer->description(), "30 * 20, 8 bps");

  auto grey = OBitmap::initWithBitmapDataPlanes(nullptr, 9, 5, 1, 1, false, false, NSDeviceWhiteColorSpace);
  auto bilevel = Layer::initWithBitmap(grey, nullptr);
  // 45 bits give 5 bytes by integer division. Rows padded to whole bytes would take 2 * 5 = 10, so
  // the figure is not a buffer size.
  EXPECT_EQ(bilevel->memorySize(), 9 * 5 / 8);
  EXPECT_FALSE(bilevel->isTransparent());
  EXPECT_EQ(bilevel->description(), "9 * 5, 1 bps");

  // setDpi changes the bitmap's size in points, 30 * 72 / 144 = 15 by 10, but not the layer's
  // transform. The layer's dpi follows the transform, so the two resolutions can differ.
  layer->setDpi(144);
  EXPECT_EQ(layer->bitmap()->size(), QSizeF(15, 10));
  EXPECT_DOUBLE_EQ(layer->dpi(), 72.0);  // the placement stays

  // A transform that flattens the layer has no resolution of its own.
  double flat[6] = {1, 0, 0, 0, 0, 0};
  HVAffineTransform degenerate;
  degenerate.setMatrix(flat);
  // The matrix's second row is zero, so y is lost. The answer must still be 72, and it can't come
  // from the bitmap, which is at 144 by now.
  layer->setTransform(degenerate);
  EXPECT_DOUBLE_EQ(layer->dpi(), 72.0);
}

TEST_F(LayerTest, InfoRecordDescribesLayerAndBitmap) {
  auto bitmap = OBitmap::initWithBitmapDataPlanes(nullptr, 12, 7, 8, 5, true, true, NSDeviceCMYKColorSpace);
  bitmap->setDpi(144);
  bitmap->setCompression(NSTIFFCompressionLZW, 2.5f);
  auto layer = Layer::initWithBitmap(bitmap, nullptr, QPointF(10, 10));
  // 258 steps overflow the one byte that the record keeps: 258 - 256 = 2.
  for (int i = 0; i < 258; ++i) layer->incFade();
  layer->setAlphaMask(true);
  const LayerInfo info = layer->layerInfo();
  EXPECT_EQ(info.fade, 2);  // the low byte
  EXPECT_EQ(info.alphaMask, 1);
  EXPECT_EQ(info.hasAlpha, 1);
  EXPECT_EQ(info.isPlanar, 1);
  EXPECT_EQ(info.boundingBox, layer->boundingBox());
  EXPECT_EQ(info.colorSpaceName, NSDeviceCMYKColorSpace);
  EXPECT_EQ(info.compression, NSTIFFCompressionLZW);
  EXPECT_DOUBLE_EQ(info.dpi, 144);
  EXPECT_FLOAT_EQ(info.compressionFactor, 2.5f);
  // The five samples are four inks and alpha. As the bitmap is planar, a row holds one sample for
  // each of 12 pixels, 12 bytes, and a plane 12 * 7 = 84. Interleaved samples would make a row of
  // 60.
  EXPECT_EQ(std::vector<unsigned>({info.bitsPerSample, info.samplesPerPixel, info.bytesPerRow, info.bytesPerPlane,
                                   info.pixelsWide, info.pixelsHigh}),
            std::vector<unsigned>({8, 5, 12, 12 * 7, 12, 7}));
}

// A pixel counts as hit from an alpha of 39 on: pixel 2 with 38 lets the point through and pixel 3
// catches it. The same limit has to hold for RGBA and CMYKA bitmaps.
TEST_F(LayerTest, HitTestReadsThePixelsAlpha) {
  // Alpha grows with x: 36, 37, 38, 39, 40 in both bitmaps' single row.
  auto rgba = rgbaBitmap(5, 2, 72, [](int x, int y) {
    return RGBAPixel{10, 20, 30, static_cast<uint8_t>(y == 0 ? 36 + x : 255)};
  });
  auto cmyka = OBitmap::initWithBitmapDataPlanes(nullptr, 5, 2, 8, 5, true, false, NSDeviceCMYKColorSpace);
  for (int x = 0; x < 5; ++x) {
    CMYKAPixel p{10, 20, 30, 40, static_cast<uint8_t>(36 + x)};
    cmyka->putCMYKAPixel(&p, x, 0, 1);
    p.a = 255;
    cmyka->putCMYKAPixel(&p, x, 1, 1);
  }
  // A pixel owns its lower and left edges but not the opposite ones, so x = 3.0 falls in pixel 3
  // and x = 5.0 is outside a width of 5. A y of -0.01 must not be truncated to row 0. 1e30 and NaN
  // have to be turned away before a conversion to int, which C++ leaves undefined for them.
  struct Case {
    QPointF local;  // in pixels of the layer
    bool hit;
  } cases[] = {
      {{2.5, 0.5}, false},  // alpha 38
      {{3.5, 0.5}, true},   // alpha 39
      {{3.0, 0.0}, true},   // the pixel's own corner
      {{0.2, 1.7}, true},   // opaque upper row
      {{5.0, 0.5}, false},  {{-0.1, 0.5}, false}, {{2.5, 2.0}, false}, {{2.5, -0.01}, false},
      {{1e30, 0.5}, false}, {{std::nan(""), 0.5}, false},
  };
  for (const auto& bitmap : {rgba, cmyka}) {
    auto layer = Layer::initWithBitmap(bitmap, nullptr, QPointF(0, 0));
    // Placed off the origin and at two points a pixel, so the test goes through the inverse.
    HVAffineTransform t = HVAffineTransform::translationTransform(100, 50);
    t.appendScaleBy(2);
    layer->setTransform(t);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << bitmap->colorSpaceName() << " " << c.local.x() << "," << c.local.y());
      const QPointF document = t.transformPoint(c.local);
      EXPECT_EQ(layer->isPointOnObject(document, 1.0), c.hit);
      EXPECT_EQ(layer->isPointOnObject(document, 0.01), c.hit);  // the zoom plays no part
    }
  }
}

// The counter stops at zero. If the first decFade went to -1, two steps up and one down would end
// at 0 and doesFade would be false; from 0 they end at 1.
TEST_F(LayerTest, FadeCounterNeverGoesBelowZero) {
  Layer layer;
  layer.decFade();
  EXPECT_EQ(layer.fade(), 0);
  EXPECT_FALSE(layer.doesFade());
  layer.incFade();
  layer.incFade();
  layer.decFade();
  EXPECT_TRUE(layer.doesFade());
  layer.resetFade();
  EXPECT_FALSE(layer.doesFade());
  EXPECT_FALSE(layer.isAlphaMask());
  layer.setAlphaMask(true);
  EXPECT_TRUE(layer.isAlphaMask());
}

// The layer reaches the view when the view lists it as active and the layer's own flag is set;
// either one missing is enough to stop it. A null view must be accepted too.
TEST_F(LayerTest, DrawingHandsActiveLayersToTheirView) {
  FakeDocument doc;
  auto layer = layerAt("l", patternBitmap(4, 4), 0, 0, doc.document());
  FakeView view(doc.document());
  QImage canvas(4, 4, QImage::Format_ARGB32);
  QPainter painter(&canvas);
  const QRectF visible(0, 0, 4, 4);

  layer->drawAtZoom(painter, 1, visible, &view);  // not among the view's active layers
  layer->drawAtZoom(painter, 1, visible, nullptr);
  EXPECT_TRUE(view.displayed.empty());
  view.shown = {layer};
  layer->drawAtZoom(painter, 1, visible, &view);
  EXPECT_EQ(view.displayed, std::vector<Layer*>{layer.get()});
  layer->setIsActive(false);
  layer->drawAtZoom(painter, 1, visible, &view);
  EXPECT_EQ(view.displayed.size(), 1u);
}

// The render count shows which requests the cache answered. Two sizes cost one rendering each, 2
// in all. While the cache is avoided both requests render, 4. The first request afterwards renders
// and is kept, so the next one is free, 5. recache empties the cache again, 6.
TEST_F(LayerTest, IconsAreCachedBySizeUnlessAJobRuns) {
  auto layer = layerAt("l", patternBitmap(16, 8), 0, 0);
  const QImage first = layer->iconWithSize(QSizeF(32, 32));
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.size(), QSize(32, 32));
  EXPECT_EQ(env.lastStyle, 0);
  layer->iconWithSize(QSizeF(32, 32));
  EXPECT_EQ(env.renders, 1);
  layer->iconWithSize(QSizeF(16, 16));
  EXPECT_EQ(env.renders, 2);

  layer->beginAvoidCache();
  layer->iconWithSize(QSizeF(32, 32));
  layer->iconWithSize(QSizeF(32, 32));
  EXPECT_EQ(env.renders, 4);
  layer->endAvoidCache();
  layer->iconWithSize(QSizeF(32, 32));  // nothing was cached meanwhile, and the old icons are gone
  layer->iconWithSize(QSizeF(32, 32));
  EXPECT_EQ(env.renders, 5);

  layer->recache();
  layer->iconWithSize(QSizeF(32, 32));
  EXPECT_EQ(env.renders, 6);
}

// Fitting 20 x 10 into 40 x 40 takes the smaller of the scales 2 and 4. The picture becomes 40
// wide and 20 high, and half of the icon's rows stay transparent.
TEST_F(LayerTest, IconShowsThePixelsFittedIntoTheSize) {
  // Left half red, right half blue, twice as wide as high.
  auto bitmap = rgbaBitmap(20, 10, 72, [](int x, int) {
    return x < 10 ? RGBAPixel{255, 0, 0, 255} : RGBAPixel{0, 0, 255, 255};
  });
  auto layer = layerAt("l", bitmap, 0, 0);
  const QImage icon = layer->iconWithSize(QSizeF(40, 40));
  ASSERT_EQ(icon.size(), QSize(40, 40));
  EXPECT_EQ(QColor(icon.pixel(5, 20)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(icon.pixel(35, 20)), QColor(0, 0, 255));
  EXPECT_EQ(qAlpha(icon.pixel(20, 5)), 0);  // above the layer: proportions kept
}

// The entry remembers the bitmap and transform it finds when made, so it must be made before the
// layer is changed. Undo and redo are exchanges: the layer gets what the entry holds, and the
// entry keeps what the layer had.
TEST_F(LayerTest, WholeBitmapUndoExchangesBitmapAndPlacement) {
  auto layer = Layer::initWithBitmap(patternBitmap(8, 8), nullptr, QPointF(10, 10));
  const auto before = layer->bitmap();
  const auto beforeMatrix = matrixOf(layer->transform());
  auto entry = std::make_shared<FullBitmapUndoEntry>(layer);
  auto cropped = patternBitmap(4, 4);
  layer->assignNewBitmap(cropped);
  layer->setTransform(HVAffineTransform::translationTransform(3, 4));
  entry->performUndo();
  EXPECT_EQ(layer->bitmap(), before);
  EXPECT_EQ(matrixOf(layer->transform()), beforeMatrix);
  entry->performRedo();
  EXPECT_EQ(layer->bitmap(), cropped);
  EXPECT_EQ(matrixOf(layer->transform()), matrixOf(HVAffineTransform::translationTransform(3, 4)));

  // The entry archives its layer and reads it back as a bitmap holder.
  auto read = Unarchiver::unarchiveObjectWithData<FullBitmapUndoEntry>(Archiver::archivedDataWithRootObject(entry));
  ASSERT_TRUE(read);
  auto holder = std::dynamic_pointer_cast<Layer>(read->layer());
  ASSERT_TRUE(holder);
  // After the redo the layer has the cropped bitmap and the entry the earlier one, and both must
  // come back from the archive on their own sides.
  EXPECT_EQ(pixelsOf(*holder->bitmap()), pixelsOf(*cropped));
  EXPECT_EQ(pixelsOf(*read->bitmap()), pixelsOf(*before));
}

// The copy has a bitmap of its own and no supergroup, although the original sits in one. The
// original is turned first, so the matrices compared are more than plain scales.
TEST_F(LayerTest, CopyKeepsEverythingOverItsOwnPixels) {
  FakeDocument doc;
  auto layer = layerAt("original", patternBitmap(6, 5, 144), 7, 9, doc.document());
  layer->setCompression(NSTIFFCompressionPackBits);
  layer->setQFactor(4.0f);
  layer->setAngle(30);
  LayerGroup parent;
  parent.addLayer(layer);

  auto copy = std::dynamic_pointer_cast<Layer>(layer->copy());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->supergroup(), nullptr);
  EXPECT_EQ(copy->name(), "original");
  EXPECT_EQ(matrixOf(copy->transform()), matrixOf(layer->transform()));
  EXPECT_EQ(copy->compression(), NSTIFFCompressionPackBits);
  EXPECT_FLOAT_EQ(copy->qFactor(), 4.0f);
  EXPECT_EQ(copy->document(), doc.document());
  ASSERT_TRUE(copy->bitmap());
  EXPECT_NE(copy->bitmap(), layer->bitmap());
  EXPECT_EQ(pixelsOf(*copy->bitmap()), pixelsOf(*layer->bitmap()));
  // This size is in points, 3 x 2.5 for 6 x 5 pixels at 144 dpi, so equal sizes mean that the
  // resolution was copied too.
  EXPECT_EQ(copy->bitmap()->size(), layer->bitmap()->size());

  RGBAPixel black{0, 0, 0, 255};
  // Changes one pixel of the original; if the two layers shared pixel memory, the comparison below
  // would still find them equal.
  layer->bitmap()->putRGBAPixel(&black, 0, 0, 1);
  EXPECT_NE(pixelsOf(*copy->bitmap()), pixelsOf(*layer->bitmap()));

  // Copies of a layer group copy its layers as layers.
  auto groupCopy = std::dynamic_pointer_cast<GroupRoot>(parent.copy());
  ASSERT_TRUE(groupCopy);
  ASSERT_EQ(groupCopy->count(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<Layer>(groupCopy->layers()[0]));
}
