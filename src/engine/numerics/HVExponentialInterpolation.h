#pragma once
// Radial-basis interpolation with the exponential exp(−r / rho); rho should be
// positive (setRho).
#include "engine/numerics/HVHardyInterpolation.h"

// exp(−sqrt(r²) / rho); 1 at distance 0 whatever rho, so rho 0 gives 1 there and 0
// elsewhere (the limit of a shrinking rho) instead of 0/0.
double exponentialFunction(const HVMinimumCurvatureInterpolation* self, const double* p, const double* q);

class HVExponentialInterpolation : public HVHardyInterpolation {
 public:
  HVExponentialInterpolation();
  HVExponentialInterpolation(unsigned inputDimension, unsigned outputDimension);

  HVRadialBasisFunction radialBasisFunction() const override;
};
