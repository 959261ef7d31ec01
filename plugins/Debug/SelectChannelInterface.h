#pragma once
// The channel selection's panel: two radio cells, tag 0 the darkest
// channel, tag 1 the brightest.
#include <QPointer>

#include "engine/modules/Interface.h"

class QButtonGroup;

class SelectChannelInterface : public Interface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  QPointer<QButtonGroup> radio;
};
