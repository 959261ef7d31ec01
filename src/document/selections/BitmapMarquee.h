#pragma once
// A selection whose weights are held per pixel in an intensity map: soft
// selections no outline can describe (the magic wand, mask-mode results, a
// layer's alpha). The inherited path holds only the traced outline used for
// the ants and hit tests. The transform places map pixel (x, y) in the
// document: the layer transform the selection was made for, preceded by the
// offset of the trimmed map. Maps are never changed after creation, so
// copies share theirs.
#include <QColor>

#include <memory>

#include "document/selections/PathMarquee.h"

class BitmapHolder;
class HVBitmap;
class IntensityMap;

class BitmapMarquee : public PathMarquee {
 public:
  // Weights at or above this draw inside the ants.
  static constexpr int kOutlineLimit = 20;

  // Without a map, for the unarchiver only.
  BitmapMarquee();
  ~BitmapMarquee() override;

  // A bitmap selection always needs a map: throws std::logic_error.
  static std::shared_ptr<BitmapMarquee> initWithAnchor(QPointF anchor);
  // Over the bitmap's alpha (255 everywhere without alpha); nil for a
  // bitmap without pixels.
  static std::shared_ptr<BitmapMarquee> initWithBitmap(const HVBitmap& bitmap, const HVAffineTransform& transform);
  // Over the map (kept, trimmed of its zero borders), placed by the layer
  // transform it was made for; nil for a null map.
  static std::shared_ptr<BitmapMarquee> initWithIntensityMap(std::shared_ptr<IntensityMap> map,
                                                             const HVAffineTransform& transform);

  // The colour-range fill (category FillMarquee): the 4-connected region
  // around the layer pixel under the document point whose pixels resemble
  // it, each pixel weighted by its score. Each pair is the full and the
  // zero tolerance (0 .. 1) of a channel: up to the full distance a pixel
  // scores 255, beyond the zero distance 0, linearly in between. Hue 1.0 is
  // half the colour circle. Nil only for a layer without pixels.
  static std::shared_ptr<BitmapMarquee> initFillMarqueeWithLayer(const BitmapHolder& layer, QPointF point,
                                                                 double hueFull, double hueZero,
                                                                 double saturationFull, double saturationZero,
                                                                 double brightnessFull, double brightnessZero,
                                                                 double alphaFull, double alphaZero);
  // The same with the alpha pair (0, 0).
  static std::shared_ptr<BitmapMarquee> initFillMarqueeWithLayer(const BitmapHolder& layer, QPointF point,
                                                                 double hueFull, double hueZero,
                                                                 double saturationFull, double saturationZero,
                                                                 double brightnessFull, double brightnessZero);

  // Sharing the map.
  std::shared_ptr<GroupObject> copy() const override;

  const std::shared_ptr<IntensityMap>& map() const { return map_; }

  // The map's rectangle: (0, 0, width, height).
  QRectF untransformedBoundingBox() const override;
  bool canHandleSmoothstep() const override { return false; }
  bool canHandleOutline() const override { return false; }
  QColor antColor() const override { return Qt::yellow; }
  int memorySize() const override;

  // A bitmap mask over the map resampled into the layer's pixel grid, with
  // this selection's type and intensity.
  std::shared_ptr<Mask> maskForLayer(const LayerPlacement& layer) const override;

  // The path selection values, then the map.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  BitmapMarquee(const BitmapMarquee& other);

 private:
  explicit BitmapMarquee(QPointF anchor);
  void traceOutline();

  std::shared_ptr<IntensityMap> map_;
};
