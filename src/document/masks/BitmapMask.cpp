/*
 * Keeps mask weights in an 8-bit map and hands them out row by row, shifting layer pixels by minX_
 * and minY_ to reach map columns and rows. The constructors fix the bounds, and setUpMask then
 * builds the map unless one was passed in. getSpan overwrites the caller's buffer, whereas addSpan
 * combines the weights with what the buffer holds, according to marqueeType_. Both send them
 * through transfer_ when the intensity is not 255.
 */
#include "document/masks/BitmapMask.h"

#include "document/masks/MaskSpans.h"
#include "document/masks/MutableIntensityMap.h"
#include "platform/BitmapImageRep.h"

#include <algorithm>

BitmapMask::BitmapMask(int x, int y, int width, int height)
    : Mask(x, y, width, height), pixelsWide_(width), pixelsHigh_(height) {}

// The base is initialized before map_, so the map is still there to be measured when its size is
// read.
BitmapMask::BitmapMask(int x, int y, std::shared_ptr<IntensityMap> map)
    : Mask(x, y, map ? map->width() : 0, map ? map->height() : 0),
      map_(std::move(map)),
      mapInitialized_(true),
      pixelsWide_(maxX_ - minX_ + 1),
      pixelsHigh_(maxY_ - minY_ + 1) {}

BitmapMask::BitmapMask(int x, int y, std::shared_ptr<const BitmapImageRep> bitmap, bool antialiased)
    : Mask(x, y, 0, 0), bitmap_(std::move(bitmap)), antialiased_(antialiased) {
  int width = bitmap_ ? bitmap_->pixelsWide() : 0;
  int height = bitmap_ ? bitmap_->pixelsHigh() : 0;
  if (antialiased) {
    // Whole division drops an odd last column or row: 101 pixels give 50 columns, and with x = 10
    // the mask covers 10 to 59.
    width /= 2;
    height /= 2;
  }
  maxX_ = x + width - 1;
  maxY_ = y + height - 1;
  pixelsWide_ = width;
  pixelsHigh_ = height;
}

BitmapMask::~BitmapMask() = default;

void BitmapMask::setUpMask() {
  if (mapInitialized_) return;
  if (bitmap_) {
    auto map = MutableIntensityMap::initWithBitmap(*bitmap_, antialiased_);
    if (map && smoothstep_ > 0) {
      if (gaussianSmooth_)
        map->gaussSmoothWithSize(smoothstep_);
      else
        map->boxSmoothWithSize(smoothstep_);
    }
    map_ = std::move(map);
  } else {
    map_ = MutableIntensityMap::initWithSize(pixelsWide_, pixelsHigh_);
  }
  // Set even when no map came out, so a failed build is not tried again and the mask reads as 0.
  mapInitialized_ = true;
}

void BitmapMask::getSpan(unsigned char* buffer, int x, int y, int count) const {
  if (count <= 0) return;
  if (!map_) return maskspans::zero(buffer, count);
  map_->getRow(buffer, x - minX_, y - minY_, count);
  if (intensity_ != 255) maskspans::applyTable(buffer, count, transfer_);
}

void BitmapMask::addSpan(unsigned char* buffer, int x, int y, int count) const {
  if (count <= 0) return;
  const int r = y - minY_;
  const int c = x - minX_;
  // A row outside the map has weight 0, which still matters to an intersection, so the buffer
  // cannot simply be left alone.
  if (!map_ || r < 0 || r >= pixelsHigh_) return maskspans::zeroForIntersect(buffer, count, marqueeType_);
  if (intensity_ == 255) return map_->mergeRow(buffer, c, r, count, marqueeType_);
  constexpr int kPiece = 256;
  unsigned char weights[kPiece];
  for (int done = 0; done < count;) {
    const int n = std::min(kPiece, count - done);
    map_->getRow(weights, c + done, r, n);
    maskspans::applyTable(weights, n, transfer_);
    maskspans::combineRow(buffer + done, weights, n, marqueeType_);
    done += n;
  }
}
