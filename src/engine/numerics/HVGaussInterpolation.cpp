/*
 * Supplies the Gaussian basis and installs it as f_ in both constructors, so the inherited matrix
 * building and mapping use it unchanged.
 */
#include "engine/numerics/HVGaussInterpolation.h"

#include <cmath>

double gaussFunction(const HVMinimumCurvatureInterpolation* self, const double* p, const double* q) {
  const double r2 = self->squaredDistance(p, q);
  if (r2 == 0) return 1;
  // The cast relies on self being an HVHardyInterpolation, the class that keeps rho.
  const double rho = static_cast<const HVHardyInterpolation*>(self)->rho();
  return std::exp(-(r2 / rho));
}

HVGaussInterpolation::HVGaussInterpolation() { f_ = radialBasisFunction(); }

HVGaussInterpolation::HVGaussInterpolation(unsigned inputDimension, unsigned outputDimension)
    : HVHardyInterpolation(inputDimension, outputDimension) {
  f_ = radialBasisFunction();
}

HVRadialBasisFunction HVGaussInterpolation::radialBasisFunction() const { return gaussFunction; }
