/*
 * Returns the fade function setupBitmap kept, or chooses one afresh.
 */
#include "raster/HVBitmapPixelFunctions.h"

HVPixelFunction pixelFadeFunction(HVBitmap& bitmap) {
  if (!bitmap.initialized()) bitmap.setupBitmap();
  if (HVPixelFunction kept = bitmap.cache().fade) return kept;
  return HVChoosePixelFunctions(bitmap).fade;
}
