/*
 * Translates between spline class names and pop-up tags, and turns stored dictionaries into curves
 * after checking their kind and dimension. Both directions of the translation use one list, so
 * they cannot disagree.
 */
#include "SplineKinds.h"

#include "engine/numerics/HVConstantSpline.h"
#include "engine/numerics/HVLinearSpline.h"
#include "platform/ClassRegistry.h"
#include "platform/PropertyList.h"

#include <array>

namespace {

// The position in this list is the tag, so reordering it would change what the pop-up items
// select.
const std::array<const char*, 5> kinds = {"HVConstantSpline", "HVLinearSpline", "HVCatmullRomSpline",
                                          "HVTrigonometricSpline", "HVGammaApproximation"};

}  // namespace

int tagForClass(const std::string& className) {
  for (size_t tag = 0; tag < kinds.size(); ++tag)
    if (className == kinds[tag]) return int(tag);
  return 0;
}

std::string classForTag(int tag) { return tag >= 0 && tag < int(kinds.size()) ? kinds[size_t(tag)] : kinds[0]; }

std::string classNameOf(const HVConstantSpline& spline) { return ClassRegistry::shared().nameOf(spline); }

std::shared_ptr<HVConstantSpline> curveFromDictionary(const PlistValue& dictionary) {
  if (!dictionary.isDictionary()) return nullptr;
  // Only the five kinds: another module's spline class is not a curve kind.
  const PlistValue name = dictionary.objectForKey("SplineClass");
  // The round trip catches unknown names: "Other" gets tag 0, which gives back "HVConstantSpline",
  // a different name. The tag alone could not tell the two apart.
  if (!name.isString() || classForTag(tagForClass(name.asString())) != name.asString()) return nullptr;
  auto spline = HVConstantSpline::splineFromParameterDictionary(dictionary);
  if (!spline || spline->dimension() != 2) return nullptr;
  return spline;
}

PlistValue identityCurveDictionary() {
  HVLinearSpline spline(2);
  const double ends[2][2] = {{0, 0}, {1, 1}};
  spline.addSample(ends[0]);
  spline.addSample(ends[1]);
  return spline.parameterDictionary();
}
