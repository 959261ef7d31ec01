/*
 * Registers the module's principal class and the parameter tables of its three roots, whose names
 * bundleClassRootNames returns in the same order.
 */
#include "Altura.h"

#include "AlturaParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Altura, BundleMain)
OV_REGISTER_PARAMETERS(altura::lighting::parameters)
OV_REGISTER_PARAMETERS(altura::pseudocolor::parameters)
OV_REGISTER_PARAMETERS(altura::contourline::parameters)

std::vector<std::string> Altura::bundleClassRootNames() const {
  using namespace altura;
  return {lighting::rootName, pseudocolor::rootName, contourline::rootName};
}
