#pragma once
// The colour fill's panel: the switch that takes the shared colour panel's
// colour and the well of the fill colour, usable only while the switch is off.
#include "engine/modules/ParameterRowsInterface.h"

class HVColorWell;

class ColorInterface : public ParameterRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Color Fill"; }
  std::string labelFor(const std::string& key) const override;
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  // The well follows the switch.
  void checkButtonChanged();

  QPointer<HVColorWell> colorWell;
};
