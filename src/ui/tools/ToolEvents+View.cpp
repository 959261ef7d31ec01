// The tools that change the view or prepare a command: zoom, hand and crop.
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "kit/MouseDragged.h"
#include "ui/tools/CropFrame.h"
#include "ui/tools/ToolEvents.h"
#include "ui/tools/ToolFrame.h"
#include "ui/tools/ToolPalette.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"

using toolframe::SuspendedEngines;

namespace {

QRectF spanned(QPointF a, QPointF b) { return QRectF(a, b).normalized(); }

// The feedback helper grows the area once more by max(1/zoom, 1).
QRectF withMargin(const QRectF& r, double zoom) {
  const double d = 4 * std::max(1 / zoom, 1.0);
  return r.adjusted(-d, -d, d, d);
}

}  // namespace

void ToolEvents::zoom(QMouseEvent* event) {
  DocView* o = owner();
  const QPointF p = anchor_;
  const bool out = event->modifiers() & Qt::AltModifier;
  if (waitForMouseDrag(view_, *event)) {
    callbackRect_ = QRectF();
    {
      SuspendedEngines engines;
      genericEventLoop([this] { zoomCallback(); }, event, 0, true);
    }
    if (!callbackRect_.isNull()) {
      o->zoomToSelection(callbackRect_);
      return;
    }
  }
  const double factor = out ? o->currentZoom() / 2 : o->currentZoom() * 2;
  o->zoomToFactor(factor, false, p);
}

void ToolEvents::zoomCallback() {
  DocView* o = owner();
  const QRectF r = spanned(anchor_, state_.callbackLocation);
  if (r.width() == 0 || r.height() == 0) {
    callbackRect_ = QRectF();
    return;
  }
  drawFeedback(withMargin(r, o->currentZoom()), [r](QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    QPen pen(Qt::white, 0);
    painter.setPen(pen);
    painter.drawRect(r);
    pen.setColor(Qt::black);
    pen.setDashPattern({5, 5});  // cosmetic: 5 screen points at any zoom
    painter.setPen(pen);
    painter.drawRect(r);
  });
  callbackRect_ = r;
}

void ToolEvents::hand(QMouseEvent* event) {
  DocView* o = owner();
  SuspendedEngines engines;
  const QRectF visible = o->visibleRect();
  callbackRect_ = visible;
  location2_ = view_->window()->mapFromGlobal(event->globalPosition());
  anchor_ = visible.center();
  genericEventLoop([this] { dragHandCallback(); }, event, 0, true);
}

void ToolEvents::dragHandCallback() {
  DocView* o = owner();
  const QPointF w = view_->convertPointToView(state_.callbackLocation, nullptr);
  const double zoom = o->currentZoom();
  // Window y grows downwards, document y upwards.
  anchor_ += QPointF(-(w.x() - location2_.x()) / zoom, (w.y() - location2_.y()) / zoom);
  location2_ = w;
  o->scrollToCenterAt(anchor_.x(), anchor_.y());
}

void ToolEvents::crop(QMouseEvent* event) {
  DocView* o = owner();
  const double zoom = o->currentZoom();
  {
    SuspendedEngines engines;
    auto frame = std::dynamic_pointer_cast<CropFrame>(view_->cropFrameHandle());
    const bool fresh = !frame || !frame->pointIsInside(anchor_, zoom);
    if (fresh) {
      // Opened from its lower-left corner (edges 9), it may open any way by
      // flipping; empty at the press point, so a drag from A to B frames
      // exactly A to B.
      frame = std::make_shared<CropFrame>(QRectF(anchor_, QSizeF(0, 0)));
    }
    // The cached window images of the drag must not hold the old outline.
    view_->setCropFrame(nullptr);
    o->displayView();
    view_->repaint();
    view_->setCropFrame(frame);
    cropDrag_ = frame;
    callbackInt_ = fresh ? CropFrame::kLeft | CropFrame::kBottom : frame->indexForPoint(anchor_, zoom);
    callbackRect_ = frame->frame();
    genericEventLoop([this] { cropCallback(); }, event, 0, true);
    cropDrag_.reset();
    o->displayView();
    if (ToolPalette* palette = ToolPalette::forView(o)) palette->selectTool(ToolPalette::kCrop);
  }
}

void ToolEvents::cropCallback() {
  DocView* o = owner();
  CropFrame& frame = *cropDrag_;
  if (callbackInt_ == CropFrame::kInside)
    frame.setFrame(QRectF(callbackRect_.topLeft() + (state_.callbackLocation - anchor_), callbackRect_.size()));
  else
    callbackInt_ = frame.dragIndex(callbackInt_, state_.callbackLocation);
  const QRectF r = frame.frame();
  if (!(r.width() > 0) || !(r.height() > 0)) return;
  const double zoom = o->currentZoom();
  drawFeedback(withMargin(r, zoom), [&frame, zoom](QPainter& painter) { frame.drawWithZoom(painter, zoom, 0); });
}
