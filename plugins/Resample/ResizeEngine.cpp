/*
 * Gives a layer a new pixel count and keeps its resolution, so its size on the page changes with
 * it. The main thread turns the stored sizes or scale factors into whole pixel counts and creates
 * the bitmap, the worker fills it row by row, and the installation puts the layer's centre back
 * where it was.
 */
#include "ResizeEngine.h"

#include "ResampleParameters.h"
#include "document/layers/Layer.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"
#include "raster/FullBitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/PixelInterpolation.h"

#include <cmath>
#include <vector>

OV_REGISTER_CLASS(ResizeEngine, Engine)

using namespace resample::resize;

namespace {

// A pixel count from a double that stored data may make anything; a count
// beyond any bitmap is left for the size check to refuse.
int64_t pixelCount(double v) {
  // The count never falls below 1, so a tiny scale still leaves a bitmap: 0.01 * 40 = 0.4 gives 1.
  if (!(v >= 1)) return 1;  // NaN too
  return v > 4e9 ? int64_t(4e9) : int64_t(v);
}

}  // namespace

bool ResizeEngine::initWithEngineData(const EngineData& data) {
  if (!LayerModifierEngine::initWithEngineData(data)) return false;
  relative_ = data.boolForKey(relativeKey);
  proportional_ = data.boolForKey(proportionalKey);
  vertical_ = data.boolForKey(adjustVerticalKey);
  // Only the pair that the mode needs is read; the other keeps its initial values and isn't used.
  if (relative_) {
    scaleX_ = data.doubleForKey(scaleXKey);
    scaleY_ = data.doubleForKey(scaleYKey);
  } else {
    width_ = resample::measurementForKey(data, widthKey);
    height_ = resample::measurementForKey(data, heightKey);
  }
  return true;
}

void ResizeEngine::preLaunchMainThread() {
  LayerModifierEngine::preLaunchMainThread();
  if (!source_) return;
  const double dpi = layer_->dpi();
  undo_ = std::make_shared<FullBitmapUndoEntry>(layer_);
  const double srcW = source_->pixelsWide(), srcH = source_->pixelsHigh();
  int64_t w, h;
  if (!relative_) {
    w = pixelCount(HVRound(width_.valueInUnit(HVMeasurementUnit::pixel, dpi)));
    h = pixelCount(HVRound(height_.valueInUnit(HVMeasurementUnit::pixel, dpi)));
    // The following side is derived from the leading side's final count and the source's
    // proportions: a 400 x 300 source with w = 200 gets h = 300 * 200 / 400 = 150, whatever height
    // was stored.
    if (proportional_) {
      if (!vertical_)
        h = pixelCount(HVRound(srcH * double(w) / srcW));
      else
        w = pixelCount(HVRound(srcW * double(h) / srcH));
    }
  } else {
    if (proportional_) {
      if (!vertical_)
        scaleY_ = scaleX_;
      else
        scaleX_ = scaleY_;
    }
    // With a scale of 0.5, 301 pixels become 150, where the absolute branch would round 150.5.
    w = pixelCount(scaleX_ * srcW);  // truncated, not rounded
    h = pixelCount(scaleY_ * srcH);
  }
  bitmap_ = newBitmap(w, h, source_->bitsPerSample(), source_->samplesPerPixel(), source_->hasAlpha(), false,
                      source_->colorSpaceName());
  if (bitmap_) bitmap_->setDpi(dpi);
}

void ResizeEngine::runEngine() {
  if (!bitmap_) return;
  OBitmap& dst = *bitmap_;
  const int w = dst.pixelsWide(), h = dst.pixelsHigh();
  PixelInterpolation interpolation(source_);
  // Taken from the real counts, not the requested scales, so that rounding can't push the last
  // column past the source: it samples at source width - 1 / sx.
  const double sx = double(w) / source_->pixelsWide(), sy = double(h) / source_->pixelsHigh();
  interpolation.setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(sx));
  interpolation.setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(sy));
  // Near the edges the kernel reaches beyond the source; clamping repeats the border pixels there,
  // so the edges don't fade as they would with zeros.
  interpolation.setWrapMode(PixelCache::kWrapClamp);
  const bool cmyka = interpolation.isCMYKA();
  // Only the buffer for the source's colour model gets a row of pixels; the other stays empty.
  std::vector<CMYKAPixel> cmykaRow(cmyka ? size_t(w) : 0);
  std::vector<RGBAPixel> rgbaRow(cmyka ? 0 : size_t(w));
  // Destination pixel (i, y) samples source position (i / sx, y / sy).
  for (int y = 0; y < h; ++y) {
    if (cmyka) {
      interpolation.getInterpolatedCMYKAPixel(cmykaRow.data(), 0.0, y / sy, 1 / sx, w);
      dst.putCMYKAPixel(cmykaRow.data(), 0, y, w);
    } else {
      interpolation.getInterpolatedRGBAPixel(rgbaRow.data(), 0.0, y / sy, 1 / sx, w);
      dst.putRGBAPixel(rgbaRow.data(), 0, y, w);
    }
    if (!rowDone(y + 1, h)) return;
  }
  progress_ = 1.0;
}

void ResizeEngine::installResult() {
  // Read before the base class installs the bitmap, because a new pixel count under the same
  // transform moves the centre.
  const QPointF center = layer_->centerPoint();
  LayerModifierEngine::installResult();
  layer_->setCenterPoint(center);
}
