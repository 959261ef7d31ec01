/*
 * Stores the samples row by row in two flat arrays and solves a dense linear system for one row of
 * weights per sample. Adding, replacing or removing samples only clears matrixIsValid_; the next
 * mapInput then rebuilds the weights before it sums the weighted basis values. Building and
 * mapping both call the basis through f_, so a subclass can change it without touching the solver.
 */
#include "engine/numerics/HVMinimumCurvatureInterpolation.h"

#include "kit/HVLinearSolvers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace {
// The starting capacity of each sample buffer, in bytes.
constexpr size_t kInitialCapacityBytes = 1024;
}  // namespace

double HVMinimumCurvatureInterpolation::squaredDistance(const double* p, const double* q) const {
  double r2 = 0;
  for (unsigned i = 0; i < inputDimension_; ++i) {
    const double d = p[i] - q[i];
    r2 += d * d;
  }
  return r2;
}

double minimumCurvatureFunction(const HVMinimumCurvatureInterpolation* self, const double* p, const double* q) {
  const double r2 = self->squaredDistance(p, q);
  // The limit at 0 is 0, but computing it would multiply 0 by minus infinity and give NaN. Each
  // sample meets itself on the diagonal, so this case occurs in every build.
  return r2 == 0 ? 0 : r2 * std::log(r2);
}

HVMinimumCurvatureInterpolation::HVMinimumCurvatureInterpolation() : f_(minimumCurvatureFunction) {
  // reserve counts elements, not bytes: 1024 bytes are room for 128 doubles of 8 bytes.
  inputData_.reserve(kInitialCapacityBytes / sizeof(double));
  outputData_.reserve(kInitialCapacityBytes / sizeof(double));
}

HVMinimumCurvatureInterpolation::HVMinimumCurvatureInterpolation(unsigned inputDimension, unsigned outputDimension)
    : HVMinimumCurvatureInterpolation() {
  if (inputDimension == 0 || outputDimension == 0) throw std::logic_error("Number of dimensions must be positive");
  inputDimension_ = inputDimension;
  outputDimension_ = outputDimension;
}

HVRadialBasisFunction HVMinimumCurvatureInterpolation::radialBasisFunction() const {
  return minimumCurvatureFunction;
}

void HVMinimumCurvatureInterpolation::checkIndex(unsigned index) const {
  if (index >= numSamples_) throw std::logic_error("Index out of range");
}

void HVMinimumCurvatureInterpolation::addInput(const double* input, const double* output) {
  inputData_.insert(inputData_.end(), input, input + inputDimension_);
  outputData_.insert(outputData_.end(), output, output + outputDimension_);
  ++numSamples_;
  matrixIsValid_ = false;
}

void HVMinimumCurvatureInterpolation::setInput(const double* input, const double* output, unsigned index) {
  checkIndex(index);
  // The index is widened before the multiplication, so the offset cannot wrap in unsigned
  // arithmetic.
  std::copy(input, input + inputDimension_, inputData_.begin() + ptrdiff_t{index} * inputDimension_);
  std::copy(output, output + outputDimension_, outputData_.begin() + ptrdiff_t{index} * outputDimension_);
  matrixIsValid_ = false;
}

void HVMinimumCurvatureInterpolation::getInput(double* input, double* output, unsigned index) const {
  checkIndex(index);
  const double* in = inputData_.data() + size_t{index} * inputDimension_;
  const double* out = outputData_.data() + size_t{index} * outputDimension_;
  std::copy(in, in + inputDimension_, input);
  std::copy(out, out + outputDimension_, output);
}

void HVMinimumCurvatureInterpolation::removeSamplesAt(unsigned index, unsigned count) {
  checkIndex(index);
  // Comparing with the remainder avoids index + count, which could wrap; checkIndex has made the
  // subtraction valid. With 5 samples and index 3, count may be 0 to 2.
  if (count > numSamples_ - index) throw std::logic_error("Count out of range");
  auto erase = [index, count](std::vector<double>& data, unsigned dimension) {
    const auto first = data.begin() + ptrdiff_t{index} * dimension;
    data.erase(first, first + ptrdiff_t{count} * dimension);
  };
  erase(inputData_, inputDimension_);
  erase(outputData_, outputDimension_);
  numSamples_ -= count;
  matrixIsValid_ = false;
}

// Each row holds n basis values followed by m outputs, so 3 samples with 2 outputs make rows 5
// wide. The solver works in place on this scratch copy and leaves the weights in the output
// columns, from where they are copied to matrix_.
bool HVMinimumCurvatureInterpolation::buildMatrix() {
  const size_t n = numSamples_, m = outputDimension_, w = n + m;
  matrix_.assign(n * m, 0.0);
  std::vector<double> system(n * w);
  for (size_t i = 0; i < n; ++i) {
    const double* pi = inputData_.data() + i * inputDimension_;
    // Two samples with equal inputs give two equal rows and so a singular system. A single sample
    // under the thin-plate function does too, as its only entry is 0.
    for (size_t j = 0; j < n; ++j) system[i * w + j] = f_(this, pi, inputData_.data() + j * inputDimension_);
    for (size_t c = 0; c < m; ++c) system[i * w + n + c] = outputData_[i * m + c];
  }
  matrixIsValid_ = HVGaussJordan(system.data(), numSamples_, outputDimension_) != 0;
  if (matrixIsValid_) {
    for (size_t i = 0; i < n; ++i)
      for (size_t c = 0; c < m; ++c) matrix_[i * m + c] = system[i * w + n + c];
  }
  return matrixIsValid_;
}

bool HVMinimumCurvatureInterpolation::buildMatrixIfNeeded() {
  return matrixIsValid_ || buildMatrix();
}

void HVMinimumCurvatureInterpolation::mapInput(const double* input, double* output) {
  if (!buildMatrixIfNeeded()) return;
  const size_t m = outputDimension_;
  // input and output must not overlap: output is cleared here while input is still read below.
  std::fill(output, output + m, 0.0);
  for (size_t i = 0; i < numSamples_; ++i) {
    const double phi = f_(this, inputData_.data() + i * inputDimension_, input);
    for (size_t c = 0; c < m; ++c) output[c] += phi * matrix_[i * m + c];
  }
}
