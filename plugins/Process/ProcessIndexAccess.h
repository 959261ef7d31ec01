#pragma once
// Reading and changing the inputs of the steps in a "Mapping" dictionary:
// its "PrimaryInputs" and "SecondaryInputs" dictionaries map a step's tag
// text to the tag text of its input. An older form keeps a step's inputs
// in its own data under "MainSrcIndex" and "SecondarySrcIndex"; they count
// where the input dictionaries have no entry for the step.
//
// Inline, so the module's panel and the tests share them without linking.
#include "ProcessParameters.h"
#include "kit/Process.h"
#include "platform/NumberText.h"
#include "platform/PropertyList.h"

namespace process {

namespace detail {

inline const std::string& inputsKey(bool primary) { return primary ? primaryInputsKey : secondaryInputsKey; }

// The input dictionary of a kind as it will be stored back: a copy, empty
// when it is missing or of another kind.
inline PlistValue::Dictionary inputsForChange(const PlistValue& mapping, bool primary) {
  const PlistValue inputs = mapping.objectForKey(inputsKey(primary));
  return inputs.isDictionary() ? inputs.asDictionary() : PlistValue::Dictionary();
}

// A tag read from text; anything else names no cell.
inline int tagValue(const PlistValue& value) {
  return value.isString() ? NumberText::intValue(value.asString()) : kNoCell;
}

}  // namespace detail

// Stores s as the input of kind `primary` of the step at tag a. A mapping
// that is nil becomes a dictionary (as every nil value does).
inline void setSourceIndex(PlistValue& mapping, int s, int a, bool primary) {
  PlistValue::Dictionary inputs = detail::inputsForChange(mapping, primary);
  setObjectForIntKey(inputs, PlistValue(std::to_string(s)), a);
  mapping.setObjectForKey(detail::inputsKey(primary), PlistValue(std::move(inputs)));
}

// Removes the input of kind `primary` of the step at tag a.
inline void clearSourceIndex(PlistValue& mapping, int a, bool primary) {
  PlistValue::Dictionary inputs = detail::inputsForChange(mapping, primary);
  removeObjectForIntKey(inputs, a);
  mapping.setObjectForKey(detail::inputsKey(primary), PlistValue(std::move(inputs)));
}

// The tag of that input; kNoCell when neither form names one.
inline int sourceIndexForActionIndex(const PlistValue& mapping, int a, bool primary) {
  if (!mapping.isDictionary()) return kNoCell;
  const PlistValue inputs = mapping.objectForKey(detail::inputsKey(primary));
  if (inputs.isDictionary())
    if (const PlistValue* entry = objectForIntKey(inputs.asDictionary(), a)) return detail::tagValue(*entry);
  if (const PlistValue* step = objectForIntKey(mapping.asDictionary(), a); step && step->isDictionary()) {
    const PlistValue old = step->objectForKey(primary ? mainSourceKey : secondarySourceKey);
    if (!old.isNil()) return detail::tagValue(old);
  }
  return kNoCell;
}

}  // namespace process
