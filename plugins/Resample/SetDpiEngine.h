#pragma once
// The resolution modifier: the main layer's transform rescaled about its
// centre so that the layer has the new resolution; the pixels stay.
#include "engine/core/LayerModifierEngine.h"

class SetDpiEngine : public LayerModifierEngine {
 public:
  bool initWithEngineData(const EngineData& data) override;
  void preLaunchMainThread() override;

 protected:
  void installResult() override;

 private:
  double dpi_ = 0;
};
