#pragma once
// ActionData(Process): what the compound action reads of its data and of
// its steps' data, and the translation of the graph into the run's list of
// steps. Inline, so the module's panel and the tests share them without
// linking.
#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "ProcessIndexAccess.h"
#include "ProcessParameters.h"
#include "engine/core/ActionData.h"

namespace process {

// The answer of finalActionDataIndex when the final step is not useful.
constexpr int kNotFound = INT_MAX;

namespace detail {

// kNoCell reads as missing.
inline std::optional<int> storedIndex(const EngineData& step, const std::string& key) {
  if (step.objectForKey(key).isNil()) return std::nullopt;
  const int index = step.intForKey(key);
  if (index == kNoCell) return std::nullopt;
  return index;
}

}  // namespace detail

// Of a step in the run's list: the position of its primary input, or
// kSourceTag (also when the key is missing or holds kNoCell).
inline int mainSourceIndex(const EngineData& step) {
  return detail::storedIndex(step, mainSourceKey).value_or(kSourceTag);
}

// The position of its secondary input; mainSourceIndex when the key is
// missing or holds kNoCell.
inline int secondarySourceIndex(const EngineData& step) {
  if (auto index = detail::storedIndex(step, secondarySourceKey)) return *index;
  return mainSourceIndex(step);
}

// Of the compound action: the position in "UsefulActions" of the text
// under "FinalAction" (texts compared as they are), kNotFound when it is
// not there.
inline int finalActionDataIndex(const EngineData& data) {
  const PlistValue useful = data.objectForKey(usefulActionsKey);
  const PlistValue final = data.objectForKey(finalActionKey);
  if (final.isNil() || !useful.isArray()) return kNotFound;
  const PlistValue::Array& tags = useful.asArray();
  const auto it = std::find(tags.begin(), tags.end(), final);
  return it == tags.end() ? kNotFound : static_cast<int>(it - tags.begin());
}

// Stores a cell tag as the final step.
inline void setFinalActionDataIndex(EngineData& data, int tag) { data.setInt(tag, finalActionKey); }

// The run's step list: a new data per tag of "UsefulActions", in order,
// each the step's data from "Mapping" (no entries when there is none) with
// "MainSrcIndex" and "SecondarySrcIndex" holding the position of its
// inputs in this list or kSourceTag. An input from a step that is not in
// the list is left out: the step then reads the source (primary) or its
// primary input (secondary).
inline std::vector<std::shared_ptr<ActionData>> actionDatas(const EngineData& data) {
  std::vector<std::shared_ptr<ActionData>> steps;
  const PlistValue useful = data.objectForKey(usefulActionsKey);
  if (!useful.isArray()) return steps;
  const PlistValue::Array& tags = useful.asArray();
  const PlistValue mapping = data.objectForKey(mappingKey);
  const PlistValue::Dictionary noSteps;
  const PlistValue::Dictionary& cells = mapping.isDictionary() ? mapping.asDictionary() : noSteps;

  // An input's tag text becomes the position of that tag in the list; the
  // source stays; anything else is left out.
  auto translate = [&](ActionData& step, const std::string& key) {
    const PlistValue v = step.objectForKey(key);
    if (v.isNil()) return;
    const auto it = std::find(tags.begin(), tags.end(), v);
    if (it != tags.end())
      step.setInt(static_cast<int>(it - tags.begin()), key);
    else if (v != PlistValue(std::to_string(kSourceTag)))
      step.removeObjectForKey(key);
  };

  steps.reserve(tags.size());
  for (const PlistValue& text : tags) {
    const int t = detail::tagValue(text);
    const PlistValue* cell = objectForIntKey(cells, t);
    auto step = ActionData::engineDataFromDescription(cell ? PropertyList::toText(*cell) : std::string());
    const int p = sourceIndexForActionIndex(mapping, t, true);
    step->setInt(p == kNoCell ? kSourceTag : p, mainSourceKey);
    const int s = sourceIndexForActionIndex(mapping, t, false);
    if (s != kNoCell) step->setInt(s, secondarySourceKey);
    translate(*step, mainSourceKey);
    translate(*step, secondarySourceKey);
    steps.push_back(std::move(step));
  }
  return steps;
}

}  // namespace process
