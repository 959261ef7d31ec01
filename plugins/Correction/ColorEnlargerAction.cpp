/*
 * Reduces the four filtration settings to one offset per colour channel, then shifts light and ink
 * by that offset in opposite directions. The work is done once at the start, so the transfer
 * function only adds.
 */
#include "ColorEnlargerAction.h"

#include "CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

#include <cmath>
#include "raster/PixelRow.h"

OV_REGISTER_CLASS(ColorEnlargerAction, Action)

using namespace colorenlarger;

void ColorEnlargerAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ChannelMapAction::initWithEngineData(data);
  if (!data) return;
  // Values come from files: what is not a number acts as 0, the identity.
  auto read = [&](const std::string& key) {
    const double v = data->doubleForKey(key);
    return std::isfinite(v) ? v : 0.0;
  };
  const double cyan = read(cyanKey), magenta = read(magentaKey), yellow = read(yellowKey),
               luminosity = read(luminosityKey);
  const double wR = HVWeightR / 256.0, wG = HVWeightG / 256.0, wB = HVWeightB / 256.0;
  // The common part of the shifts, which is taken out of each. With weights that add up to 1,
  // equal filtrations of 0.2 give l = 0.2 and cancel out; a luminosity of 0.1 alone makes each
  // offset -0.1 and so brightens light by 0.1.
  const double l = wR * cyan + wG * magenta + wB * yellow + luminosity;
  cyanOffset = cyan - l;
  magentaOffset = magenta - l;
  yellowOffset = yellow - l;
}

void ColorEnlargerAction::getTransferFunction(double values[8], double x) {
  values[0] = x - cyanOffset;
  values[1] = x - magentaOffset;
  values[2] = x - yellowOffset;
  values[4] = x + cyanOffset;
  values[5] = x + magentaOffset;
  values[6] = x + yellowOffset;
  // Alpha and black pass through unchanged.
  values[3] = values[7] = x;
}
