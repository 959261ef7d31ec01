#pragma once
// Levels: a black point and a white point found by cutting a share of the
// samples off each end of the layer's histogram; the levels between them
// are stretched to the output range and bent by the midpoint shift.
#include "engine/core/ChannelMapAction.h"

class HistogramAction : public ChannelMapAction {
 public:
  // The levels come from the whole layer, measured as the run starts.
  bool rowsAreIndependent() const override { return false; }
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  // Reads the histogram on the first call: the layer is unchanged then.
  void getTransferFunction(double values[8], double x) override;

 private:
  void findCutLevels();
  double levels(double v) const;

  bool initialized = false;
  double minValue = 0.0, maxValue = 0.0;
  double minCut = 0.0;  // the share cut at the dark end, then the black point
  double maxCut = 0.0;  // the share cut at the light end, then 1 - the white point
  double midpointShift = 0.0;
};
