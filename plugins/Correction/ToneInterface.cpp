/*
 * Builds the tone panel on the tone table; an edit recopies all rows, so the row number goes
 * unused.
 */
#include "ToneInterface.h"

#include "CorrectionParameters.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(ToneInterface, Interface)

ToneInterface::ToneInterface() : SliderFieldInterface(tone::parameters()) {}

void ToneInterface::textDidChange(int) {
  for (int row = 0; row < int(sliderMatrix.size()); ++row) copyFieldToSlider(row);
}
