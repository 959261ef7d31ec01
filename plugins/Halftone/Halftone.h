#pragma once
// The principal class of the Halftone module: ordered dithers and screens.
#include "engine/modules/BundleMain.h"

class Halftone : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
