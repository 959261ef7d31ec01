#pragma once
// One correction curve of an action: the spline under a key of its data,
// evaluated at an input. A key without a usable spline is the identity.
#include <memory>
#include <string>

class EngineData;
class HVConstantSpline;

class SplineCurve {
 public:
  // Main thread, from the action's copy of the data.
  void read(const EngineData& data, const std::string& key);
  // The curve's y at x; outside the samples the end samples hold.
  double operator()(double x) const;
  const std::shared_ptr<HVConstantSpline>& spline() const { return spline_; }

 private:
  std::shared_ptr<HVConstantSpline> spline_;  // owned by this action alone
};
