#pragma once
// The tile fill's panel: the offsets of the tile's origin as lengths; a
// click with the custom tool sets them from the layer's lower left corner.
#include <QLineEdit>
#include <QPointer>

#include "engine/modules/Interface.h"

class TileInterface : public Interface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void customMouseDown(NSPoint point, Layer* layer, Document* document) override;

  QPointer<QLineEdit> offsetX, offsetY;
};
