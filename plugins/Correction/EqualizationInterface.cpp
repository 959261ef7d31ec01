/*
 * Builds the panel's rows from the equalization parameter table and copies each edited field to
 * its slider.
 */
#include "EqualizationInterface.h"

#include "CorrectionParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(EqualizationInterface, Interface)

EqualizationInterface::EqualizationInterface() : SliderFieldInterface(equalization::parameters()) {}

void EqualizationInterface::textDidChange(int row) { copyFieldToSlider(row); }
