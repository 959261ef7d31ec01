#pragma once
// The principal class of the Texture module: generators that ignore the
// pixels they are given and compute a texture (gradients, fractals, a
// formula) or fill with an image.
#include "engine/modules/BundleMain.h"

class Texture : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override;
};
