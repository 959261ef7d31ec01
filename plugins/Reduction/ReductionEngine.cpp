/*
 * Prepares the result bitmap on the main thread, then reads, maps and writes the picture one row
 * at a time. The palette and colors_ must be filled before mapRows starts, since the base mapRow
 * searches them for each pixel. A CMYK row travels twice, in rgba_ for mapping and in cmyka_ for
 * the samples that must survive.
 */
#include "ReductionEngine.h"

#include "document/layers/Layer.h"
#include "raster/FullBitmapUndoEntry.h"
#include "raster/OBitmap.h"

void ReductionEngine::preLaunchMainThread() {
  LayerModifierEngine::preLaunchMainThread();
  if (!source_) return;
  undo_ = std::make_shared<FullBitmapUndoEntry>(layer_);
  bitmap_ = newBitmap(source_->pixelsWide(), source_->pixelsHigh(), source_->bitsPerSample(),
                      source_->samplesPerPixel(), source_->hasAlpha(), source_->isPlanar(), source_->colorSpaceName());
  if (bitmap_) bitmap_->setDpi(source_->dpi());
}

void ReductionEngine::posterizeRow(RGBAPixel* pixels, int count) const {
  for (int i = 0; i < count; ++i) {
    RGBAPixel& p = pixels[i];
    int best = 0, bestError = -1;
    for (int j = 0; j < colors_; ++j) {
      const RGBAPixel& e = palette_[size_t(j)];
      const int dr = e.r - p.r, dg = e.g - p.g, db = e.b - p.b;
      // With byte samples the largest sum is 3 · 255² = 195075, so int is ample and −1 can mean
      // that no entry was tried.
      const int error = dr * dr + dg * dg + db * db;
      if (bestError < 0 || error < bestError) {
        bestError = error;
        best = j;
      }
    }
    p.r = palette_[size_t(best)].r;
    p.g = palette_[size_t(best)].g;
    p.b = palette_[size_t(best)].b;
  }
}

void ReductionEngine::readRow(int y) {
  const int w = source_->pixelsWide();
  rgba_.resize(size_t(w));
  if (!source_->isCMYKA()) {
    source_->getRGBAPixel(rgba_.data(), 0, y, w);
    return;
  }
  cmyka_.resize(size_t(w));
  source_->getCMYKAPixel(cmyka_.data(), 0, y, w);
  for (int x = 0; x < w; ++x) rgba_[size_t(x)] = {cmyka_[size_t(x)].c, cmyka_[size_t(x)].m, cmyka_[size_t(x)].y, cmyka_[size_t(x)].a};
}

void ReductionEngine::mapRows(double phase, double span) {
  const int w = source_->pixelsWide(), h = source_->pixelsHigh();
  const bool cmyk = source_->isCMYKA();
  for (int y = 0; y < h && !abort_; ++y) {
    readRow(y);
    mapRow(rgba_.data(), w);
    if (cmyk) {
      for (int x = 0; x < w; ++x) {
        // Only three samples are replaced: K and alpha are still those readRow left in cmyka_.
        CMYKAPixel& p = cmyka_[size_t(x)];
        p.c = rgba_[size_t(x)].r;
        p.m = rgba_[size_t(x)].g;
        p.y = rgba_[size_t(x)].b;
      }
      bitmap_->putCMYKAPixel(cmyka_.data(), 0, y, w);
    } else {
      bitmap_->putRGBAPixel(rgba_.data(), 0, y, w);
    }
    progress_ = span * y / h + phase;
    if (paused_) waitPause();
  }
  // Reached after a stop as well, so a progress of 1 does not prove that every row was written.
  progress_ = 1.0;
}
