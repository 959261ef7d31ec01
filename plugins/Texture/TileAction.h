#pragma once
// Repeats the pasteboard's image over the run from an offset relative to
// the layer, at the image's printed size.
#include "ImageFillAction.h"
#include "kit/HVMeasurementUnit.h"

class TileAction : public ImageFillAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;

  HVMeasurementUnit offsetX{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit offsetY{0.0, HVMeasurementUnit::point};
};
