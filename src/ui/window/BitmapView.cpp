/*
 * Shows the visible part of a document and converts between its coordinate spaces. Local space is
 * the widget's pixels with y down; view space is the whole frame with y up, and visibleRect,
 * computed from the scroll bars, links the two. The owner's display transform links the document
 * to the visible part. Painting passes the exposed area to the owner in view space, while a mouse
 * press reaches the handler in document space. Conversions depend on the current scroll position,
 * so results should not be kept across a scroll.
 */
#include "ui/window/BitmapView.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>

#include "document/documents/Document.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedColorPanel.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/DocView.h"
#include "ui/window/FlippedView.h"

namespace {
double gCropPhase = 0.0;
}  // namespace

BitmapView::BitmapView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the screen image covers every pixel it paints
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  // The edit view covers the whole view and resizes with it.
  editView_ = new FlippedView(this);
  editView_->setGeometry(rect());
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // The owner is looked up when the notification arrives, since none is set yet at this point.
  auto purge = [this](const Notification&) {
    if (owner_) owner_->purgePersistentBrush();
  };
  center.addObserver(this, "ActionSelected", nullptr, purge);
  center.addObserver(this, "MayChange", nullptr, purge);
  // With this view as context, Qt drops the connection when the view dies; the notification
  // centre's observers need the explicit removal in the destructor.
  QObject::connect(&SharedColorPanel::panel(), &QColorDialog::currentColorChanged, this, [this] {
    if (owner_) owner_->purgePersistentBrush();
  });
}

BitmapView::~BitmapView() { NotificationCenter::defaultCenter().removeObserver(this); }

void BitmapView::setOwner(DocView* owner) {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // Must run while owner_ still names the old owner, or its tool changes would keep reaching this
  // view.
  if (owner_) center.removeObserver(this, "ToolChanged", owner_);
  owner_ = owner;
  if (owner_) center.addObserver(this, "ToolChanged", owner_, [this](const Notification&) { toolChanged(); });
}

void BitmapView::setFrameSize(QSizeF size) {
  frameSize_ = size;
  if (scroll_) scroll_->documentFrameChanged();
}

QRectF BitmapView::visibleRect() const {
  const double w = std::min<double>(width(), frameSize_.width());
  const double h = std::min<double>(height(), frameSize_.height());
  double x = scroll_ ? scroll_->horizontalScrollBar()->value() : 0;
  const double down = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
  // The frame size is stored before the bars get their new range, so an old bar value may be too
  // large here. For a 400 x 300 view on a 1000 x 800 frame with bars at 100 and 50, the result
  // starts at (100, 450).
  x = std::max(0.0, std::min(x, frameSize_.width() - w));
  const double y = std::max(0.0, frameSize_.height() - h - down);
  return QRectF(x, y, std::max(0.0, w), std::max(0.0, h));
}

void BitmapView::setNeedsDisplay(bool flag) {
  needsDisplay_ = flag;
  if (flag) update();
}

void BitmapView::displayRect(const QRectF& rect) {
  // Rounds outward so that partly covered edge pixels are repainted too; the repaint happens at
  // once, unlike the queued one of setNeedsDisplay.
  const QRect local = viewToLocal(rect).toAlignedRect().intersected(this->rect());
  if (!local.isEmpty()) repaint(local);
}

QPointF BitmapView::localToView(QPointF local) const {
  const QRectF v = visibleRect();
  // With the visible rectangle at (100, 450) and 300 high, local (10, 20) becomes (110, 730), and
  // viewToLocal brings it back.
  return QPointF(local.x() + v.x(), v.y() + v.height() - local.y());
}

QPointF BitmapView::viewToLocal(QPointF point) const {
  const QRectF v = visibleRect();
  return QPointF(point.x() - v.x(), v.y() + v.height() - point.y());
}

QRectF BitmapView::localToView(const QRectF& rect) const {
  // The local bottom left has the smallest y once flipped, so this corner order gives a positive
  // height.
  return QRectF(localToView(rect.bottomLeft()), localToView(rect.topRight()));
}

QRectF BitmapView::viewToLocal(const QRectF& rect) const {
  return QRectF(viewToLocal(rect.topLeft()), viewToLocal(rect.bottomRight())).normalized();
}

QPointF BitmapView::convertPointFromView(QPointF point, const QWidget* from) const {
  // A null widget stands for the window, here and in convertPointToView.
  if (!from) from = window();
  const QPointF local = from == this ? point : mapFromGlobal(from->mapToGlobal(point));
  const QRectF v = visibleRect();
  // Screen-image space: the visible rectangle's origin at 0, y up.
  const QPointF image(local.x(), v.height() - local.y());
  if (!owner_) return image;
  return owner_->displayTransform().inverseTransform().transformPoint(image);
}

QPointF BitmapView::convertPointToView(QPointF point, const QWidget* to) const {
  const QPointF image = owner_ ? owner_->displayTransform().transformPoint(point) : point;
  const QPointF local(image.x(), visibleRect().height() - image.y());
  if (!to) to = window();
  return to == this ? local : to->mapFromGlobal(mapToGlobal(local));
}

QRectF BitmapView::convertViewRectToDoc(const QRectF& rect) const {
  // In view space topLeft is the corner with the smallest y, which is the origin the display
  // transform counts from.
  const QRectF moved = rect.translated(-visibleRect().topLeft());
  if (!owner_) return moved;
  return owner_->displayTransform().inverseTransform().transformRectangle(moved);
}

QRectF BitmapView::convertDocRectToView(const QRectF& rect) const {
  const QRectF mapped = owner_ ? owner_->displayTransform().transformRectangle(rect) : rect;
  return mapped.translated(visibleRect().topLeft());
}

QRectF BitmapView::cropFrame() const { return cropFrame_ ? cropFrame_->frame() : QRectF(); }

void BitmapView::resetCropFrame() {
  cropFrame_.reset();
  setNeedsDisplay(true);
}

double BitmapView::cropPhase() { return gCropPhase; }

void BitmapView::drawCropFrame(QPainter& painter) {
  if (!owner_ || owner_->selectedTool() != DocView::kCropTool || !cropFrame_) return;
  gCropPhase += 0.2;
  // The phase is shared by all views and steps through 0.2, 0.4, 0.6, 0.8 and 0; the tolerance
  // keeps a sum just under 1 from adding a step.
  if (gCropPhase >= 1.0 - 1e-9) gCropPhase = 0.0;
  cropFrame_->drawWithZoom(painter, owner_->currentZoom(), gCropPhase);
}

void BitmapView::toolChanged() {
  if (!owner_) return;
  const int t = owner_->selectedTool();
  constexpr int kBezier = 3, kCrop = DocView::kCropTool;
  const bool hidden = owner_->areMarqueesHidden();
  // Redraws when tool 3 is entered or left, when the crop tool is the old or new tool, or when
  // marquee hiding changed. Going from tool 1 to 2 needs none, from 1 to 3 it does.
  if ((t != lastTool_ && (t == kBezier || lastTool_ == kBezier)) || t == kCrop || lastTool_ == kCrop ||
      hidden != lastMarqHidden_)
    setNeedsDisplay(true);
  lastTool_ = t;
  lastMarqHidden_ = hidden;
  owner_->purgePersistentBrush();
}

bool BitmapView::validRequestor(const QString& sendType, const QString& returnType) const {
  // An empty type asks for nothing in that direction and passes: sending TIFF with no return type
  // is accepted, returning PostScript is not.
  const bool send = sendType.isEmpty() || sendType == "TIFF" || sendType == "PostScript";
  const bool take = returnType.isEmpty() || returnType == "TIFF";
  return send && take && owner_ && owner_->document() && owner_->isIdle();
}

void BitmapView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRectF v = visibleRect();
  const QRect shown(0, 0, int(v.width()), int(v.height()));
  // Beyond a view smaller than the viewport: the window's background.
  const QRegion outside = QRegion(event->rect()).subtracted(shown);
  // The widget is marked opaque, so Qt does not clear this area beforehand and stale pixels would
  // stay.
  for (const QRect& r : outside) painter.fillRect(r, palette().window());
  const QRect inside = event->rect().intersected(shown);
  if (owner_ && !inside.isEmpty()) owner_->drawVisibleLayersRect(painter, localToView(QRectF(inside)));
  needsDisplay_ = false;
}

void BitmapView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (pressHandler_ && pressHandler_(*this, convertPointFromView(event->position(), this), event->modifiers())) {
    event->accept();
    return;
  }
  // An ignored press is passed on to the parent widget.
  event->ignore();
}

void BitmapView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  editView_->setGeometry(rect());
  // A new viewport size changes how far the document can scroll, even with the frame unchanged.
  if (scroll_) scroll_->documentFrameChanged();
}

namespace {
// These settings are common to all bitmap views; their setters only store the flag and redraw
// nothing.
bool gDragReplacesMarquee = true;
bool gDragTransparent = true;
bool gPersistentBrush = true;
}  // namespace

void BitmapView::setPersistentBrush(bool flag) { gPersistentBrush = flag; }
bool BitmapView::persistentBrush() { return gPersistentBrush; }

void BitmapView::setDragReplacesMarquee(bool flag) { gDragReplacesMarquee = flag; }
bool BitmapView::dragReplacesMarquee() { return gDragReplacesMarquee; }
void BitmapView::setDragTransparent(bool flag) { gDragTransparent = flag; }
bool BitmapView::dragTransparent() { return gDragTransparent; }
