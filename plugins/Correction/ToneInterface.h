#pragma once
// The panel of the six tone factors, in percent; every row's slider follows
// its field on any edit.
#include "SliderFieldInterface.h"

class ToneInterface : public SliderFieldInterface {
 public:
  ToneInterface();
  void textDidChange(int row) override;
};
