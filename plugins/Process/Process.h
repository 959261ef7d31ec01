#pragma once
// The principal class of the Process module: one action, "Process", a
// compound action whose steps are other modules' saved actions.
#include "engine/modules/BundleMain.h"

class Process : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
