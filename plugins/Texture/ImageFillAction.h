#pragma once
// What the image and tile fills share: an image placed with its origin at
// a layer pixel, read through a row cache at the layer's resolution, in
// the layer's pixel kind. With no image the action answers the source's
// own pixels, so that the layer stays as it was.
#include <memory>

#include "engine/core/Action.h"
#include "raster/OBitmap.h"
#include "raster/PixelInterpolation.h"

class ImageFillAction : public Action {
 public:
  bool rowsAreIndependent() const override { return true; }
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndMainThread() override;

  // The program's pasteboard image, or nil.
  static std::shared_ptr<OBitmap> pasteboardBitmap();

  std::shared_ptr<OBitmap> tile;
  std::shared_ptr<PixelInterpolation> interpolator;
  int dx = 0, dy = 0;       // layer pixel of the image's origin
  double sx = 1, sy = 1;    // image pixels per layer pixel

 protected:
  // sx and sy from the image's resolution and the layer's.
  void takeScale(double layerDpi);
  // The interpolator on tile (wrap mode 2 repeats, 0 is transparent
  // outside), with kernels for the scale.
  void makeInterpolator(int wrapMode);

 private:
  template <class Pixel>
  void serve(Pixel* pixels, int x, int y, int count);
};
