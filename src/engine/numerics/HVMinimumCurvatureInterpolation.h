#pragma once
// Scattered-data interpolation with radial basis functions: samples map an
// input vector to an output vector; the weights solve Φ·W = outputs with
// Φ[i][j] = f(input i, input j), and an input maps to Σ f(input i, x)·W[i].
// No polynomial term is added. This class's basis is the thin-plate
// (minimum curvature) function r²·ln(r²).
//
// Misuse (a zero dimension, an index or count out of range) throws
// std::logic_error with a message naming the fault.
#include <vector>

class HVMinimumCurvatureInterpolation;

// A basis function of two input vectors of the object's input dimension.
using HVRadialBasisFunction = double (*)(const HVMinimumCurvatureInterpolation* self, const double* p,
                                         const double* q);

// 0 when r² = 0, else r²·ln(r²).
double minimumCurvatureFunction(const HVMinimumCurvatureInterpolation* self, const double* p, const double* q);

class HVMinimumCurvatureInterpolation {
 public:
  // No samples, both dimensions 0.
  HVMinimumCurvatureInterpolation();
  // Throws "Number of dimensions must be positive" for a zero dimension.
  HVMinimumCurvatureInterpolation(unsigned inputDimension, unsigned outputDimension);
  virtual ~HVMinimumCurvatureInterpolation() = default;

  unsigned inputDimension() const { return inputDimension_; }
  unsigned outputDimension() const { return outputDimension_; }
  // r² of two input vectors, the argument of every basis function.
  double squaredDistance(const double* p, const double* q) const;

  // Samples: input holds inputDimension doubles, output outputDimension.
  void addInput(const double* input, const double* output);
  void setInput(const double* input, const double* output, unsigned index);
  void getInput(double* input, double* output, unsigned index) const;
  void removeSamplesAt(unsigned index, unsigned count);
  unsigned count() const { return numSamples_; }

  // Solves for the weights; false when the system is singular.
  bool buildMatrix();
  bool buildMatrixIfNeeded();
  // Interpolates at input. When the weights cannot be built the output is
  // left as it was (and building is tried again on the next call).
  void mapInput(const double* input, double* output);

  // The basis of this class. A subclass overrides it and, because a base
  // constructor cannot reach the override, takes it into f_ in its own
  // constructors.
  virtual HVRadialBasisFunction radialBasisFunction() const;

 protected:
  HVRadialBasisFunction f_;
  // For a change of a basis parameter: the weights are built again on use.
  void invalidateMatrix() { matrixIsValid_ = false; }

 private:
  void checkIndex(unsigned index) const;

  unsigned numSamples_ = 0;
  unsigned inputDimension_ = 0;
  unsigned outputDimension_ = 0;
  std::vector<double> inputData_;   // numSamples × inputDimension
  std::vector<double> outputData_;  // numSamples × outputDimension
  bool matrixIsValid_ = false;
  std::vector<double> matrix_;  // weights: numSamples × outputDimension
};
