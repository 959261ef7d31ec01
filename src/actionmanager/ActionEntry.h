#pragma once
// A saved action (".ovaction"): an engine entry holding ActionData.
#include "actionmanager/EngineEntry.h"

class ActionEntry : public EngineEntry {
 public:
  ActionEntry() = default;
  static void initialize();  // registers "ovaction" (and "ovengine")

  std::string fileExtension() const override { return "ovaction"; }

 protected:
  std::shared_ptr<EngineData> dataFromFile(const std::string& path) const override;
};
