#pragma once
// The rotate panel: the angle on a dial from -180 to 180 degrees, the
// centre in percent of the bounds, and the bounds. A click in the document
// with the custom tool sets the centre.
#include "engine/modules/Interface.h"

#include <QPointer>

class HVCircularSlider;
class QButtonGroup;
class QLineEdit;

class RotateInterface : public Interface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void customMouseDown(NSPoint point, Layer* layer, Document* document) override;

  // Set by the nib.
  QPointer<HVCircularSlider> angle;
  QPointer<QLineEdit> originX, originY;
  QPointer<QButtonGroup> bounds;
};
