#pragma once
// A curve through sample points. A sample is `dimension` doubles: component 0
// the abscissa, the others the values there. Samples stay sorted by abscissa
// (a later sample goes after earlier ones with the same abscissa); the kinds
// differ only in how they interpolate. This base class takes the nearest
// sample.
//
// Evaluation allocates nothing; a kind may precompute lazily on the first
// evaluation after a change, so a spline evaluated on a worker belongs to
// that job alone.
#include "platform/Archiver.h"

#include <memory>
#include <string>
#include <vector>

class PlistValue;

class HVConstantSpline : public Archivable {
 public:
  HVConstantSpline();  // no samples, dimension 0
  // Raises std::invalid_argument("Number of dimensions must be positive") for 0.
  explicit HVConstantSpline(unsigned dimension);
  virtual ~HVConstantSpline() = default;

  // Resets to no samples of the given dimension (the same check as above).
  void initDimension(unsigned dimension);
  unsigned dimension() const { return dimension_; }

  // Samples. Index errors raise std::out_of_range("Index out of range") and
  // change nothing.
  void addSample(const double* sample);                 // at its sorted place
  void addSample(const double* sample, unsigned index);  // exactly there, unsorted
  unsigned setSample(const double* sample, unsigned index);  // answers its new index
  void getSample(double* sample, unsigned index) const;
  void removeSampleAt(unsigned index);
  unsigned count() const { return numSamples_; }
  // The sample nearest to `sample` over all components (the first of equals), 0 when empty.
  unsigned closestSampleTo(const double* sample) const;

  // Fills components 1.. of vector with the curve at the abscissa vector[0].
  virtual void getVector(double* vector);
  // The curve at sample parameter t (t = k + f between samples k and k+1).
  virtual void getVector(double* vector, double t);

  // Precomputation a kind needs after the samples changed.
  virtual void initializeSpline();
  void initializeSplineIfNeeded() {
    if (!splineInitialized_) initializeSpline();
  }

  // Index of the first sample whose abscissa is above x, n when none.
  static unsigned binarySearch(const double* data, unsigned n, unsigned d, double x);

  // Text form: "SplineClass", "Dimension" and "Coordinate1".. in a dictionary.
  void saveParametersToDictionary(PlistValue& dict);
  PlistValue parameterDictionary();
  // Reads the samples of a parameter dictionary into this spline; false when
  // the dictionary has no usable dimension (missing, zero, negative or
  // beyond maxDimension), leaving the spline unchanged.
  bool initWithParameterDictionary(const PlistValue& dict);
  // A new spline of the class named by "SplineClass", or empty when that
  // names no spline class or the dimension is unusable.
  static std::shared_ptr<HVConstantSpline> splineFromParameterDictionary(const PlistValue& dict);

  // The largest dimension a parameter dictionary or an archive may ask for.
  static constexpr unsigned maxDimension = 256;

  // Archive form: dimension, number of samples, then all samples' doubles.
  // Reading leaves the spline to initialise on its first evaluation.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  const double* sampleAt(unsigned i) const { return samples_.data() + static_cast<size_t>(i) * dimension_; }
  double* sampleAt(unsigned i) { return samples_.data() + static_cast<size_t>(i) * dimension_; }
  void changed();
  // Components 1.. of vector become 0.0.
  void clearValues(double* vector) const;
  // With fewer than two samples there is nothing to interpolate between:
  // components 1.. become 0.0 (no sample) or the one sample's; answers
  // whether it did so.
  bool answerWithoutNeighbours(double* vector) const;
  // t truncated toward zero and clamped to lo..hi (lo for NaN).
  static int clampIndex(double t, int lo, int hi);

  unsigned dimension_ = 0;
  unsigned numSamples_ = 0;
  std::vector<double> samples_;
  bool splineInitialized_ = false;
};
