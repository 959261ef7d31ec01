#pragma once
// The compression modifier: the TIFF compression method and factor with
// which the main layer's bitmap is written later; the pixels stay.
#include "engine/core/LayerModifierEngine.h"

class SetCompressionEngine : public LayerModifierEngine {
 public:
  bool initWithEngineData(const EngineData& data) override;
  void preLaunchMainThread() override;

 protected:
  void installResult() override;

 private:
  float factor_ = 0;
  int method_ = 0;
};
