/*
 * Turns a weight map and a layer transform into a selection, and that selection into a mask on a
 * layer's pixel grid. Creation from a bitmap goes through initWithIntensityMap, which trims the
 * map, corrects the transform for the trim and then traces the outline. Masks come from the
 * weights and the transform, so the outline has no say in them.
 */
#include "document/selections/BitmapMarquee.h"

#include <stdexcept>

#include "document/masks/BitmapMask.h"
#include "document/masks/IntensityMap.h"
#include "document/selections/BezierTracer.h"
#include "document/selections/MarqueeGroup.h"
#include "kit/HVMaths.h"
#include "raster/HVBitmap.h"

BitmapMarquee::BitmapMarquee() : PathMarquee(QPointF(0, 0), "BitmapMarquee") {}

BitmapMarquee::BitmapMarquee(QPointF anchor) : PathMarquee(anchor, "BitmapMarquee") {}

BitmapMarquee::BitmapMarquee(const BitmapMarquee& other) = default;

BitmapMarquee::~BitmapMarquee() = default;

std::shared_ptr<BitmapMarquee> BitmapMarquee::initWithAnchor(QPointF) {
  throw std::logic_error("No bitmap parameter for initWithAnchor:");
}

std::shared_ptr<BitmapMarquee> BitmapMarquee::initWithBitmap(const HVBitmap& bitmap,
                                                             const HVAffineTransform& transform) {
  return initWithIntensityMap(IntensityMap::initWithBitmap(bitmap), transform);
}

std::shared_ptr<BitmapMarquee> BitmapMarquee::initWithIntensityMap(std::shared_ptr<IntensityMap> map,
                                                                   const HVAffineTransform& transform) {
  // Serves initWithBitmap too, which passes on a null map unchecked.
  if (!map) return nullptr;
  std::shared_ptr<BitmapMarquee> marquee(new BitmapMarquee(transform.transformPoint(QPointF(0, 0))));
  int dx = 0, dy = 0;
  // Replaces the local pointer only. An all-zero map shrinks to one pixel, not to nothing, as
  // opposite borders stop when they meet.
  shrinkMap(map, dx, dy);
  marquee->map_ = std::move(map);
  // A trimmed map pixel p lands at T(p + (dx, dy)), where it lay before.
  const QSizeF shift = transform.transformSize(QSizeF(dx, dy));
  // appendTransform makes its argument act first, so the shift is added after T. With a scale of 2
  // and dx = 3 the shift is 6, and trimmed pixel 0 lands at T(0) + 6 = T(3).
  HVAffineTransform placed = HVAffineTransform::translationTransform(shift.width(), shift.height());
  placed.appendTransform(transform);
  marquee->setTransform(placed);
  marquee->traceOutline();
  return marquee;
}

void BitmapMarquee::traceOutline() {
  // Traced once: the ants follow the boundary of the weights at or above the limit.
  BezierTracer tracer;
  // A pixel of weight 19 stays outside the ants but still counts in maskForLayer.
  map_->traceLimit(kOutlineLimit, tracer);
  tracer.endPath();
  userPath() = tracer.userPath();
}

std::shared_ptr<GroupObject> BitmapMarquee::copy() const {
  return std::shared_ptr<GroupObject>(new BitmapMarquee(*this));
}

QRectF BitmapMarquee::untransformedBoundingBox() const {
  if (!map_) return QRectF();
  return QRectF(0, 0, map_->width(), map_->height());
}

int BitmapMarquee::memorySize() const {
  return PathMarquee::memorySize() + (map_ ? map_->memorySize() : 0) + 32;
}

std::shared_ptr<Mask> BitmapMarquee::maskForLayer(const LayerPlacement& layer) const {
  if (!map_) return nullptr;
  // Map pixels to layer pixels.
  HVAffineTransform toLayer = layer.transform.inverseTransform();
  toLayer.appendTransform(transform());
  double m[6];
  toLayer.getMatrix(m);
  // Elements 2 and 5 are the translation. The map is resampled by the other four alone, so the
  // mask is placed in whole layer pixels.
  const double originX = HVRound(m[2]), originY = HVRound(m[5]);
  auto transformed = map_->transformedMap(m[0], m[1], m[3], m[4]);
  if (!transformed) return nullptr;
  const QPointF offset = map_->transformationOffset(m[0], m[1], m[3], m[4]);
  auto mask = std::make_shared<BitmapMask>(int(originX - offset.x()), int(originY - offset.y()), std::move(transformed));
  mask->setMarqueeType(marqueeType());
  mask->setIntensity(intensity());
  return mask;
}

void BitmapMarquee::encodeWithCoder(Archiver& coder) const {
  PathMarquee::encodeWithCoder(coder);
  coder.encodeObject(map_);
}

bool BitmapMarquee::initWithCoder(Unarchiver& coder) {
  if (!PathMarquee::initWithCoder(coder)) return false;
  auto map = coder.decodeObject<IntensityMap>();
  // A null map without a read error also marks the coder as failed.
  if (!map || coder.failed()) {
    coder.fail();
    return false;
  }
  map_ = std::move(map);
  return true;
}

OV_REGISTER_ARCHIVABLE(BitmapMarquee, 0, PathMarquee, PostScriptMarquee, Marquee, TransformObject, GroupObject)
