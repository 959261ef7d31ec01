#pragma once
// One power curve fitted to all samples instead of a curve through them:
// the values rise from the first sample's to the last sample's as
// u^(1/gamma), u the position between the first and the last abscissa.
#include "engine/numerics/HVConstantSpline.h"

class HVGammaApproximation : public HVConstantSpline {
 public:
  using HVConstantSpline::HVConstantSpline;
  using HVConstantSpline::getVector;
  void getVector(double* vector) override;
  void initializeSpline() override;

  // The fitted exponent, fitting first when the samples changed.
  double gamma();

 private:
  double gamma_ = 1.0;
};
