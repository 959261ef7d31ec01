/*
 * Paints with pixels taken from another place, using the source layer and point held by
 * CloningInterface. initWithEngineData fetches the layer, preLaunchMainThread builds the mapping
 * and the interpolator, brushDownAt fixes the origin of the stroke, and the pixel methods then map
 * target positions into the source bitmap. Near-identity mappings copy whole runs, others
 * interpolate pixel by pixel, and a source of the other colour kind goes through a scratch row.
 */
#include "CloningAction.h"

#include <algorithm>
#include <cmath>

#include "BasicParameters.h"
#include "CloningInterface.h"
#include "document/layers/Layer.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"
#include "raster/PixelColor.h"
#include "raster/PixelInterpolation.h"
#include "raster/ResamplingKernel.h"

OV_REGISTER_CLASS(CloningAction, Action)

void CloningAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  fixedOffset = data ? data->boolForKey(cloning::fixedOffsetKey) : true;
  originalLayer = CloningInterface::sourceLayer();
  original = originalLayer ? originalLayer->bitmap() : nullptr;
  // A layer without a bitmap counts as no source at all.
  if (!original) originalLayer.reset();
}

void CloningAction::preLaunchMainThread() {
  Action::preLaunchMainThread();
  const NSPoint s = CloningInterface::sourcePoint();
  dx = s.x;
  dy = s.y;
  // Maps an offset on the target layer to the page and from there into the source layer.
  // Translations are left out because the source and destination points supply the position.
  transform = HVAffineTransform::identityTransform();
  if (layer) transform.appendTransform(layer->transform().untranslatedTransform());
  if (originalLayer) transform.appendTransform(originalLayer->transform().untranslatedTransform().inverseTransform());
  double a[6];
  transform.getMatrix(a);
  // The length of one target step measured in source pixels, along x here and along y below. A
  // value of 2 means the source is shrunk by half, so its kernel gets 0.5.
  sx = std::sqrt(a[0] * a[0] + a[3] * a[3]);
  sy = std::sqrt(a[1] * a[1] + a[4] * a[4]);
  fastAccess = std::fabs(a[4] - 1) + std::fabs(a[3]) + std::fabs(a[1]) + std::fabs(a[0] - 1) < 0.0001;
  if (!original) return;
  crossKind_ = original->isCMYKA() != isCMYKA();
  // The scratch row is of the source's kind and holds one row of the action's width.
  if (crossKind_) {
    const size_t n = size_t(std::max(1, width()));
    if (original->isCMYKA())
      cmykaScratch_.resize(n);
    else
      rgbaScratch_.resize(n);
  }
  interpolator = std::make_shared<PixelInterpolation>(original);
  interpolator->setWrapMode(PixelCache::kWrapTile);
  // T counts source pixels per target pixel; the kernels take target over source.
  interpolator->setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(sx > 0 ? 1 / sx : 1));
  interpolator->setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(sy > 0 ? 1 / sy : 1));
}

void CloningAction::brushDownAt(float x, float y) {
  Action::brushDownAt(x, y);
  // With a fixed offset the first stroke sets the destination and later ones keep it. Say the
  // source point is (100, 100), the first stroke starts at (10, 10) and the mapping is the
  // identity: a second stroke at (50, 50) then reads from (140, 140), but from (100, 100) again
  // without the fixed offset.
  if (!fixedOffset || !CloningInterface::hasDestinationPoint()) CloningInterface::setDestinationPoint(NSPoint{x, y});
  const NSPoint d = CloningInterface::destinationPoint();
  ox = -double(d.x);
  oy = -double(d.y);
}

template <class Pixel>
void CloningAction::cloneRun(Pixel* pixels, int x, int y, int count) {
  // No interpolator means no clone source, so the action's own input passes through unchanged.
  if (!interpolator) {
    if constexpr (sizeof(Pixel) == sizeof(RGBAPixel))
      source->getRGBAPixel(pixels, x, y, count);
    else
      source->getCMYKAPixel(pixels, x, y, count);
    return;
  }
  PixelInterpolation& in = *interpolator;
  if (fastAccess) {
    const QPointF p = transform.transformPoint(QPointF(float(ox + x), float(oy + y)));
    // Only the run's first pixel is mapped, as the rest follow one by one. floor(v + 0.5) also
    // rounds negative positions to the nearest pixel, where a plain cast would cut towards zero.
    const int col = int(std::floor(dx + p.x() + 0.5)), row = int(std::floor(dy + p.y() + 0.5));
    if constexpr (sizeof(Pixel) == sizeof(RGBAPixel))
      in.getRGBAPixel(pixels, col, row, count);
    else
      in.getCMYKAPixel(pixels, col, row, count);
    return;
  }
  // The linear part applied directly: x' = a0·u + a1·v, y' = a3·u + a4·v.
  double a[6];
  transform.getMatrix(a);
  const double v = oy + y;
  for (int i = 0; i < count; ++i) {
    const double u = ox + x + i;
    const double px = dx + a[0] * u + a[1] * v + a[2], py = dy + a[3] * u + a[4] * v + a[5];
    if constexpr (sizeof(Pixel) == sizeof(RGBAPixel))
      in.getInterpolatedRGBAPixel(pixels + i, px, py);
    else
      in.getInterpolatedCMYKAPixel(pixels + i, px, py);
  }
}

// Reads the run in the source's own colour kind, then converts it. Alpha is copied after the
// conversion so that it is exactly the source's.
void CloningAction::cloneRunConverted(RGBAPixel* pixels, int x, int y, int count) {
  CMYKAPixel* from = cmykaScratch_.data();
  cloneRun(from, x, y, count);
  for (int i = 0; i < count; ++i) {
    HVConvertCMYKAToRGBAPixel(from + i, pixels + i);
    pixels[i].a = from[i].a;
  }
}

void CloningAction::cloneRunConverted(CMYKAPixel* pixels, int x, int y, int count) {
  RGBAPixel* from = rgbaScratch_.data();
  cloneRun(from, x, y, count);
  for (int i = 0; i < count; ++i) {
    HVConvertRGBAToCMYKAPixel(from + i, pixels + i, 255);
    pixels[i].a = from[i].a;
  }
}

void CloningAction::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  // A run longer than the scratch row skips the conversion path, which would write past the
  // buffer's end.
  if (crossKind_ && interpolator && count <= int(cmykaScratch_.size()))
    cloneRunConverted(pixels, x, y, count);
  else
    cloneRun(pixels, x, y, count);
}

void CloningAction::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (crossKind_ && interpolator && count <= int(rgbaScratch_.size()))
    cloneRunConverted(pixels, x, y, count);
  else
    cloneRun(pixels, x, y, count);
}

void CloningAction::postEndMainThread() {
  // Also puts cloneRun back to passing its input through until the next launch.
  interpolator.reset();
  transform = HVAffineTransform::identityTransform();
  Action::postEndMainThread();
}
