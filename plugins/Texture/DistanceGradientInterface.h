#pragma once
// The distance gradient's panel: palette and the accuracy of the distance
// labels.
#include "PaletteInterface.h"

class DistanceGradientInterface : public PaletteInterface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  QPointer<QButtonGroup> accuracy;
};
