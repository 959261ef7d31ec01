#pragma once
// A standard allocator over an HVZone, for containers whose storage belongs
// to an object's zone: std::vector<int, HVZoneAllocator<int>>(HVZoneAllocator<int>(zone())).
//
// Keep such a container inside an object of the same zone (or the zone's
// owner): the zone lives as long as any of its blocks, not as long as the
// allocator.
#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>

#include "kit/HVZone.h"

template <class T>
class HVZoneAllocator {
 public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  // nullptr means the default zone.
  explicit HVZoneAllocator(HVZone* zone = nullptr) noexcept : zone_(zone ? zone : HVZone::defaultZone()) {}
  template <class U>
  HVZoneAllocator(const HVZoneAllocator<U>& other) noexcept : zone_(other.zone()) {}

  T* allocate(size_t n) {
    static_assert(alignof(T) <= HVZone::alignment, "over-aligned types cannot live in a zone");
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(zone_->allocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t) noexcept { HVZone::deallocate(p); }

  HVZone* zone() const noexcept { return zone_; }

  template <class U>
  bool operator==(const HVZoneAllocator<U>& other) const noexcept {
    return zone_ == other.zone();
  }

 private:
  HVZone* zone_;
};
