#pragma once
// Radial-basis interpolation with Hardy's multiquadric sqrt(r² + rho).
#include "engine/numerics/HVMinimumCurvatureInterpolation.h"

// sqrt(r² + rho).
double hardyFunction(const HVMinimumCurvatureInterpolation* self, const double* p, const double* q);

class HVHardyInterpolation : public HVMinimumCurvatureInterpolation {
 public:
  HVHardyInterpolation();
  HVHardyInterpolation(unsigned inputDimension, unsigned outputDimension);

  double rho() const { return rho_; }
  // Sets rho and answers the previous value. Weights built with the old
  // rho no longer fit the basis, so they are built again on the next use.
  double setRho(double rho);

  HVRadialBasisFunction radialBasisFunction() const override;

 private:
  double rho_ = 0;
};
