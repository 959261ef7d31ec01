#pragma once
// The principal class of the Keying module: the chromaticity key.
#include "engine/modules/BundleMain.h"

class Keying : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
