#pragma once
// A four-point blend with sine and cosine weights: smooth through every
// sample without overshooting the way a cubic can.
#include "engine/numerics/HVConstantSpline.h"

class HVTrigonometricSpline : public HVConstantSpline {
 public:
  using HVConstantSpline::HVConstantSpline;
  using HVConstantSpline::getVector;
  void getVector(double* vector, double t) override;
};
