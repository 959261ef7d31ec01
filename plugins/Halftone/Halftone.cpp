/*
 * Registers the module's principal class and its six parameter tables. The root names returned
 * here are the constants those tables are built with, so a new root needs both a registration and
 * an entry.
 */
#include "Halftone.h"

#include "HalftoneParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Halftone, BundleMain)
OV_REGISTER_PARAMETERS(halftone::regularParameters)
OV_REGISTER_PARAMETERS(halftone::mezzotintParameters)
OV_REGISTER_PARAMETERS(halftone::stochasticParameters)
OV_REGISTER_PARAMETERS(halftone::discParameters)
OV_REGISTER_PARAMETERS(halftone::lineParameters)
OV_REGISTER_PARAMETERS(halftone::squareParameters)

std::vector<std::string> Halftone::bundleClassRootNames() const {
  using namespace halftone;
  return {mezzotintRoot, regularRoot, discRoot, lineRoot, squareRoot, stochasticRoot};
}
