#pragma once
// A mask whose weights are held in an 8-bit intensity map placed at a pixel
// origin: map column c, row r is layer pixel (minX + c, minY + r). Made
// blank (brushes paint into it), from an existing map, or from a rendered
// selection bitmap whose alpha becomes the map at setUpMask.
#include "document/masks/Mask.h"

#include <memory>

class BitmapImageRep;
class IntensityMap;

class BitmapMask : public Mask {
 public:
  // Blank: setUpMask gives it an all-zero mutable map of width × height.
  BitmapMask(int x, int y, int width, int height);
  // Over an existing map, used as it is and ready at once (later soft-edge
  // settings have no effect). A null map makes an empty mask.
  BitmapMask(int x, int y, std::shared_ptr<IntensityMap> map);
  // From a rendering: the bitmap's alpha, 2 × 2-averaged when antialiased
  // (the size halved), made into the map at setUpMask. The bitmap is kept.
  BitmapMask(int x, int y, std::shared_ptr<const BitmapImageRep> bitmap, bool antialiased = false);
  ~BitmapMask() override;

  // Soft edge of the map made from the bitmap, in pixels (0 none), by box
  // or Gaussian kernel; acting only when set before setUpMask.
  void setSmoothstep(int pixels) { smoothstep_ = pixels; }
  void setGaussianSmooth(bool gaussian) { gaussianSmooth_ = gaussian; }
  int smoothstep() const { return smoothstep_; }
  bool gaussianSmooth() const { return gaussianSmooth_; }
  bool isAntialiased() const { return antialiased_; }
  int pixelsWide() const { return pixelsWide_; }
  int pixelsHigh() const { return pixelsHigh_; }
  const std::shared_ptr<const BitmapImageRep>& bitmap() const { return bitmap_; }
  // The weights; null before setUpMask (unless made from a map).
  const std::shared_ptr<IntensityMap>& map() const { return map_; }
  bool mapInitialized() const { return mapInitialized_; }

  // Builds the map once; later calls do nothing.
  void setUpMask() override;
  // Read the map; before setUpMask (no map) every weight is 0.
  void getSpan(unsigned char* buffer, int x, int y, int count) const override;
  void addSpan(unsigned char* buffer, int x, int y, int count) const override;

 protected:
  std::shared_ptr<const BitmapImageRep> bitmap_;
  std::shared_ptr<IntensityMap> map_;
  bool antialiased_ = false;
  bool mapInitialized_ = false;
  int pixelsWide_;
  int pixelsHigh_;
  int smoothstep_ = 0;
  bool gaussianSmooth_ = false;
};
