#pragma once
// The premultiply modifier's panel: two radio cells, tag 0 multiply by
// alpha, tag 1 divide by it.
#include <QPointer>

#include "engine/modules/Interface.h"

class QButtonGroup;

class PremultiplyInterface : public Interface {
 public:
  int interfaceType() const override { return 1; }
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  QPointer<QButtonGroup> premultiply;
};
