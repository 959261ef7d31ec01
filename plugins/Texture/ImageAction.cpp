/*
 * Picks the image, works out where its origin lies in the layer and sets up the reading that
 * ImageFillAction serves pixels from. A pasteboard image is taken already when the data is read, a
 * file only in preLaunchMainThread().
 */
#include "ImageAction.h"

#include "TextureParameters.h"
#include "engine/core/ActionData.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(ImageAction, Action)

void ImageAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ImageFillAction::initWithEngineData(data);
  if (!data) return;
  align = data->intForKey(imagefill::alignmentKey);
  if (align < 0 || align > 8) align = 0;
  repeat = data->boolForKey(imagefill::repeatKey);
  useImageFile = data->boolForKey(imagefill::useImageFileKey);
  tile.reset();
  if (!useImageFile) {
    tile = pasteboardBitmap();
    return;
  }
  const PlistValue name = data->objectForKey(imagefill::imageFileKey);
  file = resolvedPath(name.isString() ? name.asString() : "");
}

void ImageAction::preLaunchMainThread() {
  ImageFillAction::preLaunchMainThread();
  // The user's own file, read only as an image through the loaders.
  if (useImageFile) tile = file.empty() ? nullptr : OBitmap::imageRepWithContentsOfFile<OBitmap>(file);
  // Returning here leaves the interpolator unset, and serve() then answers the source's own
  // pixels.
  if (!tile || !source) return;
  // This must come first: the offsets below and the kernels both use sx and sy.
  takeScale(source->dpi());
  // Column and row become 0, 0.5 or 1, the share of the free space before the image. Alignment 5
  // gives 1 and 0.5: in a 1000 by 600 layer, a 400 by 200 image at scale 2 covers 200 by 100
  // pixels, so dx is 800 and dy 250. An image larger than the layer gives negative offsets.
  const double column = (align % 3) / 2.0, row = (align / 3) / 2.0;
  dx = int(HVRound(column * (source->width() - tile->width() / sx)));
  dy = int(HVRound(row * (source->height() - tile->height() / sy)));
  makeInterpolator(repeat ? PixelCache::kWrapTile : PixelCache::kWrapZero);
}
