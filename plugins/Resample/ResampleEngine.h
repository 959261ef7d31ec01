#pragma once
// The resample modifier: renders the main layer, with its rotation and
// scaling, into an upright bitmap with alpha covering the layer's bounding
// box at the given resolution, and gives the layer a transform that is only
// a translation and a scale.
#include "engine/core/LayerModifierEngine.h"
#include "raster/HVAffineTransform.h"

class ResampleEngine : public LayerModifierEngine {
 public:
  bool initWithEngineData(const EngineData& data) override;
  void preLaunchMainThread() override;
  void runEngine() override;

 protected:
  void installResult() override;

 private:
  HVAffineTransform transform_;  // the layer's transform after the change
  double dpi_ = 0;
  double layerDpi_ = 72;
  HVAffineTransform layerTransform_;  // before the change, for the worker
};
