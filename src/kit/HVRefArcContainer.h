#pragma once
// A list of object references whose archived form holds the references
// themselves: one string per object, so that a selection of layers or
// selections can travel on a pasteboard type private to the running program
// and be found again on a drop.
//
// The strings are process-local references (platform/ObjectReferences.h),
// never addresses: one that names no live object of the container's element
// type (an old archive, or one another process wrote) is skipped when decoding.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "kit/HVZoneAllocator.h"
#include "kit/HVZoned.h"
#include "kit/MemoryManagement.h"

namespace hvrefs {
// The reference of the object, made on first use.
std::string referenceFor(const std::shared_ptr<void>& object, std::type_index type);
// The live object of that type named by the text, or empty.
std::shared_ptr<void> objectForReference(const std::string& text, std::type_index type);
}  // namespace hvrefs

template <class T>
class HVRefArcContainer : public HVZoned {
 public:
  using Array = std::vector<std::shared_ptr<T>, HVZoneAllocator<std::shared_ptr<T>>>;

  // A new empty container.
  static std::shared_ptr<HVRefArcContainer> container() { return std::make_shared<HVRefArcContainer>(); }

  HVRefArcContainer() : objects_(HVZoneAllocator<std::shared_ptr<T>>(zone())) {}
  HVRefArcContainer(const HVRefArcContainer&) = delete;
  HVRefArcContainer& operator=(const HVRefArcContainer&) = delete;

  // Appends (a null reference is not added).
  void addObject(std::shared_ptr<T> object) {
    if (object) objects_.push_back(std::move(object));
  }
  template <class Range>
  void addObjectsFromArray(const Range& objects) {
    for (const auto& o : objects) addObject(o);
  }

  // The receiver's own array.
  const Array& allObjects() const { return objects_; }

  // The archived form (what encodeWithCoder writes): one array holding, for
  // each object in order, its reference.
  std::vector<std::string> referenceStrings() const {
    std::vector<std::string> refs;
    refs.reserve(objects_.size());
    for (const auto& o : objects_) refs.push_back(hvrefs::referenceFor(o, typeid(T)));
    return refs;
  }

  // What initWithCoder reads: appends the object each reference names;
  // references to objects that no longer exist are skipped.
  void addObjectsFromReferenceStrings(const std::vector<std::string>& refs) {
    for (const std::string& r : refs) {
      std::shared_ptr<void> o = hvrefs::objectForReference(r, typeid(T));
      if (o) objects_.push_back(std::static_pointer_cast<T>(o));
    }
  }

 private:
  Array objects_;
};
