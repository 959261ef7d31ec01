/*
 * Checks which memory zone a bitmap is allocated in and when that zone is given back. OBitmap has
 * a class-wide zone, which is shared state: the tests set it, make bitmaps and clear it again
 * before asserting anything. HVBitmap objects get a zone each and ignore the class-wide one.
 * Bitmaps inside a shared zone are released before the zone is recycled, while a dedicated zone
 * goes with its bitmap, so afterwards only the saved addresses are used.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <typeinfo>

#include "kit/MemoryManagement.h"
#include "raster/OBitmap.h"

namespace {
// Encodes a bitmap of 3 by 2 pixels in memory, so the loaders need no image file.
std::vector<uint8_t> tinyTIFF() {
  auto b = OBitmap::initWithBitmapDataPlanes(nullptr, 3, 2, 8, 4, true, false, NSCalibratedRGBColorSpace);
  return b->TIFFRepresentationUsingCompression(1, 0);
}
}  // namespace

// The results are declared with their full types instead of auto, so a loader returning a pointer
// to the base class would not even compile.
TEST(OBitmapLoaders, MakeOBitmapsWithoutNamingTheClass) {
  // Sent to OBitmap, every loader answers OBitmap objects.
  std::shared_ptr<OBitmap> made = OBitmap::initWithBitmapDataPlanes(nullptr, 3, 2, 8, 4, true, false,
                                                                    NSCalibratedRGBColorSpace);
  ASSERT_TRUE(made);
  const std::vector<uint8_t> tiff = tinyTIFF();
  std::shared_ptr<OBitmap> fromData = OBitmap::imageRepWithData(tiff);
  ASSERT_TRUE(fromData);
  EXPECT_EQ(fromData->width(), 3);
  std::vector<std::shared_ptr<OBitmap>> all = OBitmap::imageRepsWithData(tiff);
  ASSERT_EQ(all.size(), 1u);
  QImage image(4, 5, QImage::Format_ARGB32);
  image.fill(Qt::red);
  std::shared_ptr<OBitmap> fromImage = OBitmap::bitmapFromImage(image);
  ASSERT_TRUE(fromImage);
  EXPECT_EQ(fromImage->height(), 5);
}

TEST(OBitmapZone, ClassWideZoneHoldsNewBitmapsUntilCleared) {
  HVZone* zone = HVZone::create(HVZone::pageSize() * 2, HVZone::pageSize() * 2, true);
  OBitmap::setAllocationZone(zone);
  auto inZone = OBitmap::imageRepWithData(tinyTIFF());
  auto copy = std::static_pointer_cast<OBitmap>(inZone->copy());
  // Cleared before the assertions: a failed ASSERT_TRUE returns early and would leave later tests
  // allocating in this zone.
  OBitmap::setAllocationZone(nullptr);
  auto outside = OBitmap::imageRepWithData(tinyTIFF());
  ASSERT_TRUE(inZone && copy && outside);
  EXPECT_EQ(HVZone::zoneOf(inZone.get()), zone);
  EXPECT_EQ(HVZone::zoneOf(copy.get()), zone);
  EXPECT_NE(HVZone::zoneOf(outside.get()), zone);
  // Both objects live in the zone's memory, so they have to go before it is recycled.
  inZone.reset();
  copy.reset();
  zone->recycle();
}

TEST(OBitmapZone, DedicatedZoneIsRecycledWithItsBitmap) {
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, 2, 2, 8, 3, false, false, NSCalibratedRGBColorSpace);
  ASSERT_TRUE(rep);
  auto bitmap = allocWithDedicatedZone<OBitmap>(std::move(*rep));
  HVZone* zone = HVZone::zoneOf(bitmap.get());
  ASSERT_NE(zone, nullptr);
  EXPECT_FALSE(zone->isDefaultZone());
  EXPECT_FALSE(zone->isRecycled());
  // Kept only as the key of the owner record; the object is gone when it is used and must not be
  // dereferenced.
  const void* owner = bitmap.get();
  bitmap.reset();
  // The destructor gave the zone back: its owner record is gone.
  EXPECT_FALSE(HVRecycleZoneCreatedForObject(zone, owner));
}

TEST(HVBitmapZone, EveryPlainBitmapLivesInAZoneOfItsOwn) {
  const std::vector<uint8_t> tiff = tinyTIFF();
  QImage image(4, 5, QImage::Format_ARGB32);
  image.fill(Qt::red);
  std::vector<std::shared_ptr<HVBitmap>> made = {
      HVBitmap::initWithBitmapDataPlanes(nullptr, 3, 2, 8, 4, true, false, NSCalibratedRGBColorSpace),
      HVBitmap::imageRepWithData(tiff),
      HVBitmap::bitmapFromImage(image),
  };
  made.push_back(made[0]->copy());
  made.push_back(made[1]->compactedBitmap());
  std::set<HVZone*> zones;
  for (const auto& bitmap : made) {
    ASSERT_TRUE(bitmap);
    // typeid of the dereferenced pointer gives the dynamic type, so a subclass would fail here
    // too.
    EXPECT_EQ(typeid(*bitmap), typeid(HVBitmap));
    HVZone* zone = HVZone::zoneOf(bitmap.get());
    ASSERT_NE(zone, nullptr);
    EXPECT_FALSE(zone->isDefaultZone());
    EXPECT_FALSE(zone->canFreeSingleObjects());  // a temporary zone
    zones.insert(zone);
  }
  // The set drops duplicates, so equal sizes mean that no two of the five bitmaps share a zone.
  EXPECT_EQ(zones.size(), made.size());
  // The class-wide zone of layer bitmaps is not theirs.
  HVZone* layerZone = HVZone::create(HVZone::pageSize() * 2, HVZone::pageSize() * 2, true);
  OBitmap::setAllocationZone(layerZone);
  auto plain = HVBitmap::imageRepWithData(tiff);
  OBitmap::setAllocationZone(nullptr);
  EXPECT_NE(HVZone::zoneOf(plain.get()), layerZone);
  layerZone->recycle();

  // Freed, a bitmap gives its zone back.
  HVZone* zone = HVZone::zoneOf(plain.get());
  // Taken before the reset, since the pointer is null afterwards.
  const void* owner = plain.get();
  plain.reset();
  EXPECT_FALSE(HVRecycleZoneCreatedForObject(zone, owner));
}
