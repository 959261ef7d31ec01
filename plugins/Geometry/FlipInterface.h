#pragma once
// The flip panel: which axes are mirrored and over which bounds.
#include "engine/modules/Interface.h"

#include <QPointer>

class QButtonGroup;

class FlipInterface : public Interface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  // Set by the nib. flipType's cells are tagged 1 (left-right), 2
  // (top-bottom) and 3 (both).
  QPointer<QButtonGroup> flipType;
  QPointer<QButtonGroup> bounds;
};
