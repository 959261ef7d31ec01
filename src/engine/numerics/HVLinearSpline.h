/*
 * Replaces only the evaluation at a fractional index; samples and the other overload are
 * inherited.
 */
#pragma once
// Straight lines between neighbouring samples.
#include "engine/numerics/HVConstantSpline.h"

class HVLinearSpline : public HVConstantSpline {
 public:
  using HVConstantSpline::HVConstantSpline;
  using HVConstantSpline::getVector;
  void getVector(double* vector, double t) override;
};
