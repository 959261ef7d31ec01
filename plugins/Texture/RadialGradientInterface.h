#pragma once
// The radial gradient's panel: palette, the centre in percent of the
// bounds, and the bounds; a click with the custom tool places the centre.
#include "PaletteInterface.h"

class RadialGradientInterface : public PaletteInterface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  // The point in document coordinates: the centre fields show its place in
  // the document's box (bounds Document) or the layer's.
  void customMouseDown(NSPoint point, Layer* layer, Document* document) override;

  QPointer<QLineEdit> originX, originY;
  QPointer<QButtonGroup> bounds;
};
