#pragma once
// Cubic Hermite segments whose tangents come from the neighbouring samples;
// the end segments are quadratics with a free end.
#include "engine/numerics/HVConstantSpline.h"

class HVCatmullRomSpline : public HVConstantSpline {
 public:
  using HVConstantSpline::HVConstantSpline;
  using HVConstantSpline::getVector;
  void getVector(double* vector, double t) override;
};
