/*
 * Sets up a one-slider panel from the hue shift table; the slider's picture loads on first
 * request.
 */
#include "HueShiftInterface.h"

#include "CorrectionParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(HueShiftInterface, Interface)

HueShiftInterface::HueShiftInterface() : SingleSliderInterface(hueshift::parameters(), "HueSlider") {}

const QImage& HueShiftInterface::sliderImage() const {
  static const QImage image = loadSliderImage();
  return image;
}
