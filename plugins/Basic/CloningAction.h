#pragma once
// The cloning brush: paints with the pixels of the picked source layer,
// the source following the brush at the offset fixed when the stroke (or
// the first stroke after the pick) started. The source position of a
// target pixel t is source point + T(t − destination point), T mapping
// target-layer offsets to source-layer offsets. Without a source the
// stroke changes nothing.
#include "engine/core/Action.h"
#include "raster/HVAffineTransform.h"

#include <vector>

class OBitmap;
class PixelInterpolation;

class CloningAction : public Action {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;
  void brushDownAt(float x, float y) override;
  void getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) override;
  void getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) override;
  void postEndMainThread() override;

  std::shared_ptr<Layer> originalLayer;  // the source at creation; null: none
  std::shared_ptr<OBitmap> original;
  std::shared_ptr<PixelInterpolation> interpolator;  // preLaunchMainThread to postEndMainThread
  HVAffineTransform transform;
  bool fixedOffset = true;
  bool fastAccess = false;  // T has no linear part but the identity: runs are copied whole
  double sx = 1, sy = 1;    // T's scale along x and y
  double ox = 0, oy = 0;    // minus the destination point
  double dx = 0, dy = 0;    // the source point

 private:
  // Reads the source in its own pixel kind (the cache answers no other).
  template <class Pixel>
  void cloneRun(Pixel* pixels, int x, int y, int count);
  void cloneRunConverted(RGBAPixel* pixels, int x, int y, int count);
  void cloneRunConverted(CMYKAPixel* pixels, int x, int y, int count);
  bool crossKind_ = false;  // source and target differ in pixel kind
  std::vector<RGBAPixel> rgbaScratch_;
  std::vector<CMYKAPixel> cmykaScratch_;
};
