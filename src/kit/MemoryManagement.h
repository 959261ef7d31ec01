#pragma once
// Objects in memory zones of their own.
//
// allocWithDedicatedZone<T>(args...) makes a T in a new zone that can free
// single objects and records the T as the zone's owner; allocTemp<T>(...)
// does the same in a zone that cannot (its memory comes back only with the
// zone). allocWithDedicatedZone<T>(zone, args...) makes the T in the given
// zone (a new one for nullptr) and records it as the owner only when the zone
// has none yet. The object and its shared-pointer control block live in the
// zone; the owner's destructor gives the zone back:
//
//   class Document : public HVFileWrapper {
//     ~Document() override { ...; HVRecycleZoneCreatedForObject(zone(), this); }
//   };
//   auto doc = allocWithDedicatedZone<Document>();
//   auto layer = HVMakeSharedInZone<Layer>(doc->zone(), ...);  // beside it
//
// Blocks still alive when the zone is recycled stay valid (they count as the
// default zone's from then on).
#include <memory>
#include <type_traits>
#include <utility>

#include "kit/HVZone.h"
#include "kit/HVZoneAllocator.h"

// Both sizes of a dedicated zone, in pages.
constexpr size_t HVDedicatedZonePages = 2;

HVZone* HVCreateDedicatedZone(bool canFree);

// Records `object` as the zone's owner unless the zone has one; answers
// whether it did.
bool HVRecordZoneOwner(HVZone* zone, const void* object);

// When `object` is recorded as the zone's owner: drops the record, recycles
// the zone and answers YES; otherwise NO and the zone stays as it is. Pass
// the owner's own `this`.
bool HVRecycleZoneCreatedForObject(HVZone* zone, const void* object);

// A T made in the zone (nullptr: the default zone), control block included.
template <class T, class... Args>
std::shared_ptr<T> HVMakeSharedInZone(HVZone* zone, Args&&... args) {
  return std::allocate_shared<T>(HVZoneAllocator<T>(zone), std::forward<Args>(args)...);
}

template <class T, class... Args>
std::shared_ptr<T> allocWithDedicatedZone(HVZone* zone, Args&&... args) {
  const bool created = zone == nullptr;
  if (created) zone = HVCreateDedicatedZone(true);
  std::shared_ptr<T> object;
  try {
    object = HVMakeSharedInZone<T>(zone, std::forward<Args>(args)...);
  } catch (...) {
    if (created) zone->recycle();
    throw;
  }
  HVRecordZoneOwner(zone, static_cast<const void*>(object.get()));
  return object;
}

// The forms without a zone; a first argument that is a zone pointer (or
// nullptr) selects the form above.
template <class First, class...>
struct HVFirstArgument {
  using type = First;
};

template <class T, class... Args>
  requires(sizeof...(Args) == 0 || !std::is_convertible_v<typename HVFirstArgument<Args...>::type, HVZone*>)
std::shared_ptr<T> allocWithDedicatedZone(Args&&... args) {
  return allocWithDedicatedZone<T>(static_cast<HVZone*>(nullptr), std::forward<Args>(args)...);
}

template <class T, class... Args>
std::shared_ptr<T> allocTemp(Args&&... args) {
  HVZone* zone = HVCreateDedicatedZone(false);
  return allocWithDedicatedZone<T>(zone, std::forward<Args>(args)...);
}
