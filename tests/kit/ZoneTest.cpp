/*
 * Tests memory zones, the allocator and object base class built on them, and the rule that a zone
 * goes with its owner. The zone tests create a dedicated zone, allocate from it, free through the
 * static deallocate, which takes no zone argument, and then recycle the zone. After recycling the
 * zone pointer is done with, while blocks still alive keep their memory until the last is freed.
 */
#include "kit/HVZone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "kit/HVZoneAllocator.h"
#include "kit/HVZoned.h"
#include "kit/MemoryManagement.h"

namespace {

const size_t kPage = HVZone::pageSize();

TEST(HVZone, FreeableZoneHandsFreedBlocksOutAgain) {
  HVZone* zone = HVCreateDedicatedZone(true);
  ASSERT_TRUE(zone->canFreeSingleObjects());
  void* a = zone->allocate(40);
  void* b = zone->allocate(40);
  EXPECT_NE(a, b);
  EXPECT_EQ(zone->liveBlocks(), 2u);
  HVZone::deallocate(a);
  EXPECT_EQ(zone->liveBlocks(), 1u);
  // Same size class: the freed block comes back; another class does not get it.
  void* big = zone->allocate(600);
  EXPECT_NE(big, a);
  void* again = zone->allocate(33);
  EXPECT_EQ(again, a);
  for (void* p : {b, big, again}) HVZone::deallocate(p);
  EXPECT_EQ(zone->liveBlocks(), 0u);
  zone->recycle();
}

TEST(HVZone, TemporaryZoneNeverReusesSingleBlocks) {
  HVZone* zone = HVCreateDedicatedZone(false);
  ASSERT_FALSE(zone->canFreeSingleObjects());
  void* a = zone->allocate(40);
  HVZone::deallocate(a);
  void* b = zone->allocate(40);
  EXPECT_NE(a, b);
  EXPECT_EQ(zone->liveBlocks(), 1u);
  HVZone::deallocate(b);
  zone->recycle();
}

TEST(HVZone, DedicatedZoneStartsWithTwoPagesAndGrowsByTwo) {
  HVZone* zone = HVCreateDedicatedZone(true);
  EXPECT_EQ(zone->arenaBytes(), 2 * kPage);
  // The loop ends with the block that forces the growth, so the arena goes from two pages to four
  // in one step. With pages of 4096 bytes at least 8192 / 128 = 64 blocks must have been made by
  // then.
  std::vector<void*> blocks;
  while (zone->arenaBytes() == 2 * kPage) blocks.push_back(zone->allocate(100));
  EXPECT_EQ(zone->arenaBytes(), 4 * kPage);
  // Two pages hold at least this many 112-byte blocks with their headers.
  EXPECT_GE(blocks.size(), 2 * kPage / 128);
  for (void* p : blocks) HVZone::deallocate(p);
  zone->recycle();
}

TEST(HVZone, LargeBlocksOfAFreeableZoneAreGivenBackAtOnce) {
  HVZone* zone = HVCreateDedicatedZone(true);
  const size_t before = zone->arenaBytes();
  void* big = zone->allocate(1 << 20);
  std::memset(big, 0xAB, 1 << 20);
  EXPECT_GE(zone->arenaBytes(), before + (1 << 20));
  EXPECT_EQ(HVZone::zoneOf(static_cast<char*>(big) + 12345), zone);
  HVZone::deallocate(big);
  EXPECT_EQ(zone->arenaBytes(), before);
  zone->recycle();
}

TEST(HVZone, ClearedBlocksAreZeroEvenWhenRecycled) {
  HVZone* zone = HVCreateDedicatedZone(true);
  void* a = zone->allocate(256);
  std::memset(a, 0xFF, 256);
  HVZone::deallocate(a);
  // 64 * 4 = 256 bytes, the size just freed, so the block filled with 0xFF comes back and must be
  // cleared again.
  auto* c = static_cast<unsigned char*>(zone->allocateCleared(64, 4));
  EXPECT_EQ(static_cast<void*>(c), a);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], 0) << i;
  HVZone::deallocate(c);
  // The product 2^80 does not fit in a 64-bit size_t and would wrap to 0, so the overflow must be
  // caught before allocating.
  EXPECT_THROW(zone->allocateCleared(size_t(1) << 40, size_t(1) << 40), std::bad_alloc);
  zone->recycle();
}

TEST(HVZone, ZoneOfFindsTheZoneOfAnyAddressInABlock) {
  HVZone* zone = HVCreateDedicatedZone(true);
  char* p = static_cast<char*>(zone->allocate(64));
  EXPECT_EQ(HVZone::zoneOf(p), zone);
  EXPECT_EQ(HVZone::zoneOf(p + 63), zone);
  // A stack address belongs to no zone and is answered with the default one.
  int local = 0;
  EXPECT_EQ(HVZone::zoneOf(&local), HVZone::defaultZone());
  void* heap = HVZone::defaultZone()->allocate(10);
  EXPECT_EQ(HVZone::zoneOf(heap), HVZone::defaultZone());
  HVZone::deallocate(heap);
  HVZone::deallocate(p);
  zone->recycle();
}

TEST(HVZone, BlocksAliveAtRecyclingStayUsableAndMoveToTheDefaultZone) {
  HVZone* zone = HVCreateDedicatedZone(true);
  auto* survivor = static_cast<int*>(zone->allocate(sizeof(int) * 100));
  for (int i = 0; i < 100; ++i) survivor[i] = i;
  // One block is still in use, so recycle has to leave its memory in place; the zone pointer is
  // not used after this.
  zone->recycle();
  EXPECT_EQ(HVZone::zoneOf(survivor), HVZone::defaultZone());
  for (int i = 0; i < 100; ++i) ASSERT_EQ(survivor[i], i);
  HVZone::deallocate(survivor);  // the last block: the arenas go now
}

TEST(HVZone, ThreadsAllocateAndFreeInOneZone) {
  HVZone* zone = HVCreateDedicatedZone(true);
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([zone, t, &bad] {
      std::vector<unsigned char*> mine;
      for (int i = 0; i < 2000; ++i) {
        auto* p = static_cast<unsigned char*>(zone->allocate(size_t(16 + (i % 50) * 8)));
        // The thread's number in the first byte marks the block; were one block handed to two
        // threads at once, one could find the other's mark.
        p[0] = static_cast<unsigned char>(t);
        mine.push_back(p);
        // Frees the oldest block at i = 0, 3, up to 1998, 667 in all, so allocation and freeing
        // mix across the threads; the other 1333 go in the last loop.
        if (i % 3 == 0) {
          if (mine.front()[0] != t) ++bad;
          HVZone::deallocate(mine.front());
          mine.erase(mine.begin());
        }
      }
      for (unsigned char* p : mine) {
        if (p[0] != t) ++bad;
        HVZone::deallocate(p);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(zone->liveBlocks(), 0u);
  zone->recycle();
}

TEST(HVZoneAllocator, ContainersKeepTheirStorageInTheZone) {
  HVZone* zone = HVCreateDedicatedZone(true);
  {
    // The inner scope destroys the vector before the count is checked and the zone recycled.
    std::vector<int, HVZoneAllocator<int>> v{HVZoneAllocator<int>(zone)};
    for (int i = 0; i < 1000; ++i) v.push_back(i);
    EXPECT_EQ(HVZone::zoneOf(v.data()), zone);
    EXPECT_EQ(HVZone::zoneOf(&v.back()), zone);
  }
  EXPECT_EQ(zone->liveBlocks(), 0u);
  zone->recycle();
}

// An object that gives its zone back when it goes, as documents and bitmaps do.
struct ZoneOwner : HVZoned {
  explicit ZoneOwner(bool* recycled, int value = 0) : recycled(recycled), value(value) {}
  // The result goes to a flag outside the object, because the object is gone when the test reads
  // it. The flag must therefore outlive the object.
  ~ZoneOwner() { *recycled = HVRecycleZoneCreatedForObject(zone(), this); }
  bool* recycled;
  int value;
};

struct Plain : HVZoned {
  int value = 7;
};

TEST(MemoryManagement, TheFirstObjectOfADedicatedZoneOwnsAndRecyclesIt) {
  // Both flags start at the opposite of the expected answer, so a destructor that did not run
  // would show.
  bool ownerRecycled = false;
  bool otherRecycled = true;
  auto owner = allocWithDedicatedZone<ZoneOwner>(&ownerRecycled, 5);
  HVZone* zone = owner->zone();
  ASSERT_NE(zone, HVZone::defaultZone());
  EXPECT_TRUE(zone->canFreeSingleObjects());
  EXPECT_EQ(owner->value, 5);

  // A second object in the same zone is not its owner: it leaves the zone alone.
  auto other = allocWithDedicatedZone<ZoneOwner>(zone, &otherRecycled);
  EXPECT_EQ(other->zone(), zone);
  other.reset();
  EXPECT_FALSE(otherRecycled);
  EXPECT_FALSE(zone->isRecycled());

  // Objects the owner made beside itself outlive it safely.
  auto child = HVMakeSharedInZone<Plain>(zone);
  auto* raw = new (zone) Plain;
  EXPECT_EQ(child->zone(), zone);
  EXPECT_EQ(raw->zone(), zone);
  // child and raw are still alive in the zone, so it is recycled here but their memory has to stay
  // until they are freed.
  owner.reset();
  EXPECT_TRUE(ownerRecycled);
  EXPECT_EQ(child->zone(), HVZone::defaultZone());
  EXPECT_EQ(child->value, 7);
  EXPECT_EQ(raw->value, 7);
  delete raw;
  child.reset();
}

TEST(MemoryManagement, NilZoneMakesANewOneAndTempZonesCannotFree) {
  bool recycled = false;
  auto a = allocWithDedicatedZone<ZoneOwner>(nullptr, &recycled);
  auto b = allocWithDedicatedZone<Plain>();
  EXPECT_NE(a->zone(), b->zone());
  EXPECT_NE(a->zone(), HVZone::defaultZone());
  auto t = allocTemp<Plain>();
  EXPECT_FALSE(t->zone()->canFreeSingleObjects());
  a.reset();
  EXPECT_TRUE(recycled);
}

TEST(MemoryManagement, RecyclingAsksForTheOwnerItself) {
  HVZone* zone = HVCreateDedicatedZone(true);
  int first = 0, second = 0;
  // The first object recorded stays the owner. It is known by its address and need not live in the
  // zone: here two ints on the stack stand for objects.
  EXPECT_TRUE(HVRecordZoneOwner(zone, &first));
  EXPECT_FALSE(HVRecordZoneOwner(zone, &second));  // already owned
  EXPECT_FALSE(HVRecycleZoneCreatedForObject(zone, &second));
  EXPECT_FALSE(zone->isRecycled());
  // The default zone is refused, even for an object that owns another zone.
  EXPECT_FALSE(HVRecycleZoneCreatedForObject(HVZone::defaultZone(), &first));
  EXPECT_TRUE(HVRecycleZoneCreatedForObject(zone, &first));  // zone gone now
}

struct Throws : HVZoned {
  Throws() { throw std::runtime_error("no"); }
};

TEST(MemoryManagement, AConstructorThatThrowsLeavesNoZoneBehind) {
  EXPECT_THROW(allocWithDedicatedZone<Throws>(), std::runtime_error);
  HVZone* zone = HVCreateDedicatedZone(true);
  // When a constructor throws, C++ calls the operator delete matching the placement new; without a
  // matching one the block would stay counted as alive.
  EXPECT_THROW(new (zone) Throws, std::runtime_error);
  EXPECT_EQ(zone->liveBlocks(), 0u);
  zone->recycle();
}

}  // namespace
