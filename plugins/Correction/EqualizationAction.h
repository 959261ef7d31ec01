#pragma once
// Equalization: each level goes through the layer's cumulative histogram,
// so that the result's levels spread evenly; the equalized value is then
// placed in the output range.
#include "LayerLevelCounts.h"
#include "engine/core/ChannelMapAction.h"

class EqualizationAction : public ChannelMapAction {
 public:
  // The levels come from the whole layer, measured as the run starts.
  bool rowsAreIndependent() const override { return false; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // Reads the histogram on the first call: the layer is unchanged then.
  void getTransferFunction(double values[8], double x) override;

 private:
  double equalized(double x) const;

  bool initialized = false;
  LevelCounts histogram{};  // cumulative once read: samples at each level or below
  double minValue = 0.0, maxValue = 1.0;
};
