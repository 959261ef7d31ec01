#pragma once
// Radial-basis interpolation with the Gaussian exp(−r² / rho); rho should be
// positive (setRho).
#include "engine/numerics/HVHardyInterpolation.h"

// exp(−r² / rho); 1 at distance 0 whatever rho, so rho 0 gives 1 there and 0
// elsewhere (the limit of a shrinking rho) instead of 0/0.
double gaussFunction(const HVMinimumCurvatureInterpolation* self, const double* p, const double* q);

class HVGaussInterpolation : public HVHardyInterpolation {
 public:
  HVGaussInterpolation();
  HVGaussInterpolation(unsigned inputDimension, unsigned outputDimension);

  HVRadialBasisFunction radialBasisFunction() const override;
};
