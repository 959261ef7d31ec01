// Bitmap selections: made from maps and layer alpha, placed, copied and archived.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "document/masks/BitmapMask.h"
#include "document/masks/MutableIntensityMap.h"
#include "document/selections/BitmapMarquee.h"
#include "raster/OBitmap.h"

namespace {

// A map whose weights are weight(x, y), row 0 at the bottom.
std::shared_ptr<MutableIntensityMap> mapOf(int w, int h, const std::function<int(int, int)>& weight) {
  // compositeMax keeps the larger of old and new weight, so this relies on a new map being all 0.
  // Weights must lie in 0 .. 255, as the cast would wrap anything else.
  auto map = MutableIntensityMap::initWithSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto v = static_cast<unsigned char>(weight(x, y));
      map->compositeMax(&v, x, y, 1, 1);
    }
  return map;
}

// Flattens the map row by row from row 0, so the weight at (x, y) is element y * width + x.
std::vector<int> weights(const IntensityMap& map) {
  std::vector<int> out;
  std::vector<unsigned char> row(size_t(map.width()));
  for (int y = 0; y < map.height(); ++y) {
    map.getRow(row.data(), 0, y, map.width());
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

void expectSamePoint(QPointF a, QPointF b) {
  EXPECT_NEAR(a.x(), b.x(), 1e-4);
  EXPECT_NEAR(a.y(), b.y(), 1e-4);
}

// Each append puts its step before the earlier ones: a point is scaled first, then turned, then
// moved. With a turn and unequal scales, a trim offset added in the wrong space would give a
// visibly different point.
HVAffineTransform rotatedPlacement() {
  HVAffineTransform t = HVAffineTransform::translationTransform(30, -12);
  t.appendRotateBy(0.7);
  t.appendScaleBy(1.5, 0.5);
  return t;
}

}  // namespace

TEST(BitmapMarquee, TrimmedMapKeepsEveryPixelWhereItLay) {
  // Weights only in columns 2 .. 4 and rows 1 .. 2 of a 7 × 5 map.
  auto weight = [](int x, int y) { return (x >= 2 && x <= 4 && y >= 1 && y <= 2) ? 40 * x + y : 0; };
  // The plain placement shows the bare offset; the rotated one shows that the offset is applied in
  // map pixels, before the placement.
  for (const HVAffineTransform& t : {HVAffineTransform(), rotatedPlacement()}) {
    auto m = BitmapMarquee::initWithIntensityMap(mapOf(7, 5, weight), t);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->map()->width(), 3);
    ASSERT_EQ(m->map()->height(), 2);
    // The box is in the trimmed map's own pixels, so it starts at 0, 0 although the weights began
    // at column 2, row 1.
    EXPECT_EQ(m->untransformedBoundingBox(), QRectF(0, 0, 3, 2));
    // The first kept weight is 40 * 2 + 1 = 81 and the last 40 * 4 + 2 = 162, with the lower row
    // first.
    EXPECT_EQ(weights(*m->map()), (std::vector<int>{81, 121, 161, 82, 122, 162}));
    // Point p of the trimmed map was p + (2, 1) in the full one, and both must reach the same
    // document point.
    for (QPointF p : {QPointF(0, 0), QPointF(3, 2), QPointF(1.5, 0.25)})
      expectSamePoint(m->transform().transformPoint(p), t.transformPoint(p + QPointF(2, 1)));
    // The anchor is the image of the trimmed map's origin.
    expectSamePoint(m->anchor(), t.transformPoint(QPointF(2, 1)));
  }
  // A map without zero borders is used as it is.
  auto full = mapOf(3, 3, [](int, int) { return 9; });
  // The check is on the pointer: with nothing to trim, the selection holds the caller's map and
  // not a copy.
  auto m = BitmapMarquee::initWithIntensityMap(full, HVAffineTransform());
  EXPECT_EQ(m->map(), full);
  EXPECT_EQ(BitmapMarquee::initWithIntensityMap(nullptr, HVAffineTransform()), nullptr);
}

TEST(BitmapMarquee, MadeFromALayersAlpha) {
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, 6, 4, 8, 4, true, false, NSDeviceRGBColorSpace);
  ASSERT_TRUE(rep.has_value());
  OBitmap bitmap(std::move(*rep));
  // Zero alpha everywhere keeps a 1 × 1 map of 0.
  auto none = BitmapMarquee::initWithBitmap(bitmap, HVAffineTransform());
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->map()->width(), 1);
  EXPECT_EQ(none->map()->height(), 1);
  EXPECT_EQ(weights(*none->map()), std::vector<int>{0});
  // One opaque pixel at (4, 2).
  const RGBAPixel p{10, 20, 30, 255};
  // A single opaque pixel is trimmed to a 1 × 1 map whose origin is the pixel's own corner.
  bitmap.putRGBAPixel(&p, 4, 2, 1);
  auto one = BitmapMarquee::initWithBitmap(bitmap, HVAffineTransform::translationTransform(5, 5));
  EXPECT_EQ(weights(*one->map()), std::vector<int>{255});
  // (4, 2) moved by (5, 5) is (9, 7). Were the four rows turned over, row 2 would become row 1 and
  // the point (9, 6).
  expectSamePoint(one->transform().transformPoint(QPointF(0, 0)), QPointF(9, 7));
  // Without alpha everything is selected.
  auto opaqueRep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, 6, 4, 8, 3, false, false, NSDeviceRGBColorSpace);
  auto all = BitmapMarquee::initWithBitmap(OBitmap(std::move(*opaqueRep)), HVAffineTransform());
  // 24 weights are the full 6 × 4 pixels: without an alpha channel there is no zero border to
  // trim.
  EXPECT_EQ(weights(*all->map()), std::vector<int>(24, 255));
  EXPECT_EQ(BitmapMarquee::initWithBitmap(OBitmap(), HVAffineTransform()), nullptr);
}

TEST(BitmapMarquee, WhatItAnswersAsASelection) {
  // A bitmap selection cannot start from an anchor alone, and asking for one throws instead of
  // answering null.
  EXPECT_THROW(BitmapMarquee::initWithAnchor(QPointF(1, 2)), std::logic_error);
  // Weight 1 throughout leaves nothing to trim, so the limits below are those of the full 5 × 3
  // map.
  auto m = BitmapMarquee::initWithIntensityMap(mapOf(5, 3, [](int, int) { return 1; }), HVAffineTransform());
  EXPECT_FALSE(m->canHandleSmoothstep());
  EXPECT_FALSE(m->canHandleOutline());
  EXPECT_EQ(m->antColor(), QColor(Qt::yellow));
  EXPECT_EQ(m->minX(), 0);
  EXPECT_EQ(m->maxX(), 5);
  EXPECT_EQ(m->minY(), 0);
  EXPECT_EQ(m->maxY(), 3);
  // The map counts towards the memory held, beyond a bare path selection.
  PathMarquee bare;
  EXPECT_GE(m->memorySize(), bare.memorySize() + m->map()->memorySize() + 32);
}

TEST(BitmapMarquee, CopiesShareTheMap) {
  auto m = BitmapMarquee::initWithIntensityMap(mapOf(4, 4, [](int x, int y) { return x * 16 + y; }),
                                               rotatedPlacement());
  m->setMarqueeType(Marquee::kSubtract);
  m->setIntensity(0.5);
  // copy() has to keep the dynamic type; a plain path selection would make this cast null.
  auto copy = std::dynamic_pointer_cast<BitmapMarquee>(m->copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->map(), m->map());
  EXPECT_EQ(copy->marqueeType(), Marquee::kSubtract);
  EXPECT_EQ(copy->intensity(), 0.5);
  // The weights are noted before the original goes away, and the copy must then keep the shared
  // map alive by itself.
  const auto expected = weights(*m->map());
  m.reset();
  EXPECT_EQ(weights(*copy->map()), expected);
}

TEST(BitmapMarquee, ArchivesAndReadsBackUnchanged) {
  // The weights are spread over the byte range, so a dropped, swapped or shifted row shows up; (8,
  // 6) holds (296 + 66) % 256 = 106.
  auto m = BitmapMarquee::initWithIntensityMap(mapOf(9, 7, [](int x, int y) { return (x * 37 + y * 11) % 256; }),
                                               rotatedPlacement());
  m->setMarqueeType(Marquee::kIntersect);
  m->setIntensity(0.25);
  m->setName("wand");
  const auto data = Archiver::archivedDataWithRootObject(m);
  ASSERT_FALSE(data.empty());
  auto back = Unarchiver::unarchiveObjectWithData<BitmapMarquee>(data);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->name(), "wand");
  EXPECT_EQ(back->marqueeType(), Marquee::kIntersect);
  EXPECT_EQ(back->intensity(), 0.25);
  double a[6], b[6];
  m->transform().getMatrix(a);
  back->transform().getMatrix(b);
  // The six matrix values must come back exactly, with no tolerance, although the rotation makes
  // them awkward fractions.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], b[i]);
  EXPECT_EQ(back->map()->width(), m->map()->width());
  EXPECT_EQ(back->map()->height(), m->map()->height());
  EXPECT_EQ(weights(*back->map()), weights(*m->map()));
  EXPECT_EQ(back->untransformedBoundingBox(), m->untransformedBoundingBox());
  // It reads back as any selection too, and writes the same bytes again.
  auto asMarquee = Unarchiver::unarchiveObjectWithData<Marquee>(data);
  EXPECT_NE(std::dynamic_pointer_cast<BitmapMarquee>(asMarquee), nullptr);
  // Equal bytes on the second writing show that reading lost or altered nothing that gets
  // archived.
  EXPECT_EQ(Archiver::archivedDataWithRootObject(back), data);
}

TEST(BitmapMarquee, TruncatedArchivesAnswerNil) {
  auto m = BitmapMarquee::initWithIntensityMap(mapOf(6, 5, [](int x, int y) { return 1 + x + y; }),
                                               HVAffineTransform::translationTransform(3, 4));
  const auto data = Archiver::archivedDataWithRootObject(m);
  ASSERT_FALSE(data.empty());
  // Tries each proper prefix, from no bytes at all to one byte short of the whole; none may yield
  // a selection.
  for (size_t n = 0; n < data.size(); ++n) {
    const std::vector<uint8_t> cut(data.begin(), data.begin() + std::ptrdiff_t(n));
    EXPECT_EQ(Unarchiver::unarchiveObjectWithData<BitmapMarquee>(cut), nullptr) << n << " of " << data.size();
  }
}

TEST(BitmapMarquee, DamagedArchivesGiveNilOrASoundSelection) {
  auto m = BitmapMarquee::initWithIntensityMap(mapOf(5, 3, [](int x, int y) { return 1 + x * y; }),
                                               HVAffineTransform());
  const auto data = Archiver::archivedDataWithRootObject(m);
  // Each byte in turn becomes 0, 255, and itself with the lowest bit flipped. A replacement may
  // equal the old byte, in which case the archive is intact and simply reads back.
  for (size_t i = 0; i < data.size(); ++i)
    for (uint8_t v : {uint8_t(0), uint8_t(0xff), uint8_t(data[i] ^ 0x01)}) {
      auto damaged = data;
      damaged[i] = v;
      auto back = Unarchiver::unarchiveObjectWithData<BitmapMarquee>(damaged);
      // Null is an acceptable answer to damage. A selection that does come back must have a map of
      // at least 1 × 1 and a box that agrees with it.
      if (!back) continue;
      ASSERT_NE(back->map(), nullptr) << i;
      EXPECT_GE(back->map()->width(), 1);
      EXPECT_GE(back->map()->height(), 1);
      EXPECT_EQ(back->untransformedBoundingBox(), QRectF(0, 0, back->map()->width(), back->map()->height()));
    }
}

TEST(BitmapMarquee, OutlineFollowsTheWeightsAtOrAboveTwenty) {
  // A 20 × 15 block of 200 inside a border of 19 (kept by the trim, outside the ants).
  auto weight = [](int x, int y) {
    if (x >= 4 && x <= 23 && y >= 4 && y <= 18) return 200;
    if (x >= 1 && x <= 26 && y >= 1 && y <= 21) return 19;
    return 0;
  };
  // The scale acts before the shift, so column x of the untrimmed map lies at document x = 2 * x +
  // 10, and row y at 2 * y + 20.
  HVAffineTransform t = HVAffineTransform::translationTransform(10, 20);
  t.appendScaleBy(2);
  auto m = BitmapMarquee::initWithIntensityMap(mapOf(30, 25, weight), t);
  // The trim goes by weights above 0, not by the outline's limit of 20: columns 1 .. 26 and rows 1
  // .. 21 remain, 26 × 21.
  ASSERT_EQ(m->map()->width(), 26);
  ASSERT_EQ(m->map()->height(), 21);
  ASSERT_GT(m->userPath().pointCount(), 0);
  // The flattened outline hugs the block (3 .. 23 by 3 .. 18 in the trimmed
  // map) within the tracer's tolerance.
  const QRectF box = m->boundingBoxForTransform(m->transform());
  EXPECT_NEAR(box.left(), 3, 1.3);
  EXPECT_NEAR(box.right(), 23, 1.3);
  EXPECT_NEAR(box.top(), 3, 1.3);
  EXPECT_NEAR(box.bottom(), 18, 1.3);
  // Hit tests go through the outline in document points.
  EXPECT_TRUE(m->isPointInObject(m->transform().transformPoint(QPointF(13, 10)), 1));
  // Both missed points lie on the map, but over the border of 19: (1, 1) in the trimmed map is (2,
  // 2) in the full one.
  EXPECT_FALSE(m->isPointInObject(m->transform().transformPoint(QPointF(1, 1)), 1));
  EXPECT_FALSE(m->isPointInObject(m->transform().transformPoint(QPointF(25, 20)), 1));
  // The outline comes back with the archive.
  auto back = Unarchiver::unarchiveObjectWithData<BitmapMarquee>(Archiver::archivedDataWithRootObject(m));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->userPath().frame(), m->userPath().frame());
  EXPECT_EQ(back->userPath().pointCount(), m->userPath().pointCount());
  // Nothing at or above the limit: no outline at all.
  auto faint = BitmapMarquee::initWithIntensityMap(mapOf(3, 3, [](int, int) { return 19; }), HVAffineTransform());
  // The weight 19 still makes a valid selection with a 3 × 3 map; only its path is empty.
  EXPECT_EQ(faint->userPath().pointCount(), 0);
}

// Each weight inside the block is unique and names its pixel: 53 = 10 + 20 * 2 + 3 can only be
// column 5, row 5. A mask that is shifted, turned or mirrored wrongly therefore cannot pass by
// chance.
TEST(BitmapMarquee, MaskLandsOnTheLayersPixels) {
  // Weights in a 12 × 9 layer; the trim leaves columns 3 .. 8, rows 2 .. 6.
  auto weight = [](int x, int y) { return (x >= 3 && x <= 8 && y >= 2 && y <= 6) ? 10 + 20 * (x - 3) + (y - 2) : 0; };
  HVAffineTransform t = HVAffineTransform::translationTransform(10, 20);
  t.appendScaleBy(2);
  auto m = BitmapMarquee::initWithIntensityMap(mapOf(12, 9, weight), t);
  m->setMarqueeType(Marquee::kSubtract);
  // A layer placed like the selection's own, one shifted by whole pixels, and
  // ones turned by quarter turns (and mirrored) about a pixel corner.
  HVAffineTransform shifted = t;
  // Pixel (x, y) of this layer lies on pixel (x - 2, y + 1) of the first, so its pixel (5, 1) must
  // get the weight of (3, 2), which is 10.
  shifted.appendTranslateBy(-2, 1);
  std::vector<HVAffineTransform> placements = {t, shifted};
  const double pi = 4 * std::atan(1.0);
  for (int quarter = 1; quarter <= 3; ++quarter)
    for (bool mirrored : {false, true}) {
      // Read from the last step to the first: corner (6, 6) moves to the origin, the layer is
      // mirrored and turned there, and the corner lands on (6, 5) of the first layer. Pixels thus
      // fall exactly on pixels: a half turn takes centre (5.5, 5.5) to (6.5, 5.5), whose weight is
      // 10 + 60 + 3 = 73.
      HVAffineTransform turned = t;
      turned.appendTranslateBy(6, 5);
      turned.appendRotateBy(quarter * pi / 2);
      if (mirrored) turned.appendScaleBy(1, -1);
      turned.appendTranslateBy(-6, -6);
      placements.push_back(turned);
    }
  for (const HVAffineTransform& placement : placements) {
    SCOPED_TRACE(testing::Message() << "placement " << (&placement - placements.data()));
    LayerPlacement layer;
    // The layer has 12 rows where the first had 9, so some of its pixels fall outside the map and
    // must read 0.
    layer.pixelsWide = 12;
    layer.pixelsHigh = 12;
    layer.transform = placement;
    auto mask = m->maskForLayer(layer);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->marqueeType(), Marquee::kSubtract);
    mask->setUpMask();
    // Each layer pixel's centre, back in the first layer's pixels.
    HVAffineTransform back = t.inverseTransform();
    // The transform appended last acts first: a layer pixel goes through its placement to the
    // document, then through the inverse of t to the first layer.
    back.appendTransform(placement);
    std::vector<unsigned char> row(12);
    for (int y = 0; y < 12; ++y) {
      mask->getSpan(row.data(), 0, y, 12);
      for (int x = 0; x < 12; ++x) {
        const QPointF c = back.transformPoint(QPointF(x + 0.5, y + 0.5));
        // floor puts -0.5 into pixel -1, while a plain cast would fold it into pixel 0.
        const int sx = int(std::floor(c.x())), sy = int(std::floor(c.y()));
        const int expected = (sx >= 0 && sx < 12 && sy >= 0 && sy < 9) ? weight(sx, sy) : 0;
        EXPECT_EQ(row[size_t(x)], expected) << x << "," << y;
      }
    }
  }
  // The same placement: the mask's map is the selection's own, at the trimmed offset.
  LayerPlacement same;
  same.pixelsWide = 12;
  same.pixelsHigh = 9;
  same.transform = t;
  auto mask = std::dynamic_pointer_cast<BitmapMask>(m->maskForLayer(same));
  ASSERT_NE(mask, nullptr);
  // Pointer equality shows that with an equal placement the weights are used directly, without
  // resampling.
  EXPECT_EQ(mask->map(), m->map());
  m->setIntensity(0.5);
  // A mask made after the change carries the new intensity; the tolerance leaves it room to hold
  // the value more coarsely than a double.
  EXPECT_NEAR(m->maskForLayer(same)->intensity(), 0.5, 0.01);
}
