/*
 * Announces the module to the registry: its principal class, the parameter tables of its
 * corrections and the root names under which they are offered. A new correction with parameters of
 * its own needs both a table here and a name in the list.
 */
#include "Correction.h"

#include "CorrectionParameters.h"
#include "platform/ClassRegistry.h"

// Thirteen tables stand against thirteen roots below: each mixer and each curve variant has its
// own.
OV_REGISTER_CLASS(Correction, BundleMain)
OV_REGISTER_PARAMETERS(brightness::parameters)
OV_REGISTER_PARAMETERS(colorenlarger::parameters)
OV_REGISTER_PARAMETERS(channelconversion::rgbParameters)
OV_REGISTER_PARAMETERS(channelconversion::cmykParameters)
OV_REGISTER_PARAMETERS(histogram::parameters)
OV_REGISTER_PARAMETERS(equalization::parameters)
OV_REGISTER_PARAMETERS(hueshift::parameters)
OV_REGISTER_PARAMETERS(saturation::parameters)
OV_REGISTER_PARAMETERS(tone::parameters)
OV_REGISTER_PARAMETERS(curves::curveParameters)
OV_REGISTER_PARAMETERS(curves::alphaParameters)
OV_REGISTER_PARAMETERS(curves::rgbParameters)
OV_REGISTER_PARAMETERS(curves::cmykParameters)

std::vector<std::string> Correction::bundleClassRootNames() const {
  // Plain action roots; the menu orders them by display name, not by this list.
  return {"Brightness",      "ChannelConversionRGB",  "ColorEnlarger",        "CorrectionCurve",
          "CorrectionCurveRGB", "Histogram",          "Saturation",           "ChannelConversionCMYK",
          "CorrectionCurveAlpha", "CorrectionCurveCMYK", "Equalization",      "HueShift",
          "Tone"};
}
