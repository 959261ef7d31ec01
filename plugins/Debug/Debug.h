#pragma once
// The principal class of the Debug module: diagnostic operations on the raw
// values of a layer.
#include "engine/modules/BundleMain.h"

class Debug : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
