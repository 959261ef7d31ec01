/*
 * Redraws a layer as an upright bitmap in three stages. The main thread sizes the new bitmap from
 * the bounding box and keeps copies of the layer's transform and resolution; the worker walks the
 * new pixels and fetches each from its place in the old bitmap; the installation then swaps in the
 * transform that lays the new grid over the box. Without a bitmap from the first stage the worker
 * does nothing.
 */
#include "ResampleEngine.h"

#include "ResampleParameters.h"
#include "document/layers/Layer.h"
#include "platform/ClassRegistry.h"
#include "raster/FullBitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/PixelInterpolation.h"

#include <algorithm>
#include <array>
#include <cmath>

OV_REGISTER_CLASS(ResampleEngine, Engine)

bool ResampleEngine::initWithEngineData(const EngineData& data) {
  if (!LayerModifierEngine::initWithEngineData(data)) return false;
  dpi_ = data.doubleForKey(resample::dpiKey);
  return true;
}

void ResampleEngine::preLaunchMainThread() {
  LayerModifierEngine::preLaunchMainThread();
  if (!source_) return;
  // Stored data may hold what the panel never writes.
  if (!std::isfinite(dpi_) || dpi_ <= 0) return refuse();
  undo_ = std::make_shared<FullBitmapUndoEntry>(layer_);
  const QRectF box = layer_->boundingBox();
  const float bx = float(box.x()), by = float(box.y()), bw = float(box.width()), bh = float(box.height());
  // The box is measured in points, 72 to the inch: 100 points at 144 dpi become 200 pixels.
  const double w = std::floor(dpi_ / 72 * bw + 0.5), h = std::floor(dpi_ / 72 * bh + 0.5);
  // The negated test also sends NaN to the minimum of 2, and the cap keeps the cast within
  // int64_t.
  const int64_t wide = !(w >= 2) ? 2 : (w > 4e9 ? int64_t(4e9) : int64_t(w));
  const int64_t high = !(h >= 2) ? 2 : (h > 4e9 ? int64_t(4e9) : int64_t(h));
  // The result has alpha even when the source has none, since a rotated layer leaves the corners
  // of its box empty.
  const int samples = source_->samplesPerPixel() + (source_->hasAlpha() ? 0 : 1);
  bitmap_ = newBitmap(wide, high, source_->bitsPerSample(), samples, true, false, source_->colorSpaceName());
  if (!bitmap_) return;
  // The new bitmap's own resolution follows the data, like the layer's.
  bitmap_->setDpi(dpi_);
  transform_ = HVAffineTransform::translationTransform(bx, by);
  // Divides by the rounded pixel counts, not by the resolution, so that the grid fills the box
  // exactly: 100.3 points over 100 pixels scale by 1.003.
  transform_.appendScaleBy(double(bw) / double(wide), double(bh) / double(high));
  layerTransform_ = layer_->transform();
  layerDpi_ = layer_->dpi();
}

void ResampleEngine::runEngine() {
  if (!bitmap_) return;
  OBitmap& dst = *bitmap_;
  const int w = dst.pixelsWide(), h = dst.pixelsHigh();
  // New pixel coordinates to old ones.
  HVAffineTransform toOld = layerTransform_.inverseTransform();
  toOld.appendTransform(transform_);
  double a[6];
  toOld.getMatrix(a);
  PixelInterpolation interpolation(source_);
  const double scale = dpi_ / layerDpi_;
  interpolation.setHorizontalResamplingKernel(std::make_shared<ResamplingKernel>(scale));
  interpolation.setVerticalResamplingKernel(std::make_shared<ResamplingKernel>(scale));
  interpolation.setWrapMode(PixelCache::kWrapZero);
  const bool cmyka = interpolation.isCMYKA();
  // a[3] is the step in old y for one new pixel to the right. Below the limit a whole chunk can be
  // read along one old row, drifting at most 256 * 1e-5, about 0.003 pixels, before y0 is
  // advanced.
  const bool skewed = std::fabs(a[3]) > 1e-5;  // new rows are not parallel to old rows
  constexpr int kChunk = 256;
  std::array<RGBAPixel, kChunk> rgba{};
  std::array<CMYKAPixel, kChunk> cmyk{};
  for (int y = 0; y < h; ++y) {
    // Each row starts from the matrix again, so errors from adding up steps don't pass from row to
    // row.
    double x0 = float(a[0] * 0.0 + a[1] * y + a[2]);
    double y0 = float(a[3] * 0.0 + a[4] * y + a[5]);
    for (int i = 0; i < w; i += kChunk) {
      const int n = std::min(kChunk, w - i);
      if (cmyka) {
        for (int k = 0; k < n; ++k, x0 += a[0], y0 += a[3]) interpolation.getInterpolatedCMYKAPixel(&cmyk[size_t(k)], x0, y0);
        dst.putCMYKAPixel(cmyk.data(), i, y, n);
      } else if (skewed) {
        for (int k = 0; k < n; ++k, x0 += a[0], y0 += a[3]) interpolation.getInterpolatedRGBAPixel(&rgba[size_t(k)], x0, y0);
        dst.putRGBAPixel(rgba.data(), i, y, n);
      } else {
        interpolation.getInterpolatedRGBAPixel(rgba.data(), x0, y0, a[0], n);
        x0 += n * a[0];
        y0 += n * a[3];
        dst.putRGBAPixel(rgba.data(), i, y, n);
      }
    }
    if (!rowDone(y + 1, h)) return;
  }
  progress_ = 1.0;
}

void ResampleEngine::installResult() {
  LayerModifierEngine::installResult();
  layer_->setTransform(transform_);
}
