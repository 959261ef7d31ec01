#pragma once
// The principal class of the Reduction module: two modifiers that reduce
// the main layer's colours to a small palette.
#include "engine/modules/BundleMain.h"

class Reduction : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
