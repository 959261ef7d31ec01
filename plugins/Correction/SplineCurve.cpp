#include "SplineCurve.h"

#include "SplineKinds.h"
#include "engine/core/EngineData.h"
#include "engine/numerics/HVConstantSpline.h"

#include <cmath>

void SplineCurve::read(const EngineData& data, const std::string& key) {
  spline_ = curveFromDictionary(data.objectForKey(key));
  // A curve without samples says nothing: the identity.
  if (spline_ && spline_->count() == 0) spline_.reset();
}

double SplineCurve::operator()(double x) const {
  if (!spline_) return x;
  double v[2] = {x, 0.0};
  spline_->getVector(v);
  // Coordinates from files may be anything; a curve that answers no number
  // leaves the value.
  return std::isnan(v[1]) ? x : v[1];
}
