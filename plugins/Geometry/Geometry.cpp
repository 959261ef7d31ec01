/*
 * Registers the module's principal class, which names the roots whose action and panel classes it
 * holds.
 */
#include "Geometry.h"

#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Geometry, BundleMain)

std::vector<std::string> Geometry::bundleClassRootNames() const {
  return {"Flip", "Offset", "Rotate", "Scale", "DistortFunction", "ThreePointMapping", "FourPointMapping"};
}
