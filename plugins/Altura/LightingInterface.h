#pragma once
// The lighting panel: the light terms and steepness in percent, the light's
// azimuth and elevation in degrees, and the result kind as a radio group
// stored by its name.
#include "engine/modules/ParameterRowsInterface.h"

class LightingInterface : public ParameterRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::vector<Choice> choices() const override;
  std::string panelTitle() const override { return "Lighting"; }
  std::string labelFor(const std::string& key) const override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
};
