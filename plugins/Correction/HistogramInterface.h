#pragma once
// The panel of levels: slider-and-field rows in percent, the
// edited row's slider following its field.
#include "SliderFieldInterface.h"

class HistogramInterface : public SliderFieldInterface {
 public:
  HistogramInterface();
  void textDidChange(int row) override;
};
