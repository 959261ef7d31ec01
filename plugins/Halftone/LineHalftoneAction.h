#pragma once
// A halftone screen of lines along the screen direction.
#include "DiscHalftoneAction.h"

// How far t lies from the nearest whole number, 0 … 0.5.
double distanceToWhole(double t);

class LineHalftoneAction : public DiscHalftoneAction {
 public:
  void buildMatrix(int* matrix, int w, int h, double p, double a) override;
};
