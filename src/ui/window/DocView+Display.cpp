// DocView(Display): the screen image. The visible layers are composited by
// the raster code into one premultiplied buffer the size of the visible
// area, shown with one blit; the selections and the crop frame are drawn
// over it as vectors, so the ants can be redrawn without recompositing.
#include <QCheckBox>
#include <QPainter>

#include <algorithm>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/selections/Marquee.h"
#include "document/selections/MarqueeGroup.h"
#include "raster/HVDisplayBitmap.h"
#include "raster/OBitmap.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"

namespace {
std::optional<Color> gCanvasColor1, gCanvasColor2;
}  // namespace

void DocView::setDefaultCanvasColors(const std::optional<Color>& color1, const std::optional<Color>& color2) {
  gCanvasColor1 = color1;
  gCanvasColor2 = color2;
}

HVAffineTransform DocView::displayTransform() const {
  const QRectF v = view_ ? view_->visibleRect() : QRectF();
  HVAffineTransform t;
  t.appendTranslateBy(-v.x(), -v.y());
  t.appendTransform(transform_);
  t.appendTranslateBy(-canvas_.x(), -canvas_.y());
  return t;
}

void DocView::layerDisplayCallback(Layer& layer) {
  if (!displayBitmap_ || !document_) return;
  const std::shared_ptr<OBitmap> bitmap = layer.bitmap();
  if (!bitmap) return;
  HVAffineTransform mapping;
  mapping.appendTransform(displayTransform());
  mapping.appendTransform(layer.transform());
  if (layer.doesFade())
    displayBitmap_->fadeOver(*bitmap, mapping);
  else if (layer.isAlphaMask())
    displayBitmap_->maskOver(*bitmap, mapping);
  else if (interpolate_ && interpolate_->isChecked())
    displayBitmap_->interpolateOver(*bitmap, mapping);
  else
    displayBitmap_->compositeOver(*bitmap, mapping);
  if (GroupObject::isCaching() || suspendedLayer_) return;
  const bool knobs = std::any_of(selLayers_.begin(), selLayers_.end(), [&](const auto& o) { return o.get() == &layer; });
  const bool frame = toProcessLayer().get() == &layer && document_->pureLayerSet().size() > 1;
  if (knobs || frame) displayBitmap_->drawFrame(frame, knobs, *bitmap, mapping);
}

void DocView::drawVisibleLayersRect(QPainter& painter, const QRectF& rect) {
  const QRectF v = view_->visibleRect();
  const bool reuse = (keepCache_ || (overlayOnly_ && !view_->needsDisplay())) && displayBitmap_;
  overlayOnly_ = false;
  if (!displayBitmap_) {
    displayBitmap_ = HVDisplayBitmap::initWithPixelSize(int(v.width()), int(v.height()));
    if (!displayBitmap_) return;
  }
  // Only the asked rectangle is cleared, composited and copied.
  const QRectF whole = displayBitmap_->clippingRectangle();
  displayBitmap_->setClippingRectangle(whole.intersected(rect.translated(-v.topLeft())));
  if (!reuse) {
    if (paperColor_)
      displayBitmap_->clear(*paperColor_, *paperColor_);
    else if (gCanvasColor1 && gCanvasColor2)
      displayBitmap_->clear(*gCanvasColor1, *gCanvasColor2);
    else
      displayBitmap_->clear();
    if (document_) document_->rootLayer()->drawAtZoom(painter, zoom_, rect, this);
  }
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  displayBitmap_->drawAt(painter, QPointF(0, 0));
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  displayBitmap_->setClippingRectangle(whole);
  drawMarqueesLight(painter);
}

void DocView::translateForMarquees(QPainter& painter) const {
  // The bitmap view's painter is Qt's (y down from the visible rectangle's
  // top-left corner); view space is y up.
  const QRectF v = view_->visibleRect();
  painter.translate(-v.x(), v.y() + v.height());
  painter.scale(1, -1);
  painter.scale(zoom_, zoom_);
  painter.translate(-canvas_.x(), -canvas_.y());
}

void DocView::drawMarqueesLight(QPainter& painter) {
  if (!document_ || (areMarqueesHidden() && !view_->hasCropFrame())) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  translateForMarquees(painter);
  document_->rootMarquee()->drawAtZoom(painter, zoom_, view_->visibleRect(), this);
  view_->drawCropFrame(painter);
  painter.restore();
}

void DocView::drawMarquees() {
  // Drawn in the next paint over the last screen image, which is not recomposited.
  Marquee::setTimerRedraw(true);
  overlayOnly_ = true;
  view_->repaint();
  Marquee::setTimerRedraw(false);
}

void DocView::resetCache() { displayBitmap_.reset(); }

void DocView::displayRect(const QRectF& rect) {
  if (!view_ || !displayBitmap_) {
    if (view_) view_->setNeedsDisplay(true);
    return;
  }
  const QRectF v = view_->visibleRect();
  const QRectF p = displayTransform().transformRectangle(rect);
  // The changed area alone is recomposited, now.
  view_->displayRect(p.translated(v.topLeft()));
}

void DocView::interpolateChanged() {
  view_->setNeedsDisplay(true);
  view_->setFocus();
}
