#pragma once
// The principal class of the Resample module: six layer modifiers, each
// with a panel root + "Interface" and an engine root + "Engine".
#include "engine/modules/BundleMain.h"

class Resample : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
