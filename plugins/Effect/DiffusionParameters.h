#pragma once
// The parameters of the "Diffusion" root, declared once in its table
// (engine/modules/ParameterTable.h): the rectangle each pixel is taken from.
#include "engine/modules/ParameterTable.h"
#include "kit/HVMeasurementUnit.h"

#include <string>

namespace diffusion {
inline const std::string rootName = "Diffusion";
inline const std::string widthKey = "Width";
inline const std::string heightKey = "Height";
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .length(widthKey, 5.0, 0.0, 30.0, HVMeasurementUnit::point)
                                          .length(heightKey, 5.0, 0.0, 30.0, HVMeasurementUnit::point);
  return table;
}
}  // namespace diffusion
