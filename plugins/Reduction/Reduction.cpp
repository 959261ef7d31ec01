/*
 * Registers the module's principal class and both parameter tables, and names the two modifiers'
 * root classes.
 */
#include "Reduction.h"

#include "ReductionParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Reduction, BundleMain)
OV_REGISTER_PARAMETERS(reduction::quantize::parameters)
OV_REGISTER_PARAMETERS(reduction::posterize::parameters)

std::vector<std::string> Reduction::bundleClassRootNames() const { return {"Quantize.M", "Posterize.M"}; }
