/*
 * Registers the Process module's class and parameters, and names its one root.
 */
#include "Process.h"

#include "ProcessParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Process, BundleMain)
OV_REGISTER_PARAMETERS(process::parameters)

std::vector<std::string> Process::bundleClassRootNames() const { return {process::rootName}; }
