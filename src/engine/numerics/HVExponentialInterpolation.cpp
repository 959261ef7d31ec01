/*
 * Supplies an exponential falloff as the basis function of the Hardy interpolation.
 */
#include "engine/numerics/HVExponentialInterpolation.h"

#include <cmath>

double exponentialFunction(const HVMinimumCurvatureInterpolation* self, const double* p, const double* q) {
  const double r = std::sqrt(self->squaredDistance(p, q));
  if (r == 0) return 1;
  // The cast is unchecked: self has to be an HVHardyInterpolation.
  const double rho = static_cast<const HVHardyInterpolation*>(self)->rho();
  return std::exp(-(r / rho));
}

// f_ is set here because a virtual call in the base constructor would not reach this override.
HVExponentialInterpolation::HVExponentialInterpolation() { f_ = radialBasisFunction(); }

HVExponentialInterpolation::HVExponentialInterpolation(unsigned inputDimension, unsigned outputDimension)
    : HVHardyInterpolation(inputDimension, outputDimension) {
  f_ = radialBasisFunction();
}

HVRadialBasisFunction HVExponentialInterpolation::radialBasisFunction() const { return exponentialFunction; }
