#pragma once
// The parameters of the "Gamma" and "Mosaic" roots, declared once: the
// actions, the panels, the sweep and the tests take keys, defaults and
// ranges from here.
#include <cmath>
#include <string>

#include "engine/modules/ParameterTable.h"
#include "kit/HVMeasurementUnit.h"

namespace gammacorrection {

inline const std::string rootName = "Gamma";
// Values above 1 brighten; below 0.01 runs as 0.01.
inline const std::string gammaKey = "Gamma";
constexpr double kLeast = 0.01;

inline const ParameterTable& parameters() {
  static const ParameterTable table =
      ParameterTable(rootName).real(gammaKey, 1.8, kLeast, 16.0, "", {.scale = 1.0, .decimals = 2});
  return table;
}

// The slider works on a base-4 logarithmic scale: 0 is gamma 1, 1 is 4.
inline double sliderToGamma(double position) { return std::pow(4.0, position); }
inline double gammaToSlider(double gamma) { return std::log(gamma) / std::log(4.0); }

}  // namespace gammacorrection

namespace mosaic {

inline const std::string rootName = "Mosaic";
// The cell side, a length ("4.0 points"); below half a pixel it is one.
inline const std::string sizeKey = "Size";

inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName).length(sizeKey, 4.0, 0.1, 72.0, HVMeasurementUnit::point);
  return table;
}

}  // namespace mosaic
