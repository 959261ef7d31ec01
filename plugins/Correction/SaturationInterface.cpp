/*
 * Registers the saturation panel by name and gives the shared one-slider panel its parameter table
 * and picture name.
 */
#include "SaturationInterface.h"

#include "CorrectionParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(SaturationInterface, Interface)

SaturationInterface::SaturationInterface() : SingleSliderInterface(saturation::parameters(), "SaturationSlider") {}

const QImage& SaturationInterface::sliderImage() const {
  static const QImage image = loadSliderImage();
  return image;
}
