/*
 * Builds the panel from the levels parameter table and copies each edited field to its slider.
 */
#include "HistogramInterface.h"

#include "CorrectionParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(HistogramInterface, Interface)

HistogramInterface::HistogramInterface() : SliderFieldInterface(histogram::parameters()) {}

void HistogramInterface::textDidChange(int row) { copyFieldToSlider(row); }
