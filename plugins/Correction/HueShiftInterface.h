#pragma once
// The panel of the hue shift, in degrees.
#include "SingleSliderInterface.h"

class HueShiftInterface : public SingleSliderInterface {
 public:
  HueShiftInterface();
  // "HueSlider", loaded once and kept for the life of the program.
  const QImage& sliderImage() const override;
};
