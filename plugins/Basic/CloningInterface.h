#pragma once
// The cloning brush's panel, and the one clone source of the application:
// a custom press picks the layer under the mouse and the point on it; the
// first stroke after a pick (every stroke, without a fixed offset) records
// where the brush stands for that point. Selecting any entry in an action
// manager forgets the source. The source layer is kept alive while it is
// the source, even when its document drops it. Main thread only.
#include "engine/modules/ParameterRowsInterface.h"

#include <memory>

class CloningInterface : public ParameterRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::vector<Choice> choices() const override;
  std::string panelTitle() const override { return "Cloning"; }

  void classCustomMouseDown(NSPoint point, Layer* layer, Document* document) const override;
  void customMouseDown(NSPoint point, Layer* layer, Document* document) override;
  void interfaceDeselected() const override;

  // --- the clone source, class-wide ---
  // A press at a document point over the layer (nil: no source).
  static void pickSource(NSPoint point, Layer* layer);
  static void forgetSource();
  static std::shared_ptr<Layer> sourceLayer();
  // In the source layer's pixels.
  static NSPoint sourcePoint();
  // The brush position, in target-layer pixels, that stands for the source point.
  static NSPoint destinationPoint();
  static void setDestinationPoint(NSPoint point);
  static bool hasDestinationPoint();
};
