#pragma once
// The principal class of the Sample module: two small operations, one of
// each usual kind of module code.
#include "engine/modules/BundleMain.h"

class Sample : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
