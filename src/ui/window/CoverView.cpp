/*
 * Keeps a transparent child widget stretched over a bitmap view and supplies the mapping into
 * document space. An event filter on the view reports its resizes, while the mapping is computed
 * afresh on each request, so scrolling and zooming need no notification.
 */
#include "ui/window/CoverView.h"

#include <QEvent>

#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"

CoverView::CoverView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

void CoverView::setupForView(BitmapView* view) {
  if (view_) view_->removeEventFilter(this);
  view_ = view;
  if (!view) return;
  setParent(view);
  view->installEventFilter(this);
  update();
  // Reparenting hides a QWidget, so it has to be shown again here.
  show();
}

void CoverView::update() {
  if (view_) setGeometry(view_->rect());
}

QTransform CoverView::documentTransform() const {
  if (!view_) return QTransform();
  // Local point → view space (y up) → document: p = canvas origin + v / zoom.
  const DocView* owner = view_->owner();
  const QRectF v = view_->visibleRect();
  const double zoom = owner ? owner->currentZoom() : 1.0;
  const QPointF origin = owner ? owner->canvas().topLeft() : QPointF(0, 0);
  // QTransform applies the last call first. With canvas origin (10, 20), zoom 2 and a visible
  // rectangle of 200 × 100 at (0, 0), local (0, 0) becomes (0, 100), then (0, 50), then (10, 70).
  QTransform t;
  t.translate(origin.x(), origin.y());
  t.scale(1 / zoom, 1 / zoom);
  t.translate(v.x(), v.y() + v.height());
  t.scale(1, -1);
  return t;
}

bool CoverView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Resize) update();
  return QWidget::eventFilter(watched, event);
}
