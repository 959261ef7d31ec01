#pragma once
// What the module menus need of the action manager's inspectors: a
// registered class "ActionInspector" or "EngineInspector" of this kind that
// opens (or reuses) its inspector panel on new data for an operation.
#include <memory>

class EngineData;

class ParameterInspector {
 public:
  virtual ~ParameterInspector() = default;
  // Mode 2 is the mode of a fresh operation chosen from a module's menu
  // item; the data already carries its title.
  virtual void inspectEngine(const std::shared_ptr<EngineData>& data, int mode) = 0;
};
