#pragma once
// The principal class of the Altura module: operations that read an
// image's brightness (or ink) as a height field.
#include "engine/modules/BundleMain.h"

class Altura : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
