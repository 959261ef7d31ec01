#pragma once
// Cyan, magenta and yellow filtration: each shifts one channel against the
// other two so that the weighted intensity stays, plus an overall
// luminosity offset.
#include "engine/core/ChannelMapAction.h"

class ColorEnlargerAction : public ChannelMapAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getTransferFunction(double values[8], double x) override;

 private:
  double cyanOffset = 0.0, magentaOffset = 0.0, yellowOffset = 0.0;
};
