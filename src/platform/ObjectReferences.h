#pragma once
// Process-local references to live objects, for data that names objects of
// the running program (pasteboard types, dragged selections of layers).
// A reference is this process's random token and an id, never an address:
// an id is handed out once and never reused, objects are held weakly, and a
// reference another process wrote, a stale one or malformed text names nothing.
#include <memory>
#include <string>
#include <typeindex>

namespace ObjectReferences {

// The reference of `object` as an object of `type`, made on first use; "" for null.
std::string referenceFor(const std::shared_ptr<void>& object, std::type_index type);

// The live object of `type` that the reference names, or empty.
std::shared_ptr<void> objectFor(const std::string& reference, std::type_index type);

template <class T>
std::string referenceFor(const std::shared_ptr<T>& object) {
  return referenceFor(std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(object)),
                      typeid(T));
}
template <class T>
std::shared_ptr<T> objectFor(const std::string& reference) {
  return std::static_pointer_cast<T>(objectFor(reference, typeid(T)));
}

}  // namespace ObjectReferences
