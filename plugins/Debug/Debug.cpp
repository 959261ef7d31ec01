/*
 * Registers the module's principal class and the parameter tables of its three operations, and
 * lists their root names for the host.
 */
#include "Debug.h"

#include "DebugParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Debug, BundleMain)
OV_REGISTER_PARAMETERS(bitmanipulator::parameters)
OV_REGISTER_PARAMETERS(selectchannel::parameters)
OV_REGISTER_PARAMETERS(premultiply::parameters)

// ".M" marks a modifier.
std::vector<std::string> Debug::bundleClassRootNames() const {
  return {bitmanipulator::rootName, premultiply::rootName + ".M", selectchannel::rootName};
}
