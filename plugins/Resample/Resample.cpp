/*
 * Registers the module's principal class and the parameter tables of its six modifiers, and lists
 * the root names from which the module's panels and engines are found.
 */
#include "Resample.h"

#include "ResampleParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Resample, BundleMain)

OV_REGISTER_PARAMETERS(resample::colorspace::parameters)
OV_REGISTER_PARAMETERS(resample::crop::parameters)
OV_REGISTER_PARAMETERS(resample::resize::parameters)
OV_REGISTER_PARAMETERS(resample::resampling::parameters)
OV_REGISTER_PARAMETERS(resample::setdpi::parameters)
OV_REGISTER_PARAMETERS(resample::setcompression::parameters)

std::vector<std::string> Resample::bundleClassRootNames() const {
  return {"Colorspace.M", "Crop.M", "Resize.M", "Resample.M", "SetDpi.M", "SetCompression.M"};
}
