#pragma once
// The "Process" data of a few steps, built as the compound action's panel
// stores them: for the tests and the graph reader's fuzz target.
#include "Process/ActionData+Process.h"
#include "Process/ProcessIndexAccess.h"
#include "Process/ProcessParameters.h"
#include "engine/core/ActionData.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace processgraph {

struct Step {
  int tag;
  std::shared_ptr<ActionData> data;
  int primary = process::kNoCell;  // no entry: the step reads the source
  int secondary = process::kNoCell;
};

// New data for a root with its module's defaults, then the values given
// (texts under keys) and the compositing mode.
inline std::shared_ptr<ActionData> stepData(const std::string& root,
                                            const std::vector<std::pair<std::string, std::string>>& values = {},
                                            const std::string& compositing = "Copy") {
  auto data = ActionData::engineDataForRootName(root);
  for (const auto& [key, value] : values) data->setObject(PlistValue(value), key);
  data->setCompositing(compositing);
  data->setTitle(root);
  return data;
}

// The "Process" data of the steps, every one useful in the order given,
// the step at finalTag feeding the result.
inline std::shared_ptr<ActionData> graphData(const std::vector<Step>& steps, int finalTag) {
  auto data = ActionData::engineDataForRootName(process::rootName);
  process::writeDefaults(*data);
  PlistValue mapping{PlistValue::Dictionary()};
  PlistValue::Array useful;
  for (const Step& s : steps) {
    mapping.setObjectForKey(std::to_string(s.tag), s.data->dictionary());
    if (s.primary != process::kNoCell) process::setSourceIndex(mapping, s.primary, s.tag, true);
    if (s.secondary != process::kNoCell) process::setSourceIndex(mapping, s.secondary, s.tag, false);
    useful.push_back(PlistValue(std::to_string(s.tag)));
  }
  data->setObject(mapping, process::mappingKey);
  data->setObject(PlistValue(std::move(useful)), process::usefulActionsKey);
  process::setFinalActionDataIndex(*data, finalTag);
  return data;
}

}  // namespace processgraph
