// Parameter-file text (".ovaction" / ".ovengine" content) into the data
// reader, and every nested value that modules read from it: splines, colour
// spreads and formulas.
#include "engine/core/ActionData.h"
#include "engine/numerics/HVColorSpread.h"
#include "engine/numerics/HVConstantSpline.h"
#include "engine/numerics/HVFunctionParser.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// A dictionary is offered to both the spline and the spread reader, a string to the formula
// parser; other kinds do nothing here. Nothing recurses, so the caller passes nested values in
// itself.
void exerciseValue(const PlistValue& value) {
  if (value.isDictionary()) {
    if (auto spline = HVConstantSpline::splineFromParameterDictionary(value)) {
      double v[HVConstantSpline::maxDimension] = {};
      // The list goes below 0 and far above 1, and ends with NaN, for which ordered comparisons
      // are false, so a search by comparison must still stop.
      for (double x : {-1.0, 0.0, 0.5, 1.0, 1e300, std::nan("")}) {
        v[0] = x;
        spline->getVector(v);
      }
      spline->parameterDictionary();
    }
    // Used without a null test, unlike the spline, so this reader has to answer a spread for any
    // dictionary.
    auto spread = HVColorSpread::colorSpreadFromParameterDictionary(value);
    double v[6] = {0.5};
    spread->rgbaSpline()->getVector(v);
    spread->cmykaSpline()->getVector(v);
    spread->nearestIndexForLocation(0.5);
  } else if (value.isString()) {
    HVFunctionParser parser;
    parser.setVariableNames({"x", "y", "e"});
    parser.setFunctionString(value.asString());
    const double values[3] = {1.5, -2.0, 0.25};
    parser.resultForVariableValues(values);
    parser.replaceVariable("y", 3.0);
    parser.resultForVariableValues(values);
    parser.commandString();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  auto data = ActionData::engineDataFromDescription(text);
  data->intensity();
  data->compositingTag();
  data->filteringTag();
  data->boundsTypeTag();
  data->isMaskAction();
  data->canDefineMask();
  data->title();
  data->module();
  data->comment();
  data->lastModified();
  for (const auto& [key, value] : data->dictionary().asDictionary()) {
    data->boolForKey(key);
    data->doubleForKey(key);
    data->intForKey(key);
    data->colorForKey(key);
    exerciseValue(value);
    // One level down only: in { A = { B = "x+y"; }; } the inner dictionary is tried as a value,
    // then "x+y" as a formula.
    if (value.isDictionary())
      for (const auto& [k, nested] : value.asDictionary()) exerciseValue(nested);
  }
  // What is read must write back to text that reads as an equal data.
  auto copy = data->copy();
  // The text comes from the copy but is compared with the first data, so a loss in copy(),
  // description() or the reader ends in the trap.
  auto again = ActionData::engineDataFromDescription(copy->description());
  if (!again->isEqual(*data)) __builtin_trap();
  return 0;
}
