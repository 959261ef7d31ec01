/*
 * Supplies the Julia set's own default parameters to the shared fractal panel and asks for its
 * layout with the fields of the constant c.
 */
#include "JuliaSetInterface.h"

#include "TextureParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(JuliaSetInterface, Interface)

void JuliaSetInterface::modifyDataToReflectDefaults(EngineData& data) const {
  writeDefaults(data, fractal::juliaParameters());
}

namespace {

QWidget* buildJuliaSetNib(Interface& owner) {
  return buildFractalNib(static_cast<FractalInterface&>(owner), QStringLiteral("Julia Set"), true);
}

}  // namespace

OV_REGISTER_NIB("JuliaSet.nib", buildJuliaSetNib)
