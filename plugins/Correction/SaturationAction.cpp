/*
 * Scales each pixel's colour channels about its grey level: the stored value becomes a factor,
 * preLaunchExecThread turns the factor into a table, and the row methods only look up. Alpha and
 * black stay unchanged.
 */
#include "SaturationAction.h"

#include "CorrectionParameters.h"
#include "GreyDistanceTable.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelRow.h"

OV_REGISTER_CLASS(SaturationAction, Action)

void SaturationAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  wantsRow = true;
  if (!data) return;
  saturation = distanceFactor(data->doubleForKey(saturation::saturationKey));
}

void SaturationAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  // The row methods index the table unchecked, so it must be filled first.
  transfer = greyDistanceTable(saturation, saturation);
}

void SaturationAction::getRGBAPixel(RGBAPixel* pixels, int, int, int count) {
  const uint8_t* t = transfer.data();
  for (int i = 0; i < count; ++i) {
    RGBAPixel& p = pixels[i];
    // Taken before any channel is overwritten: 200, 100, 100 gives 125, which factor 0 puts in all
    // three.
    const uint8_t* row = t + greyLevel(p.r, p.g, p.b) * 256;
    p.r = row[p.r];
    p.g = row[p.g];
    p.b = row[p.b];
  }
}

void SaturationAction::getCMYKAPixel(CMYKAPixel* pixels, int, int, int count) {
  const uint8_t* t = transfer.data();
  for (int i = 0; i < count; ++i) {
    CMYKAPixel& p = pixels[i];
    const uint8_t* row = t + greyLevel(p.c, p.m, p.y) * 256;
    p.c = row[p.c];
    p.m = row[p.m];
    p.y = row[p.y];
  }
}
