/*
 * Binds the shared slider-and-field panel to the brightness table and keeps a slider in step with
 * typing.
 */
#include "BrightnessInterface.h"

#include "CorrectionParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(BrightnessInterface, Interface)

BrightnessInterface::BrightnessInterface() : SliderFieldInterface(brightness::parameters()) {}

void BrightnessInterface::textDidChange(int row) { copyFieldToSlider(row); }
