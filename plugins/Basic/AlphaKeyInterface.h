#pragma once
// The alpha key's panel: the key colour's well and the removal limit in
// percent (a field and a slider following each other).
#include "engine/modules/ParameterRowsInterface.h"

class HVColorWell;

class AlphaKeyInterface : public ParameterRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Alpha Key"; }
  std::string labelFor(const std::string& key) const override;
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  QPointer<HVColorWell> keyColor;
};
