#pragma once
// The principal class of the Basic module: point operations that paint a
// colour, key out a background or replace a colour, and the two brushes
// that clone from a picked source and restore earlier pixels.
#include "engine/modules/BundleMain.h"

class Basic : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
