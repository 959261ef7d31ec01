/*
 * Registers the module's main class, which lists the root names the module offers.
 */
#include "Smooth.h"

#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Smooth, BundleMain)

std::vector<std::string> Smooth::bundleClassRootNames() const {
  return {"BoxBlur", "Deinterlace", "GaussianBlur", "Median", "NoiseReduction", "AntiBanding", "BoundBlur", "Dedither"};
}
