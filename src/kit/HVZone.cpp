/*
 * Hands out memory blocks from zones. A BlockHeader before each block names its zone, so
 * deallocate needs nothing but the pointer. Small requests are carved from arenas by size class,
 * large ones get an arena of their own, and the default zone uses malloc. ArenaIndex maps
 * addresses back to zones. A recycled zone gives no new blocks of its own and is deleted once its
 * last live block is freed. A zone's lock_ guards its lists and counts; the index lock may be
 * taken while it is held.
 */
#include "kit/HVZone.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <shared_mutex>

namespace {

struct BlockHeader {
  HVZone* zone;
  size_t capacity;
};
static_assert(sizeof(BlockHeader) == HVZone::alignment);

BlockHeader* headerOf(void* block) {
  return reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - sizeof(BlockHeader));
}

// Every arena of every zone by its first address, so that any address can be
// traced back to its zone.
struct ArenaIndex {
  struct Range {
    uintptr_t end;
    HVZone* zone;
  };
  std::shared_mutex lock;
  std::map<uintptr_t, Range> ranges;
};

ArenaIndex& arenaIndex() {
  static ArenaIndex* index = new ArenaIndex;  // outlives every zone
  return *index;
}

// n + unit - 1 must not overflow, hence the tooLarge tests in the callers; 5000 with unit 4096
// gives 9095 / 4096 * 4096 = 8192.
size_t roundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// Sizes so large that rounding them up to pages would overflow.
bool tooLarge(size_t size) { return size > std::numeric_limits<size_t>::max() / 2; }

}  // namespace

HVZone::HVZone(size_t granularity, bool canFree, bool isDefault)
    : granularity_(granularity), canFree_(canFree), isDefault_(isDefault) {}

HVZone::~HVZone() {
  for (const Arena& a : arenas_) releaseArena(a);
  for (const auto& [begin, size] : large_) releaseArena(Arena{begin, size});
}

HVZone* HVZone::defaultZone() {
  static HVZone* zone = new HVZone(0, true, true);
  return zone;
}

size_t HVZone::pageSize() {
  static const size_t size = [] {
    long s = sysconf(_SC_PAGESIZE);
    return s > 0 ? size_t(s) : size_t(4096);
  }();
  return size;
}

HVZone* HVZone::create(size_t startSize, size_t granularity, bool canFree) {
  const size_t page = pageSize();
  if (tooLarge(startSize) || tooLarge(granularity)) throw std::bad_alloc();
  // Rounding keeps sizes at whole pages, as aligned_alloc needs in newArena, and max turns 0 into
  // one page.
  startSize = std::max(page, roundUp(startSize, page));
  granularity = std::max(page, roundUp(granularity, page));
  HVZone* zone = new HVZone(granularity, canFree, false);
  try {
    std::lock_guard<std::mutex> hold(zone->lock_);
    zone->arenas_.push_back(zone->newArena(startSize));
  } catch (...) {
    delete zone;
    throw;
  }
  return zone;
}

int HVZone::sizeClass(size_t size) {
  // 17 to 32 bytes give class 1, capacity 32 in classCapacity; 1500 bytes give class
  // kSmallClasses, capacity 2048. The two functions must agree, because freeLocked finds the class
  // again from the capacity.
  if (size <= 1024) return size == 0 ? 0 : int((size - 1) / 16);
  if (size > kLargeLimit) return -1;
  int cls = kSmallClasses;
  for (size_t cap = 2048; cap < size; cap <<= 1) ++cls;
  return cls;
}

size_t HVZone::classCapacity(int cls) {
  if (cls < kSmallClasses) return size_t(cls + 1) * 16;
  return size_t(2048) << (cls - kSmallClasses);
}

HVZone::Arena HVZone::newArena(size_t size) {
  char* begin = static_cast<char*>(std::aligned_alloc(pageSize(), size));
  if (!begin) throw std::bad_alloc();
  {
    ArenaIndex& index = arenaIndex();
    std::unique_lock<std::shared_mutex> hold(index.lock);
    index.ranges[uintptr_t(begin)] = ArenaIndex::Range{uintptr_t(begin) + size, this};
  }
  arenaBytes_ += size;
  return Arena{begin, size};
}

void HVZone::releaseArena(const Arena& arena) {
  {
    ArenaIndex& index = arenaIndex();
    std::unique_lock<std::shared_mutex> hold(index.lock);
    // Erased before the memory is freed; otherwise another thread could be given the same address,
    // index it, and lose its entry here.
    index.ranges.erase(uintptr_t(arena.begin));
  }
  arenaBytes_ -= arena.size;
  std::free(arena.begin);
}

void* HVZone::allocate(size_t size) {
  if (tooLarge(size)) throw std::bad_alloc();
  if (!isDefault_) {
    std::lock_guard<std::mutex> hold(lock_);
    // Once the zone is recycled, a request falls through to malloc and its header names the
    // default zone, so it does not count in live_.
    if (!recycled_.load(std::memory_order_relaxed)) return allocateLocked(size);
  }
  auto* h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!h) throw std::bad_alloc();
  h->zone = defaultZone();
  h->capacity = size;
  return h + 1;
}

void* HVZone::allocateCleared(size_t count, size_t size) {
  if (size != 0 && count > std::numeric_limits<size_t>::max() / size) throw std::bad_alloc();
  void* block = allocate(count * size);
  std::memset(block, 0, count * size);
  return block;
}

void* HVZone::allocateLocked(size_t size) {
  BlockHeader* h;
  const int cls = sizeClass(size);
  if (cls < 0) {
    const size_t total = roundUp(sizeof(BlockHeader) + size, pageSize());
    Arena a = newArena(total);
    large_[a.begin] = a.size;
    h = reinterpret_cast<BlockHeader*>(a.begin);
    h->capacity = total - sizeof(BlockHeader);
  } else if (canFree_ && freeLists_[cls]) {
    FreeNode* node = freeLists_[cls];
    freeLists_[cls] = node->next;
    // The list node lies in the block's own space, so the header before it still holds the
    // capacity.
    h = headerOf(node);
  } else {
    const size_t capacity = classCapacity(cls);
    const size_t need = sizeof(BlockHeader) + capacity;
    // Only the last arena is filled; if the block does not fit, the rest of that arena stays
    // unused and a new one is begun.
    if (arenas_.empty() || used_ + need > arenas_.back().size) {
      arenas_.push_back(newArena(std::max(granularity_, roundUp(need, granularity_))));
      used_ = 0;
    }
    h = reinterpret_cast<BlockHeader*>(arenas_.back().begin + used_);
    used_ += need;
    h->capacity = capacity;
  }
  h->zone = this;
  ++live_;
  return h + 1;
}

void HVZone::freeLocked(void* block, size_t capacity) {
  --live_;
  // A large block's capacity is its page-rounded size less the header, which stays above
  // kLargeLimit, so the capacity alone tells how the block was made.
  if (capacity > kLargeLimit) {
    if (!canFree_) return;  // kept until the zone is recycled
    char* begin = reinterpret_cast<char*>(headerOf(block));
    auto it = large_.find(begin);
    if (it == large_.end()) return;
    Arena a{it->first, it->second};
    large_.erase(it);
    releaseArena(a);
  } else if (canFree_) {
    auto* node = static_cast<FreeNode*>(block);
    const int cls = sizeClass(capacity);
    node->next = freeLists_[cls];
    freeLists_[cls] = node;
  }
}

void HVZone::deallocate(void* block) noexcept {
  if (!block) return;
  BlockHeader* h = headerOf(block);
  HVZone* zone = h->zone;
  if (zone->isDefault_) {
    std::free(h);
    return;
  }
  bool destroy;
  {
    std::lock_guard<std::mutex> hold(zone->lock_);
    zone->freeLocked(block, h->capacity);
    destroy = zone->recycled_.load(std::memory_order_relaxed) && zone->live_ == 0;
  }
  // The deletion waits until the guard has released lock_, because the mutex is part of the zone
  // being destroyed.
  if (destroy) delete zone;
}

HVZone* HVZone::zoneOfAddress(uintptr_t a) {
  ArenaIndex& index = arenaIndex();
  std::shared_lock<std::shared_mutex> hold(index.lock);
  // The range before the first one starting above a is the sole candidate to hold a; its end is
  // exclusive. The shared lock keeps releaseArena, and with it the zone's destructor, from
  // finishing meanwhile.
  auto it = index.ranges.upper_bound(a);
  if (it == index.ranges.begin()) return defaultZone();
  --it;
  if (a >= it->second.end || it->second.zone->isRecycled()) return defaultZone();
  return it->second.zone;
}

void HVZone::recycle() {
  if (isDefault_) return;
  bool destroy;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (recycled_.load(std::memory_order_relaxed)) return;
    recycled_.store(true, std::memory_order_release);
    // This test and the one in deallocate both run under lock_, and live_ no longer grows after
    // recycling, so only one of them finds the zone ready and deletes it.
    destroy = live_ == 0;
  }
  if (destroy) delete this;
}

size_t HVZone::arenaBytes() const {
  std::lock_guard<std::mutex> hold(lock_);
  return arenaBytes_;
}

size_t HVZone::liveBlocks() const {
  std::lock_guard<std::mutex> hold(lock_);
  return live_;
}
