#include "kit/MemoryManagement.h"

#include <mutex>
#include <unordered_map>

namespace {

// Zone to the object allocated first in it. Bitmaps are made on worker
// threads while the main thread makes and frees documents, hence the lock.
struct ZoneOwners {
  std::mutex lock;
  std::unordered_map<const HVZone*, const void*> owners;
};

ZoneOwners& zoneOwners() {
  static ZoneOwners* registry = new ZoneOwners;  // reached from destructors at exit
  return *registry;
}

}  // namespace

HVZone* HVCreateDedicatedZone(bool canFree) {
  const size_t size = HVDedicatedZonePages * HVZone::pageSize();
  return HVZone::create(size, size, canFree);
}

bool HVRecordZoneOwner(HVZone* zone, const void* object) {
  if (!zone || zone->isDefaultZone() || !object) return false;
  ZoneOwners& r = zoneOwners();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.owners.emplace(zone, object).second;
}

bool HVRecycleZoneCreatedForObject(HVZone* zone, const void* object) {
  if (!zone || !object) return false;
  {
    ZoneOwners& r = zoneOwners();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.owners.find(zone);
    if (it == r.owners.end() || it->second != object) return false;
    r.owners.erase(it);
  }
  zone->recycle();
  return true;
}
