#pragma once
// A halftone screen of square dots turned by the screen angle.
#include "DiscHalftoneAction.h"

class SquareHalftoneAction : public DiscHalftoneAction {
 public:
  void buildMatrix(int* matrix, int w, int h, double p, double a) override;
};
