/*
 * Multiplies a layer's colour samples by alpha or divides alpha out, writing to a new bitmap. The
 * main-thread step prepares the undo entry and allocates the result for the one layout served;
 * runEngine then converts row by row until done or aborted. An unset bitmap_ tells it that there
 * is nothing to convert.
 */
#include "PremultiplyEngine.h"

#include <algorithm>
#include <cstring>

#include "DebugParameters.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "raster/FullBitmapUndoEntry.h"
#include "raster/OBitmap.h"

OV_REGISTER_CLASS(PremultiplyEngine, Engine)

bool PremultiplyEngine::initWithEngineData(const EngineData& data) {
  if (!LayerModifierEngine::initWithEngineData(data)) return false;
  multiply_ = data.boolForKey(premultiply::premultiplyKey);
  return true;
}

void PremultiplyEngine::preLaunchMainThread() {
  LayerModifierEngine::preLaunchMainThread();
  if (!source_) return;
  undo_ = std::make_shared<FullBitmapUndoEntry>(layer_);
  const OBitmap& s = *source_;
  if (s.bitsPerSample() != 8 || !s.hasAlpha() || s.samplesPerPixel() != 4 || s.isPlanar()) return;
  bitmap_ = newBitmap(s.pixelsWide(), s.pixelsHigh(), 8, 4, true, false, s.colorSpaceName());
  if (bitmap_) bitmap_->setDpi(source_->dpi());
}

void PremultiplyEngine::premultiplyRow(const uint8_t* from, uint8_t* to, int count, bool multiply) {
  for (int i = 0; i < count; ++i, from += 4, to += 4) {
    const unsigned a = from[3];
    if (a == 255) {
      std::memcpy(to, from, 4);
    } else if (a == 0) {
      // Clears the colour in both directions and keeps the division below from meeting a zero
      // alpha.
      std::memset(to, 0, 4);
    } else {
      // Both directions truncate: 200 at alpha 128 multiplies to 100, which divides back to 199.
      // Dividing needs the cap, since a sample above its alpha overflows: 200 at alpha 100 gives
      // 510.
      for (int c = 0; c < 3; ++c) to[c] = uint8_t(multiply ? from[c] * a / 255 : std::min(255u, from[c] * 255u / a));
      to[3] = uint8_t(a);
    }
  }
}

void PremultiplyEngine::runEngine() {
  // Not a layout this serves: the job ends as stopped, changing nothing.
  if (!bitmap_) {
    abort_ = true;
    return;
  }
  const int w = source_->pixelsWide(), h = source_->pixelsHigh();
  const uint8_t* from = source_->bitmapData();
  uint8_t* to = bitmap_->bitmapData();
  // The two bitmaps may pad their rows differently, so each is stepped by its own row length.
  const size_t fromRow = size_t(source_->bytesPerRow()), toRow = size_t(bitmap_->bytesPerRow());
  for (int y = 0; y < h && !abort_; ++y) {
    premultiplyRow(from + size_t(y) * fromRow, to + size_t(y) * toRow, w, multiply_);
    if (!rowDone(y, h)) break;
  }
  progress_ = 1.0;
}
