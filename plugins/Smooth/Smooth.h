#pragma once
// The principal class of the Smooth module: blurs, noise removal and the
// repair of banding, dithering and interlacing. Each root R has the classes
// R + "Action" and R + "Interface", registered as the module brings them.
#include "engine/modules/BundleMain.h"

class Smooth : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
