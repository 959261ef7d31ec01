/*
 * Keeps the samples in one flat array, dimension_ doubles apiece, and evaluates the curve by
 * taking the nearest sample. The one-argument getVector finds the neighbours of an abscissa by
 * binary search, turns the position between them into a parameter t and passes it to the virtual
 * two-argument getVector, which a derived kind can override to interpolate differently. Edits end
 * in changed(), so the next evaluation runs initializeSpline again. The samples can also be
 * written to and read from a text dictionary or a binary archive. A dimension has to be set before
 * samples are added.
 */
#include "engine/numerics/HVConstantSpline.h"

#include "engine/core/ValueText.h"
#include "platform/NumberText.h"
#include "platform/ClassRegistry.h"
#include "platform/PropertyList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

OV_REGISTER_ARCHIVABLE(HVConstantSpline, 1)

namespace {
const char* const kIndexOutOfRange = "Index out of range";
}

HVConstantSpline::HVConstantSpline() { samples_.reserve(1024 / sizeof(double)); }

HVConstantSpline::HVConstantSpline(unsigned dimension) : HVConstantSpline() { initDimension(dimension); }

void HVConstantSpline::initDimension(unsigned dimension) {
  if (dimension == 0) throw std::invalid_argument("Number of dimensions must be positive");
  dimension_ = dimension;
  numSamples_ = 0;
  samples_.clear();
  changed();
}

// Only drops the flag. The precomputation waits for the next evaluation, so a run of edits pays
// for it once.
void HVConstantSpline::changed() { splineInitialized_ = false; }

// Halves the range until about five samples remain, then scans on past abscissas equal to x. With
// abscissas 0, 1, 1, 2 and x = 1 the answer is 3. An x equal to m moves neither bound, so the step
// limit is what ends the loop then.
unsigned HVConstantSpline::binarySearch(const double* data, unsigned n, unsigned d, double x) {
  long lo = 0, hi = static_cast<long>(n) - 1;
  for (int step = 0; step < 20 && hi > lo + 5; ++step) {
    long mid = (lo + hi) / 2;
    double m = data[static_cast<size_t>(mid) * d];
    if (x < m) hi = mid;
    if (m < x) lo = mid;
  }
  while (lo <= hi && data[static_cast<size_t>(lo) * d] <= x) ++lo;
  return static_cast<unsigned>(lo);
}

void HVConstantSpline::addSample(const double* sample) {
  const unsigned d = dimension_;
  // The sample must lie outside samples_, because the insertion may move the array.
  samples_.insert(samples_.end(), sample, sample + d);
  ++numSamples_;
  changed();
  // Give the new slot an abscissa that sorts last, so setSample only ever
  // moves samples toward it.
  if (numSamples_ >= 2) sampleAt(numSamples_ - 1)[0] = sampleAt(numSamples_ - 2)[0] + 1.0;
  // The search in setSample covers the new slot too. Adding 3 to 0, 2, 5 gives the slot 6 for now;
  // the search answers 2, the 5 moves up and 3 lands at index 2.
  setSample(sample, numSamples_ - 1);
}

void HVConstantSpline::addSample(const double* sample, unsigned index) {
  if (index > numSamples_) throw std::out_of_range(kIndexOutOfRange);
  // The caller answers for the order here: binarySearch, and with it evaluation, relies on sorted
  // abscissas.
  samples_.insert(samples_.begin() + static_cast<ptrdiff_t>(index) * dimension_, sample, sample + dimension_);
  ++numSamples_;
  changed();
}

unsigned HVConstantSpline::setSample(const double* sample, unsigned index) {
  if (index >= numSamples_) throw std::out_of_range(kIndexOutOfRange);
  const unsigned d = dimension_;
  unsigned pos = binarySearch(samples_.data(), numSamples_, d, sample[0]);
  // The search counted the sample's old slot, which is vacated by the move. Setting index 1 of 0,
  // 1, 2, 3 to 2.5 finds 3, corrected to 2, and yields 0, 2, 2.5, 3.
  if (index < pos) --pos;
  if (pos < index)
    std::memmove(sampleAt(pos + 1), sampleAt(pos), static_cast<size_t>(index - pos) * d * sizeof(double));
  else if (index < pos)
    std::memmove(sampleAt(index), sampleAt(index + 1), static_cast<size_t>(pos - index) * d * sizeof(double));
  std::memcpy(sampleAt(pos), sample, d * sizeof(double));
  changed();
  return pos;
}

void HVConstantSpline::getSample(double* sample, unsigned index) const {
  if (index >= numSamples_) throw std::out_of_range(kIndexOutOfRange);
  std::memcpy(sample, sampleAt(index), dimension_ * sizeof(double));
}

void HVConstantSpline::removeSampleAt(unsigned index) {
  if (index >= numSamples_) throw std::out_of_range(kIndexOutOfRange);
  auto first = samples_.begin() + static_cast<ptrdiff_t>(index) * dimension_;
  samples_.erase(first, first + dimension_);
  --numSamples_;
  samples_.shrink_to_fit();
  changed();
}

// Squared distances order the samples just as true ones would, so no root is taken. The abscissa
// counts like the other components, without scaling.
unsigned HVConstantSpline::closestSampleTo(const double* sample) const {
  unsigned best = 0;
  double bestDistance = 0.0;
  for (unsigned i = 0; i < numSamples_; ++i) {
    const double* s = sampleAt(i);
    double dist = 0.0;
    for (unsigned c = 0; c < dimension_; ++c) dist += (s[c] - sample[c]) * (s[c] - sample[c]);
    if (i == 0 || dist < bestDistance) best = i, bestDistance = dist;
  }
  return best;
}

// Component 0 stays as it is, since it holds the caller's abscissa.
void HVConstantSpline::clearValues(double* vector) const {
  for (unsigned c = 1; c < dimension_; ++c) vector[c] = 0.0;
}

bool HVConstantSpline::answerWithoutNeighbours(double* vector) const {
  if (numSamples_ == 0) {
    clearValues(vector);
    return true;
  }
  if (numSamples_ != 1) return false;
  for (unsigned c = 1; c < dimension_; ++c) vector[c] = sampleAt(0)[c];
  return true;
}

int HVConstantSpline::clampIndex(double t, int lo, int hi) {
  // Written as a negation so that NaN also ends here. Both tests must precede the cast, which is
  // undefined for NaN and for values beyond int.
  if (!(t > lo)) return lo;
  if (t >= hi) return hi;
  return static_cast<int>(t);
}

// An override has to set the flag too, otherwise every evaluation would precompute again.
void HVConstantSpline::initializeSpline() { splineInitialized_ = true; }

void HVConstantSpline::getVector(double* vector) {
  initializeSplineIfNeeded();
  const unsigned n = numSamples_;
  if (n == 0) {
    clearValues(vector);
    return;
  }
  const double x = vector[0];
  const unsigned i = binarySearch(samples_.data(), n, dimension_, x);
  // Before the first sample t is 0 and from the last one on it is n - 1, so the end samples carry
  // on outwards.
  if (i == 0) {
    getVector(vector, 0.0);
  } else if (i < n) {
    const unsigned k = i - 1;
    const double x0 = sampleAt(k)[0], x1 = sampleAt(i)[0];
    if (x0 != x1) {
      // With samples at 2 and 6, x = 5 gives t = 0.75. The overload may write the sample's own
      // abscissa into vector[0], so x is put back afterwards.
      getVector(vector, k + (x - x0) / (x1 - x0));
      vector[0] = x;
    } else {
      getVector(vector, k);
    }
  } else {
    getVector(vector, n - 1.0);
  }
}

void HVConstantSpline::getVector(double* vector, double t) {
  if (numSamples_ == 0) {
    clearValues(vector);
    return;
  }
  // Adding 0.5 before truncation rounds to the nearest sample: t = 1.4 takes sample 1, t = 1.5
  // takes sample 2.
  const int index = clampIndex(t + 0.5, 0, static_cast<int>(numSamples_) - 1);
  std::memcpy(vector, sampleAt(static_cast<unsigned>(index)), dimension_ * sizeof(double));
}

void HVConstantSpline::saveParametersToDictionary(PlistValue& dict) {
  initializeSplineIfNeeded();
  // The name comes from the object's actual class, which lets splineFromParameterDictionary create
  // the same kind again.
  dict.setObjectForKey("SplineClass", PlistValue(ClassRegistry::shared().nameOf(*this)));
  dict.setObjectForKey("Dimension", PlistValue(std::to_string(dimension_)));
  for (unsigned i = 0; i < numSamples_; ++i) {
    const double* s = sampleAt(i);
    std::string text;
    for (unsigned c = 0; c < dimension_; ++c) {
      if (c > 0) text += ' ';
      // Six decimals are kept, so the text form can lose digits that the archive form preserves.
      text += NumberText::fixed(s[c], 6);
    }
    dict.setObjectForKey("Coordinate" + std::to_string(i + 1), PlistValue(text));
  }
}

PlistValue HVConstantSpline::parameterDictionary() {
  PlistValue dict{PlistValue::Dictionary{}};
  saveParametersToDictionary(dict);
  return dict;
}

bool HVConstantSpline::initWithParameterDictionary(const PlistValue& dict) {
  PlistValue dimensionValue = dict.objectForKey("Dimension");
  int d = dimensionValue.isString() ? NumberText::intValue(dimensionValue.asString()) : 0;
  if (d <= 0 || static_cast<unsigned>(d) > maxDimension) return false;
  initDimension(static_cast<unsigned>(d));
  std::vector<double> sample(dimension_);
  for (unsigned i = 1;; ++i) {
    PlistValue coordinate = dict.objectForKey("Coordinate" + std::to_string(i));
    // The first missing number ends the list: with Coordinate1, 2 and 4 present, only two samples
    // are read.
    if (coordinate.isNil()) break;
    std::fill(sample.begin(), sample.end(), 0.0);
    if (coordinate.isString()) {
      const std::string& text = coordinate.asString();
      size_t pos = 0;
      // A component that cannot be read stays 0.0, and so do all after it:
      // the scan does not move past what it cannot read.
      for (unsigned c = 0; c < dimension_; ++c) valuetext::scanDouble(text, pos, sample[c]);
    }
    addSample(sample.data());
  }
  return true;
}

std::shared_ptr<HVConstantSpline> HVConstantSpline::splineFromParameterDictionary(const PlistValue& dict) {
  PlistValue name = dict.objectForKey("SplineClass");
  if (!name.isString()) return nullptr;
  auto spline = ClassRegistry::shared().create<HVConstantSpline>(name.asString());
  if (!spline || !spline->initWithParameterDictionary(dict)) return nullptr;
  return spline;
}

void HVConstantSpline::encodeWithCoder(Archiver& coder) const {
  coder.encodeInt64(dimension_);
  coder.encodeInt64(numSamples_);
  // The doubles as little-endian bytes, one block for all samples.
  const size_t n = static_cast<size_t>(numSamples_) * dimension_;
  std::vector<uint8_t> bytes(n * 8);
  for (size_t i = 0; i < n; ++i) {
    // Shifting the value instead of copying its memory gives the same bytes on any host.
    const uint64_t bits = std::bit_cast<uint64_t>(samples_[i]);
    for (int b = 0; b < 8; ++b) bytes[i * 8 + static_cast<size_t>(b)] = static_cast<uint8_t>(bits >> (8 * b));
  }
  coder.encodeData(bytes.data(), bytes.size());
}

bool HVConstantSpline::initWithCoder(Unarchiver& coder) {
  const int64_t d = coder.decodeInt64();
  const int64_t n = coder.decodeInt64();
  const std::vector<uint8_t> bytes = coder.decodeData();
  // Everything is checked before a member is assigned, so a refused archive leaves the spline as
  // it was.
  if (coder.failed() || d < 1 || d > maxDimension || n < 0 || n > UINT32_MAX) return false;
  // The division alone would accept a partial sample: for d = 2, n = 3, both 48 and 56 bytes
  // divide to 3, and only the remainder refuses 56.
  if (bytes.size() / 8 / static_cast<uint64_t>(d) != static_cast<uint64_t>(n) || bytes.size() % (8 * d) != 0)
    return false;
  dimension_ = static_cast<unsigned>(d);
  numSamples_ = static_cast<unsigned>(n);
  samples_.assign(bytes.size() / 8, 0.0);
  for (size_t i = 0; i < samples_.size(); ++i) {
    uint64_t bits = 0;
    for (int b = 0; b < 8; ++b) bits |= static_cast<uint64_t>(bytes[i * 8 + static_cast<size_t>(b)]) << (8 * b);
    samples_[i] = std::bit_cast<double>(bits);
  }
  changed();
  return true;
}
