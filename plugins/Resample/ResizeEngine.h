#pragma once
// The resize modifier: a new pixel count for the main layer, an absolute
// size or scale factors, interpolated with the preference's filter; the
// transform stays, so the layer grows or shrinks about its centre.
#include "engine/core/LayerModifierEngine.h"
#include "kit/HVMeasurementUnit.h"

class ResizeEngine : public LayerModifierEngine {
 public:
  bool initWithEngineData(const EngineData& data) override;
  void preLaunchMainThread() override;
  void runEngine() override;

 protected:
  void installResult() override;

 private:
  HVMeasurementUnit width_{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit height_{0.0, HVMeasurementUnit::point};
  double scaleX_ = 1.0, scaleY_ = 1.0;
  bool relative_ = false, proportional_ = false, vertical_ = false;
};
