/*
 * Registers the module's principal class and five parameter tables, and names the module's root
 * classes.
 */
#include "Basic.h"

#include "BasicParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Basic, BundleMain)
OV_REGISTER_PARAMETERS(colorfill::parameters)
OV_REGISTER_PARAMETERS(alphakey::parameters)
OV_REGISTER_PARAMETERS(replace::parameters)
OV_REGISTER_PARAMETERS(cloning::parameters)
OV_REGISTER_PARAMETERS(undobrush::parameters)

std::vector<std::string> Basic::bundleClassRootNames() const {
  // DocFormat.M is listed as a root but has no table registered above.
  return {cloning::rootName, colorfill::rootName, replace::rootName, undobrush::rootName, "DocFormat.M",
          alphakey::rootName};
}
