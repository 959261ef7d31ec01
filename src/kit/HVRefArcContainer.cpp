/*
 * Forwards the container's two reference functions to ObjectReferences, so the template in the
 * header needs no include of it.
 */
#include "kit/HVRefArcContainer.h"

#include "platform/ObjectReferences.h"

namespace hvrefs {

std::string referenceFor(const std::shared_ptr<void>& object, std::type_index type) {
  return ObjectReferences::referenceFor(object, type);
}

std::shared_ptr<void> objectForReference(const std::string& text, std::type_index type) {
  return ObjectReferences::objectFor(text, type);
}

}  // namespace hvrefs
