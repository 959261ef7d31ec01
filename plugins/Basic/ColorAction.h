#pragma once
// Colour fill: every input value maps to the fill colour's component, so
// each result pixel is the fill colour, alpha included; the pipeline lays
// it into the layer through the selection and the intensity.
#include "engine/core/ChannelMapAction.h"

class ColorAction : public ChannelMapAction {
 public:
  // The shared colour panel's colour of this moment when the data says so
  // (and a widget application has the panel), else the data's "Color".
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void getTransferFunction(double values[8], double x) override;
  // A fill colour that is not opaque cannot be written into premultiplied
  // samples by lookup: such a run takes the straight-pixel pipeline.
  void preLaunchExecThread() override;

  // Calibrated RGB and alpha, device CMYK, each 0..1.
  double cr = 1, cg = 1, cb = 1, ca = 1;
  double cc = 0, cm = 0, cy = 0, ck = 0;
};
