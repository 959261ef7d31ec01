#pragma once
// The principal class of the Geometry module: actions that read the layer at
// other positions (flip, offset, rotate, scale, distortion by formula and
// the three- and four-point mappings). Each root R has the classes
// R + "Action" and R + "Interface".
#include "engine/modules/BundleMain.h"

class Geometry : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
