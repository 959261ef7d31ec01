#pragma once
// Base of classes whose instances can be placed in a memory zone:
//   auto* layer = new (document->zone()) Layer(...);   // in the document's zone
//   delete layer;                                      // back to that zone
// A plain `new` places the object in the default zone. zone() answers the
// zone an object lives in, however it was allocated (also through
// HVZoneAllocator or allocWithDedicatedZone), so an object can place its own
// allocations beside itself.
#include <cstddef>
#include <cstdint>
#include <new>

#include "kit/HVZone.h"

class HVZoned {
 public:
  // By address: constructors ask before the object's members exist.
  HVZone* zone() const { return HVZone::zoneOfAddress(reinterpret_cast<uintptr_t>(this)); }

  static void* operator new(size_t size);
  static void* operator new(size_t size, HVZone* zone);  // nullptr: the default zone
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void* operator new(size_t, std::align_val_t) = delete;  // zones align to 16 bytes
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, HVZone*) noexcept;  // a constructor threw
  static void operator delete(void*, void*) noexcept {}

 protected:
  HVZoned() = default;
  ~HVZoned() = default;
};
