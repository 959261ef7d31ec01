/*
 * Registers the Keying module's principal class and parameter table, and names its one root.
 */
#include "Keying.h"

#include "KeyingParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Keying, BundleMain)
OV_REGISTER_PARAMETERS(chromacitykey::parameters)

std::vector<std::string> Keying::bundleClassRootNames() const { return {chromacitykey::rootName}; }
