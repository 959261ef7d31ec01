#pragma once
// The linear gradient's panel: palette, angle in degrees and the bounds
// over which the gradient spans.
#include "PaletteInterface.h"

class LinearGradientInterface : public PaletteInterface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  QPointer<QLineEdit> angle;
  QPointer<QButtonGroup> bounds;
};
