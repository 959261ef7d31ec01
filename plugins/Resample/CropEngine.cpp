/*
 * Cuts or extends a layer's bitmap by four margins and shifts the layer so that the remaining
 * pixels stay in place. Margins are read as measurements, turned into whole pixels on the main
 * thread once the layer's resolution is known, and then used by both the row copy and the final
 * move. A positive margin removes pixels and a negative one adds them. The crop tool's frame is
 * translated into the same four margins.
 */
#include "CropEngine.h"

#include "ResampleParameters.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "engine/modules/Interface.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"
#include "raster/FullBitmapUndoEntry.h"
#include "raster/HVBitmapRectangle.h"
#include "raster/OBitmap.h"
#include "raster/PixelRow.h"

#include <algorithm>
#include <cmath>

OV_REGISTER_CLASS(CropEngine, Engine, CropEngineClass)

using namespace resample::crop;

namespace {

// Margins from stored text may be anything: held where pixel sums cannot overflow.
int pixelMargin(const HVMeasurementUnit& m, double dpi) {
  // Infinity and NaN count as no margin. The limit of 1e9 also fits an int, so the cast below is
  // defined.
  const double p = HVRound(m.valueInUnit(HVMeasurementUnit::pixel, dpi));
  if (!std::isfinite(p)) return 0;
  return int(std::clamp(p, -1e9, 1e9));
}

}  // namespace

std::shared_ptr<EngineData> CropEngine::cropEngineDataForLayer(Layer& layer, const QRectF& cropFrame) {
  auto data = std::make_shared<EngineData>();
  data->setObject(PlistValue(std::string("RGB 1.000 1.000 1.000 A 0.000")), backgroundKey);
  std::string title = "ManualCrop";
  if (auto panelClass = ClassRegistry::shared().create<Interface>("CropInterface"))
    title = panelClass->localizedStringForKey("ManualCrop").value_or(title);
  data->setTitle(title);
  data->setObject(PlistValue(engineName), engineKey);
  data->setComment(title);
  data->setObject(PlistValue(rootName), moduleKey);
  // Single precision, as the rectangles are kept.
  const QRectF box = layer.boundingBox();
  const float bx = float(box.x()), by = float(box.y()), bw = float(box.width()), bh = float(box.height());
  const float fx = float(cropFrame.x()), fy = float(cropFrame.y());
  const float fw = float(cropFrame.width()), fh = float(cropFrame.height());
  // Each margin is the distance from the layer's edge inwards to the frame's. A box from 10 to 110
  // and a frame from 30 to 80 give left 20 and right 30; a frame reaching outside the box gives
  // negative values, which add a band.
  data->setDouble(double(fx - bx), leftKey);
  data->setDouble(double((bx + bw) - (fx + fw)), rightKey);
  data->setDouble(double(fy - by), bottomKey);
  data->setDouble(double((by + bh) - (fy + fh)), topKey);
  return data;
}

bool CropEngine::initWithEngineData(const EngineData& data) {
  if (!LayerModifierEngine::initWithEngineData(data)) return false;
  // The units are kept for now, because pixels depend on the resolution that preLaunchMainThread
  // takes from the layer.
  left_ = resample::measurementForKey(data, leftKey);
  right_ = resample::measurementForKey(data, rightKey);
  top_ = resample::measurementForKey(data, topKey);
  bottom_ = resample::measurementForKey(data, bottomKey);
  background_ = data.colorForKey(backgroundKey).value_or(Color::calibratedRGB(1, 1, 1, 0));
  return true;
}

void CropEngine::preLaunchMainThread() {
  LayerModifierEngine::preLaunchMainThread();
  if (!source_) return;
  const double dpi = layer_->dpi();
  undo_ = std::make_shared<FullBitmapUndoEntry>(layer_);
  leftN_ = pixelMargin(left_, dpi);
  rightN_ = pixelMargin(right_, dpi);
  topN_ = pixelMargin(top_, dpi);
  bottomN_ = pixelMargin(bottom_, dpi);
  // 64 bits are needed: two margins of −1e9 plus the source width can exceed an int.
  int64_t w = int64_t(source_->pixelsWide()) - leftN_ - rightN_;
  int64_t h = int64_t(source_->pixelsHigh()) - topN_ - bottomN_;
  // Pixels the source does not reach get the background rather than
  // whatever the new memory held.
  cleared_ = leftN_ < 0 || rightN_ < 0 || topN_ < 0 || bottomN_ < 0 || w < 2 || h < 2;
  // The result is at least 2 by 2 pixels. This must follow the test for cleared_, which could no
  // longer see a size below 2 afterwards.
  w = std::max<int64_t>(w, 2);
  h = std::max<int64_t>(h, 2);
  bitmap_ = newBitmap(w, h, source_->bitsPerSample(), source_->samplesPerPixel(), source_->hasAlpha(),
                      source_->isPlanar(), source_->colorSpaceName());
  if (bitmap_) bitmap_->setDpi(dpi);
}

void CropEngine::runEngine() {
  if (!bitmap_) return;
  if (cleared_) clearWithColor(*bitmap_, background_);
  OBitmap& src = *source_;
  OBitmap& dst = *bitmap_;
  const int W = dst.pixelsWide(), H = dst.pixelsHigh();
  const int srcW = src.pixelsWide(), srcH = src.pixelsHigh();
  const int dx = leftN_ < 0 ? -leftN_ : 0;
  const int sx = leftN_ < 0 ? 0 : leftN_;
  // The copied run ends where either bitmap ends. With a source 100 wide, a left margin of −10
  // gives dx 10, sx 0 and 100 pixels; a left margin of 120 gives n = −20, so nothing is copied and
  // the background stays.
  const int64_t n = std::min<int64_t>(int64_t(W) - dx, int64_t(srcW) - sx);
  for (int y = 0; y < H; ++y) {
    // A top margin of −10 makes sy negative for the first ten rows, which therefore keep the
    // background.
    const int64_t sy = int64_t(y) + topN_;  // rows from the top
    if (sy >= 0 && sy < srcH && n > 0)
      HVBlitRow(src.planes(), src.bytesPerRow(), sx, int(sy), int(n), dst.planes(), dst.bytesPerRow(), dx, y,
                src.bitsPerSample(), src.samplesPerPixel(), src.isPlanar());
    if (!rowDone(y + 1, H)) return;
  }
  progress_ = 1.0;
}

// Only the left and bottom margins move the anchor. They go through the layer's transform because
// they are counted in bitmap pixels: 20 pixels at a scale of one half move it by 10.
void CropEngine::placeLayer() {
  // The new lower-left corner sits (leftN, bottomN) pixels from the old one.
  const QSizeF d = layer_->transform().transformSize(QSizeF(leftN_, bottomN_));
  const QPointF anchor = layer_->anchor();
  layer_->setAnchor(QPointF(anchor.x() + d.width(), anchor.y() + d.height()));
}
