#pragma once
// The principal class of the Effect module: its one root, "Diffusion".
#include "engine/modules/BundleMain.h"

class Effect : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
