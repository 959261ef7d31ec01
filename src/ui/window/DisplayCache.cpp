/*
 * Fits a layer group or a list of layers into a requested size and composites them into a private
 * bitmap. Construction runs the whole rendering: the source rectangle gives the scale, the scale
 * gives the whole-pixel size and the transform, and then the layers are drawn. Both forms end in
 * the layer callback, which relies on the bitmap and transform set just before. The accessors only
 * read the finished result, so a changed style shows after the next recache.
 */
#include "ui/window/DisplayCache.h"

#include <QPainter>

#include <cmath>

#include "document/layers/Layer.h"
#include "document/layers/LayerComposer.h"
#include "document/layers/LayerGroup.h"
#include "platform/Color.h"
#include "raster/HVBitmap.h"
#include "raster/OBitmap.h"
#include "raster/HVDisplayBitmap.h"
#include "ui/window/CanvasContext.h"

namespace {

bool hasArea(const QRectF& r) { return r.width() > 0 && r.height() > 0; }

}  // namespace

DisplayCache::DisplayCache(QSizeF targetSize, std::shared_ptr<LayerGroup> group, DocumentQuery* context, bool alpha,
                           bool interpolate, int cachingStyle)
    : root_(std::move(group)),
      style_(cachingStyle),
      context_(context),
      reqSize_(targetSize),
      alpha_(alpha),
      interp_(interpolate) {
  recache();
}

DisplayCache::DisplayCache(QSizeF targetSize, std::shared_ptr<LayerGroup> group, DocumentQuery* context)
    : DisplayCache(targetSize, std::move(group), context, false, false, 1) {}

DisplayCache::DisplayCache(QSizeF targetSize, GroupObjectList layers, DocumentQuery* context, bool alpha,
                           bool interpolate, int cachingStyle)
    : layers_(std::move(layers)),
      style_(cachingStyle),
      context_(context),
      reqSize_(targetSize),
      alpha_(alpha),
      interp_(interpolate) {
  recache();
}

DisplayCache::~DisplayCache() = default;

QImage DisplayCache::renderLayers(const GroupObjectList& objects, QSizeF targetSize, int cachingStyle) {
  // No context is passed, so style 1 falls back to the group's bounding box and gives the same
  // size as style 0.
  if (objects.size() == 1)
    if (auto group = std::dynamic_pointer_cast<LayerGroup>(objects.front()))
      return DisplayCache(targetSize, group, nullptr, true, false, cachingStyle).image();
  return DisplayCache(targetSize, objects, nullptr, true, false, cachingStyle).image();
}

QRectF DisplayCache::sourceRectangle() const {
  if (!root_) return LayerComposer::unitedBoundingBox(layers_);
  if (style_ == 1 && context_)
    if (auto* canvas = dynamic_cast<CanvasContext*>(context_)) return canvas->canvas();
  return root_->boundingBox();
}

void DisplayCache::recache() {
  source_ = sourceRectangle();
  double scale = 0;
  if (hasArea(source_) && reqSize_.width() > 0 && reqSize_.height() > 0) {
    // The tighter side decides, which keeps the proportions: 400 × 300 into 100 × 100 gives
    // min(0.25, 0.33) = 0.25, hence 100 × 75. A 50 × 50 source stays at 50 × 50 unless the style
    // is 2.
    scale = std::min(reqSize_.width() / source_.width(), reqSize_.height() / source_.height());
    if (style_ != 2) scale = std::min(scale, 1.0);
  }
  // Rounding down keeps the result within the request but can reach zero: 1000 × 5 into 100 × 100
  // scales by 0.1 to 100 × 0, which is then treated as empty. A scale left at 0 ends the same way.
  const double w = std::floor(scale * source_.width());
  const double h = std::floor(scale * source_.height());
  // Checked before any conversion: the buffer's own limit, as for loaded images.
  const bool fits = std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 &&
                    w * h * 4 <= double(HVDisplayBitmap::kMaxBytes);
  if (!fits) {
    size_ = QSizeF(0, 0);
    bitmap_.reset();
    transform_ = HVAffineTransform();
    return;
  }
  size_ = QSizeF(w, h);
  if (!bitmap_ || bitmap_->pixelsWide() != int(w) || bitmap_->pixelsHigh() != int(h)) {
    // Letting go of the old bitmap first avoids holding two buffers at once, unless someone else
    // still shares it.
    bitmap_.reset();
    bitmap_ = HVDisplayBitmap::initWithPixelSize(int(w), int(h), alpha_);
    if (!bitmap_) {
      size_ = QSizeF(0, 0);
      return;
    }
  }
  // The appended translation acts on a point first, then the scale. With scale 0.25 and a source
  // origin of (40, 20), document point (80, 60) lands on pixel (10, 10).
  transform_ = HVAffineTransform::scaleTransform(scale);
  transform_.appendTranslateBy(-source_.x(), -source_.y());
  bitmap_->resetClippingRectangle();
  if (alpha_)
    bitmap_->clear(Color::clearColor(), Color::clearColor());
  else
    bitmap_->clear();

  if (root_) {
    QPainter unused;  // the layers composite into the cache, not through a painter
    root_->drawAtZoom(unused, scale, source_, this);
  } else {
    // Painting runs from the last element to the first, so that index 0 covers the others.
    // Elements that are not a Layer are skipped.
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
      if (auto* layer = dynamic_cast<Layer*>(it->get())) layerDisplayCallback(*layer);
  }
}

Document* DisplayCache::document() const {
  if (context_) return context_->document();
  return nullptr;
}

const GroupObjectList& DisplayCache::activeLayers() const {
  if (context_)
    if (auto* view = dynamic_cast<LayerContext*>(context_->viewController())) return view->activeLayers();
  // Rebuilt on every call, so a reference returned earlier sees the new contents.
  active_ = root_ ? root_->deepLayers() : layers_;
  return active_;
}

void DisplayCache::layerDisplayCallback(Layer& layer) {
  if (!bitmap_) return;
  std::shared_ptr<OBitmap> pixels = layer.bitmap();
  if (!pixels || !pixels->isValid()) return;
  HVAffineTransform mapping;
  // The layer's own transform, appended last, acts first and takes its pixels to document space;
  // the cache's transform then takes them to cache pixels.
  mapping.appendTransform(transform_);
  mapping.appendTransform(layer.transform());
  if (interp_)
    bitmap_->interpolateOver(*pixels, mapping);
  else
    bitmap_->compositeOver(*pixels, mapping);
}

std::shared_ptr<HVBitmap> DisplayCache::bitmap() const { return bitmap_ ? bitmap_->openStepBitmap() : nullptr; }

// The deep copy keeps images already handed out unchanged when a later recache draws into the same
// buffer.
QImage DisplayCache::image() const { return bitmap_ ? bitmap_->image().copy() : QImage(); }

std::vector<uint8_t> DisplayCache::TIFFRepresentationUsingCompression(int compression, float factor,
                                                                      QSizeF size) const {
  if (!bitmap_) return {};
  return bitmap_->TIFFRepresentationUsingCompression(compression, factor, size);
}

std::vector<uint8_t> DisplayCache::TIFFRepresentation() const {
  return TIFFRepresentationUsingCompression(1, 0, size_);
}

void DisplayCache::drawAt(QPainter& painter, QPointF point) const {
  if (!bitmap_) return;
  // Moves up by the bitmap's height because y grows downwards: 75 rows drawn at y 100 start at y
  // 25.
  bitmap_->drawAt(painter, QPointF(point.x(), point.y() - bitmap_->pixelsHigh()));
}
