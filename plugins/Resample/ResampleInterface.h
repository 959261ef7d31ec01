#pragma once
// The resample modifier's panel: the resolution of the upright result.
#include "engine/modules/Interface.h"

#include <QLineEdit>
#include <QPointer>

class ResampleInterface : public Interface {
 public:
  int interfaceType() const override { return 1; }
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void updateToReflectEngineData(const EngineData& data) override;

  QPointer<QLineEdit> dpiField;
};
