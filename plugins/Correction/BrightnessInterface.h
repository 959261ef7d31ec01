#pragma once
// The panel of brightness, contrast and midtone, in percent.
#include "SliderFieldInterface.h"

class BrightnessInterface : public SliderFieldInterface {
 public:
  BrightnessInterface();
  // Only the edited row's slider follows.
  void textDidChange(int row) override;
};
