/*
 * Shows a scaled canvas and turns mouse drags on it into scrolling or zooming of the document
 * view. drawWithContext sets up the cache, the scale and the two rectangles that painting and the
 * mouse handlers rely on. A press picks one of two gestures, moves change only the dash rectangle,
 * and the release converts it back to canvas coordinates and calls the view. The view pointer is
 * not owned, so it is looked up among the open views before such use.
 */
#include "ui/inspectors/NavigatorView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "document/documents/Document.h"
#include "document/layers/LayerGroup.h"
#include "ui/window/DisplayCache.h"
#include "ui/window/DocView.h"

NavigatorView::NavigatorView(QWidget* parent) : QWidget(parent) { setMinimumSize(120, 100); }

NavigatorView::~NavigatorView() = default;

// Only the image goes; context and geometry stay. Until the next drawWithContext, painting shows
// just the background and a press is ignored.
void NavigatorView::recache() { cache_.reset(); }

void NavigatorView::drawWithContext(DocView* context) {
  const auto& views = DocView::views();
  // The pointer is compared by address and not followed until it is known to be an open view.
  if (context && std::find(views.begin(), views.end(), context) == views.end()) context = nullptr;
  if (!context || !context->document()) {
    cache_.reset();
    context_ = nullptr;
    paper_ = dash_ = QRectF();
    zoom_ = 0;
    update();
    return;
  }
  // A new cache is made for another view or after recache; otherwise only the rectangles below are
  // worked out again.
  if (context != context_ || !cache_)
    cache_ = std::make_unique<DisplayCache>(QSizeF(width(), height()), context->document()->rootLayer(), context);
  context_ = context;
  bounds_ = context->canvas();
  visible_ = context->visibleRect();
  const QSizeF size = cache_->cacheSize();
  // An empty canvas has no scale: no rectangle to show or drag.
  zoom_ = bounds_.width() > 0 ? size.width() / bounds_.width() : 0;
  // The thumbnail is centred: a 240 by 120 image in a 240 by 200 view starts at (0, 40).
  paper_ = QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  // Canvas offsets are scaled from the canvas origin. With a zoom of 0.2, an area starting 300
  // right of and 100 above that origin lies 60 and 20 into the paper.
  dash_ = QRectF(paper_.topLeft() + zoom_ * (visible_.topLeft() - bounds_.topLeft()), zoom_ * visible_.size());
  update();
}

void NavigatorView::drawDashedRect(QPainter& painter, const QRectF& rect, const QColor& color) const {
  // The flip turns the raised y and lower height into an unchanged top edge, with width and height
  // one less, so the outline stays inside. For y 40 and height 50 in a 200-high view, the top is
  // 200 - 41 - 49 = 110.
  const QRectF r = qtRect(QRectF(rect.x(), rect.y() + 1, rect.width() - 1, rect.height() - 1));
  QPen pen(Qt::white, 0);
  painter.setPen(pen);
  // A solid white outline first, so the gaps between the dashes show on dark artwork.
  painter.drawRect(r);
  pen.setColor(color);
  pen.setDashPattern({7, 7});
  painter.setPen(pen);
  painter.drawRect(r);
}

void NavigatorView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (!cache_ || !context_) return;
  cache_->drawAt(painter, QPointF(paper_.x(), height() - paper_.y()));
  if (tracking_) drawDashedRect(painter, start_, Qt::black);
  drawDashedRect(painter, dash_, tracking_ ? Qt::red : Qt::black);
}

QPointF NavigatorView::anchorFromRectangle(const QRectF& rect, QPointF point) {
  const double left = rect.x(), right = rect.x() + rect.width();
  const double bottom = rect.y(), top = rect.y() + rect.height();
  // The corner farther from the point stays fixed. For edges at 0 and 100 and a point at 130, the
  // distances are 130 and 30, so the left edge is the anchor; a tie takes the right or top edge.
  const double x = std::fabs(point.x() - right) < std::fabs(point.x() - left) ? left : right;
  const double y = std::fabs(point.y() - top) < std::fabs(point.y() - bottom) ? bottom : top;
  return {x, y};
}

QRectF NavigatorView::rectangleForAnchor(QPointF a, QPointF p, double aspect, const QRectF& c) {
  p.setX(std::min(std::max(p.x(), c.x()), c.x() + c.width()));
  p.setY(std::min(std::max(p.y(), c.y()), c.y() + c.height()));
  const double dx = std::fabs(a.x() - p.x()), dy = std::fabs(a.y() - p.y());
  double w, h;
  // The side that is too long for the aspect is cut down. With aspect 2, a drag of 60 by 20 has
  // ratio 3 and gives 40 by 20, while 30 by 20 has ratio 1.5 and gives 30 by 15. A drag with no
  // height gives an empty rectangle.
  if (dy > 0 && dx / dy <= aspect) {
    w = dx;
    h = aspect > 0 ? dx / aspect : 0;
  } else {
    w = dy * aspect;
    h = dy;
  }
  // The rectangle extends from the anchor towards the point, so it may open to any of the four
  // sides.
  return {p.x() < a.x() ? a.x() - w : a.x(), p.y() < a.y() ? a.y() - h : a.y(), w, h};
}

void NavigatorView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !context_ || !cache_ || zoom_ <= 0) return;
  const QPointF location = viewPoint(event->position());
  tracking_ = true;
  start_ = dash_;
  last_ = location;
  zooming_ = !start_.contains(location);
  if (zooming_) {
    anchor_ = anchorFromRectangle(start_, location);
    aspect_ = start_.height() > 0 ? start_.width() / start_.height() : 1;
  } else {
    origin_ = start_.topLeft();
  }
  update();
}

void NavigatorView::mouseMoveEvent(QMouseEvent* event) {
  if (!tracking_) return;
  const QPointF location = viewPoint(event->position());
  if (zooming_) {
    dash_ = rectangleForAnchor(anchor_, location, aspect_, paper_);
  } else {
    // Keeping the overshoot means that a pointer dragged past the edge and back moves the
    // rectangle again only once it has made up the same distance.
    origin_ += location - last_;  // the running origin is not clamped
    QRectF r(origin_, start_.size());
    // In these y-up coordinates moveTop sets the lower edge. The far edges are tested last, so
    // they win when the rectangle is larger than the paper.
    r.moveLeft(std::max(r.x(), paper_.x()));
    r.moveTop(std::max(r.y(), paper_.y()));
    if (r.x() + r.width() > paper_.x() + paper_.width()) r.moveLeft(paper_.x() + paper_.width() - r.width());
    if (r.y() + r.height() > paper_.y() + paper_.height()) r.moveTop(paper_.y() + paper_.height() - r.height());
    dash_ = r;
  }
  last_ = location;
  update();
}

void NavigatorView::mouseReleaseEvent(QMouseEvent* event) {
  if (!tracking_ || event->button() != Qt::LeftButton) return;
  // The release position counts as a last move, so a click without movement also sets the
  // rectangle.
  mouseMoveEvent(event);
  tracking_ = false;
  const auto& views = DocView::views();
  // The document window may have closed during the drag.
  DocView* view = std::find(views.begin(), views.end(), context_) != views.end() ? context_ : nullptr;
  if (!view || zoom_ <= 0) return;
  // Undoes the mapping of drawWithContext: 60 into the paper at a zoom of 0.2 is 300 into the
  // canvas.
  const double cx = (dash_.x() + dash_.width() / 2 - paper_.x()) / zoom_ + bounds_.x();
  const double cy = (dash_.y() + dash_.height() / 2 - paper_.y()) / zoom_ + bounds_.y();
  if (!zooming_) {
    view->scrollToCenterAt(cx, cy);
    return;
  }
  // The dash's share of the paper sets the factor: 60 of 240 wide and 60 of 120 high gives
  // min(0.25, 0.5), so a factor of 4. An empty rectangle gives 0 and no zoom.
  const double f = std::min(dash_.width() / paper_.width(), dash_.height() / paper_.height());
  if (f > 0) view->zoomToFactor(1 / f, true, QPointF(cx, cy));
  recache();
  update();
}
