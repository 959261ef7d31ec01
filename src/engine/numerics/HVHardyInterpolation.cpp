/*
 * Supplies the multiquadric basis and its parameter rho to the inherited solver, which passes
 * itself as self so that rho can be read.
 */
#include "engine/numerics/HVHardyInterpolation.h"

#include <cmath>

double hardyFunction(const HVMinimumCurvatureInterpolation* self, const double* p, const double* q) {
  const auto* hardy = static_cast<const HVHardyInterpolation*>(self);
  // r² = 9 and rho = 16 give 5; the initial rho 0 gives the plain distance.
  return std::sqrt(self->squaredDistance(p, q) + hardy->rho());
}

HVHardyInterpolation::HVHardyInterpolation() { f_ = radialBasisFunction(); }

HVHardyInterpolation::HVHardyInterpolation(unsigned inputDimension, unsigned outputDimension)
    : HVMinimumCurvatureInterpolation(inputDimension, outputDimension) {
  f_ = radialBasisFunction();
}

double HVHardyInterpolation::setRho(double rho) {
  const double previous = rho_;
  rho_ = rho;
  invalidateMatrix();
  return previous;
}

HVRadialBasisFunction HVHardyInterpolation::radialBasisFunction() const { return hardyFunction; }
