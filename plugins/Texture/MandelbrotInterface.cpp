/*
 * Supplies what sets the Mandelbrot panel apart from the shared fractal panel: its own default
 * parameters, and a nib made by the common builder under its name.
 */
#include "MandelbrotInterface.h"

#include "TextureParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(MandelbrotInterface, Interface)

void MandelbrotInterface::modifyDataToReflectDefaults(EngineData& data) const {
  writeDefaults(data, fractal::mandelbrotParameters());
}

namespace {

QWidget* buildMandelbrotNib(Interface& owner) {
  return buildFractalNib(static_cast<FractalInterface&>(owner), QStringLiteral("Mandelbrot"), false);
}

}  // namespace

OV_REGISTER_NIB("Mandelbrot.nib", buildMandelbrotNib)
