/*
 * Supplies what sets the four table-driven panels apart: each class returns its root's parameter
 * table, and one shared builder is registered under every panel's nib name. Labels and choices
 * refine the rows where the plain key would not do.
 */
#include "SmoothRowsInterfaces.h"

#include "SmoothParameters.h"
#include "engine/modules/InterfaceNibs.h"
#include "platform/ClassRegistry.h"

#include <map>

OV_REGISTER_CLASS(MedianInterface, Interface)
OV_REGISTER_CLASS(AntiBandingInterface, Interface)
OV_REGISTER_CLASS(DeditherInterface, Interface)
OV_REGISTER_CLASS(DeinterlaceInterface, Interface)

std::string SmoothRowsInterface::labelFor(const std::string& key) const {
  static const std::map<std::string, std::string> labels{
      {smooth::median::centerWeightKey, "Centre weight"},
      {smooth::antibanding::levelKey, "Tolerance"},
  };
  // A key without an entry is its own label, so "Width" shows as it stands.
  const auto it = labels.find(key);
  return it == labels.end() ? key : it->second;
}

const ParameterTable& MedianInterface::parameters() const { return smooth::median::parameters(); }
const ParameterTable& AntiBandingInterface::parameters() const {
  return smooth::antibanding::antiBandingParameters();
}
// The keys and ranges are those of anti-banding, but the defaults are 4 points and 0.04 instead of
// 15 and 0.005.
const ParameterTable& DeditherInterface::parameters() const { return smooth::antibanding::deditherParameters(); }
const ParameterTable& DeinterlaceInterface::parameters() const { return smooth::deinterlace::parameters(); }

std::vector<ParameterRowsInterface::Choice> DeinterlaceInterface::choices() const {
  // "Even rows" stands for false and "Odd rows" for true, the default.
  return {{smooth::deinterlace::oddLinesKey, "Replace", {"Even rows", "Odd rows"}}};
}

OV_REGISTER_NIB("Median.nib", buildParameterRowsNib)
OV_REGISTER_NIB("AntiBanding.nib", buildParameterRowsNib)
OV_REGISTER_NIB("Dedither.nib", buildParameterRowsNib)
OV_REGISTER_NIB("Deinterlace.nib", buildParameterRowsNib)
