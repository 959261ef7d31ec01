#pragma once
// The panel of the saturation, in percent.
#include "SingleSliderInterface.h"

class SaturationInterface : public SingleSliderInterface {
 public:
  SaturationInterface();
  // "SaturationSlider", loaded once and kept for the life of the program.
  const QImage& sliderImage() const override;
};
