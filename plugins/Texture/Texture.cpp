/*
 * Announces the module's textures to the program: the macros register each one's parameter set,
 * and bundleClassRootNames() lists the matching root names.
 */
#include "Texture.h"

#include "TextureParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Texture, BundleMain)
OV_REGISTER_PARAMETERS(lineargradient::parameters)
OV_REGISTER_PARAMETERS(radialgradient::parameters)
OV_REGISTER_PARAMETERS(distancegradient::parameters)
OV_REGISTER_PARAMETERS(fractal::juliaParameters)
OV_REGISTER_PARAMETERS(fractal::mandelbrotParameters)
OV_REGISTER_PARAMETERS(formula::parameters)
OV_REGISTER_PARAMETERS(imagefill::imageParameters)
OV_REGISTER_PARAMETERS(imagefill::tileParameters)

std::vector<std::string> Texture::bundleClassRootNames() const {
  // Each family registered above has its root name here; a new texture needs an entry in both
  // places.
  return {imagefill::imageRootName,   fractal::juliaRootName,      lineargradient::rootName,
          radialgradient::rootName,    fractal::mandelbrotRootName, imagefill::tileRootName,
          formula::rootName,           distancegradient::rootName};
}
