#pragma once
// The principal class of the Correction module: colour corrections, each a
// point operation or a per-pixel operation on the colour channels. Each
// root R has the classes R + "Action" and R + "Interface", which the module
// registers as it brings them.
#include "engine/modules/BundleMain.h"

class Correction : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
