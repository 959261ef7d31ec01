#pragma once
// The principal class of the Edge module: neighbourhood filters that compute
// each result pixel from the source pixels around it. It only names the
// operations; each root R has the classes R + "Action" and R + "Interface",
// which the module registers as it brings them.
#include "engine/modules/BundleMain.h"

class Edge : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
