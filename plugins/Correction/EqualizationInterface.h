#pragma once
// The panel of equalization: slider-and-field rows in percent, the
// edited row's slider following its field.
#include "SliderFieldInterface.h"

class EqualizationInterface : public SliderFieldInterface {
 public:
  EqualizationInterface();
  void textDidChange(int row) override;
};
