/*
 * Registers the bundle's principal class and both parameter tables, and lists the two root names
 * the bundle offers.
 */
#include "Sample.h"

#include "SampleParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Sample, BundleMain)
OV_REGISTER_PARAMETERS(gammacorrection::parameters)
OV_REGISTER_PARAMETERS(mosaic::parameters)

std::vector<std::string> Sample::bundleClassRootNames() const { return {gammacorrection::rootName, mosaic::rootName}; }
