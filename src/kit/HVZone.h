#pragma once
// A memory zone: arenas of pages that a group of objects is allocated from,
// so that an owner (a document, a bitmap) can keep its allocations together
// and give them all back at once.
//
// Every block carries a 16-byte header naming its zone, so a block is freed
// with HVZone::deallocate whatever zone it came from. A zone that can free
// single objects keeps freed blocks on per-size free lists and hands them out
// again; one that cannot (a temporary zone) only bumps through its arenas and
// gives memory back when it is recycled.
//
// Recycling a zone while blocks of it are still alive keeps those blocks
// valid: they count as the default zone's from then on (zoneOf answers the
// default zone), and the arenas are released when the last of them is freed.
//
// Zones are thread-safe: workers create bitmaps and undo tiles in a
// document's zone while the main thread allocates in it too.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

class HVZone {
 public:
  // Every block is aligned to this many bytes.
  static constexpr size_t alignment = 16;

  HVZone(const HVZone&) = delete;
  HVZone& operator=(const HVZone&) = delete;

  // The process's default zone (plain heap memory, never recycled).
  static HVZone* defaultZone();
  static size_t pageSize();

  // A new zone whose first arena holds startSize bytes and that grows by
  // granularity bytes, both rounded up to whole pages (at least one).
  static HVZone* create(size_t startSize, size_t granularity, bool canFree);

  // A block of at least `size` bytes; throws std::bad_alloc. After the zone
  // has been recycled, blocks come from the default zone.
  void* allocate(size_t size);
  // count × size bytes, zero-filled; throws std::bad_alloc on overflow.
  void* allocateCleared(size_t count, size_t size);

  // Frees a block of any zone; nullptr is ignored.
  static void deallocate(void* block) noexcept;

  // The zone holding the address (any address inside a block), the default
  // zone for memory outside every zone or in a recycled one.
  static HVZone* zoneOf(const void* address) { return zoneOfAddress(reinterpret_cast<uintptr_t>(address)); }
  static HVZone* zoneOfAddress(uintptr_t address);

  // Gives the zone back: its arenas go as soon as no block of it is alive.
  // The default zone ignores this.
  void recycle();

  bool canFreeSingleObjects() const { return canFree_; }
  bool isDefaultZone() const { return isDefault_; }
  bool isRecycled() const { return recycled_.load(std::memory_order_acquire); }

  // Bytes held in arenas, and blocks allocated and not yet freed.
  size_t arenaBytes() const;
  size_t liveBlocks() const;

 private:
  struct Arena {
    char* begin;
    size_t size;
  };
  struct FreeNode {
    FreeNode* next;
  };
  static constexpr int kSmallClasses = 64;       // 16 … 1024 bytes in steps of 16
  static constexpr int kClasses = kSmallClasses + 5;  // then 2048 … 32768
  static constexpr size_t kLargeLimit = 32768;   // above: an arena of its own

  HVZone(size_t granularity, bool canFree, bool isDefault);
  ~HVZone();

  static int sizeClass(size_t size);
  static size_t classCapacity(int cls);
  void* allocateLocked(size_t size);
  Arena newArena(size_t size);
  void releaseArena(const Arena& arena);
  void freeLocked(void* header, size_t capacity);

  const size_t granularity_;
  const bool canFree_;
  const bool isDefault_;
  std::atomic<bool> recycled_{false};

  mutable std::mutex lock_;
  std::vector<Arena> arenas_;                   // small blocks, the last one current
  std::unordered_map<char*, size_t> large_;    // arena begin to size
  size_t used_ = 0;                             // bytes used of the current arena
  FreeNode* freeLists_[kClasses] = {};
  size_t live_ = 0;
  size_t arenaBytes_ = 0;
};
