/*
 * A top-level window that passes document and selection queries on to its owning view and answers
 * with empty values when it has none. It stacks the scroll view above a bar of fixed height. Size
 * changes come in through setFrame or, from outside, through resizeEvent; both can tell the owner
 * before they lay out the children. Mouse moves come from the child views through the event filter
 * or from the window's own handler, and meet in announceMove, which posts them as one
 * notification.
 */
#include "ui/DocWindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "kit/HVGeometry.h"
#include "platform/NotificationCenter.h"
#include "ui/BitmapScroll.h"
#include "ui/DocView.h"

namespace {
// One flag for all windows; this code only stores and reports it.
bool gReleasing = true;

// A function-local static is built on first use, so the query can be set at any point of start-up.
// All windows share it.
std::function<bool()>& runsModalQuery() {
  static std::function<bool()> query;
  return query;
}
}  // namespace

DocWindow::DocWindow(DocView* owner) : QWidget(nullptr, Qt::Window), owner_(owner) {
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  // The window is the bar's Qt parent and deletes it. layoutForSize uses the bar without a test,
  // so it has to exist from construction on.
  bar_ = new QWidget(this);
  bar_->setObjectName("controlBar");
}

DocWindow::~DocWindow() = default;

Document* DocWindow::document() const { return owner_ ? owner_->document() : nullptr; }

const GroupObjectList& DocWindow::selectedLayers() const {
  // The result is a reference, so the empty list must outlive the call.
  static const GroupObjectList none;
  return owner_ ? owner_->selectedLayers() : none;
}

void DocWindow::notifyMayChange() {
  if (owner_) owner_->notifyMayChange();
}

void DocWindow::makeActive(const GroupObjectList& objects) {
  if (owner_) owner_->makeActive(objects);
}

void DocWindow::makeExclusive(const GroupObjectList& objects) {
  if (owner_) owner_->makeExclusive(objects);
}

std::shared_ptr<Layer> DocWindow::toProcessLayer() { return owner_ ? owner_->toProcessLayer() : nullptr; }

QRectF DocWindow::visibleRect() const { return owner_ ? owner_->visibleRect() : QRectF(); }

const GroupObjectList& DocWindow::activeLayers() const {
  static const GroupObjectList none;
  return owner_ ? owner_->activeLayers() : none;
}

void DocWindow::layerDisplayCallback(Layer& layer) {
  if (owner_) owner_->layerDisplayCallback(layer);
}

const GroupObjectList& DocWindow::activeMarquees() const {
  static const GroupObjectList none;
  return owner_ ? owner_->activeMarquees() : none;
}

const GroupObjectList& DocWindow::selectedMarquees() const {
  static const GroupObjectList none;
  return owner_ ? owner_->selectedMarquees() : none;
}

int DocWindow::selectedTool() const { return owner_ ? owner_->selectedTool() : 0; }

QRectF DocWindow::canvas() const { return owner_ ? owner_->canvas() : QRectF(); }

DocumentQuery* DocWindow::viewController() { return owner_; }

// Calling an empty std::function throws, hence the first test; with no query set the answer is
// false.
bool DocWindow::worksWhenModal() const { return runsModalQuery() && runsModalQuery()(); }

void DocWindow::setRunsModalQuery(std::function<bool()> query) { runsModalQuery() = std::move(query); }

void DocWindow::setFrame(const QRect& frame, bool display) {
  if (scroll_) scroll_->setQuiet(true);
  const bool displayed = enabled_ && display;
  // setGeometry can deliver a resize event at once; the flag makes resizeEvent leave the owner and
  // the layout to this method.
  inSetFrame_ = true;
  // Sent before setGeometry, so the owner can still see the old geometry next to the new frame.
  if (displayed && owner_) owner_->windowWillSetFrame(QRectF(frame));
  setGeometry(frame);
  // A hidden window gets its resize event only when shown: lay out now.
  layoutForSize(frame.size());
  inSetFrame_ = false;
  if (displayed) update();
  if (scroll_) scroll_->setQuiet(false);
}

void DocWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (inSetFrame_) return;
  // A resize by the user: the owner refits the canvas before the
  // children take the new size, so that the centre stays where it was.
  if (scroll_) scroll_->setQuiet(true);
  // Unlike in setFrame, the window already has its new geometry here; only the children still have
  // the old one.
  if (enabled_ && owner_) owner_->windowWillSetFrame(QRectF(geometry()));
  layoutForSize(event->size());
  if (scroll_) scroll_->setQuiet(false);
}

void DocWindow::layoutForSize(QSize size) {
  // A window lower than the bar gives the scroll view height 0 instead of a negative one, and the
  // bar then starts at the top.
  const int scrollHeight = std::max(0, size.height() - kBarHeight);
  if (scroll_) scroll_->setFrame(QRect(0, 0, size.width(), scrollHeight));
  bar_->setGeometry(0, scrollHeight, size.width(), kBarHeight);
}

// Each call first undoes the previous one, so calling again with true also picks up views added
// since. The lists hold QPointers because a view may have been deleted in the meantime.
void DocWindow::setTracksMouse(bool flag) {
  tracksMouse_ = flag;
  setMouseTracking(flag);
  // The pointer moves over the window's views, not the window itself:
  // each view reports its moves here while the window tracks. Views that
  // tracked for their own sake keep doing so afterwards.
  for (const QPointer<QWidget>& view : filteredViews_)
    if (view) view->removeEventFilter(this);
  // Must come before the loop below: a view still tracking from the last call would pass for one
  // that tracks for its own sake and never be switched off.
  for (const QPointer<QWidget>& view : trackedViews_)
    if (view) view->setMouseTracking(false);
  filteredViews_.clear();
  trackedViews_.clear();
  if (!flag) return;
  for (QWidget* view : findChildren<QWidget*>()) {
    view->installEventFilter(this);
    filteredViews_.push_back(view);
    if (view->hasMouseTracking()) continue;
    view->setMouseTracking(true);
    trackedViews_.push_back(view);
  }
}

bool DocWindow::eventFilter(QObject* watched, QEvent* event) {
  if (tracksMouse_ && event->type() == QEvent::MouseMove) announceMove(*static_cast<QMouseEvent*>(event));
  // The move is only observed; the base's answer lets the view handle it as usual.
  return QWidget::eventFilter(watched, event);
}

void DocWindow::announceMove(const QMouseEvent& move) {
  // A move no view takes goes on to its parents and the window: once.
  const std::pair<quint64, QPointF> seen{move.timestamp(), move.globalPosition()};
  // The global position is compared because the local one differs from view to view for the same
  // move.
  if (seen == lastMove_) return;
  // Stored before posting, so an observer that causes the same move to arrive again does not get a
  // second notification.
  lastMove_ = seen;
  NotificationCenter::defaultCenter().postNotificationName("MouseMoved", static_cast<QWidget*>(this));
}

bool DocWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
      if (owner_) owner_->windowDidBecomeMain();
      break;
    case QEvent::WindowDeactivate:
      if (owner_) owner_->windowDidResignMain();
      break;
    case QEvent::WindowStateChange:
      // This event also comes when the window is maximised or restored, so the new state has to be
      // checked.
      if (owner_ && isMinimized()) owner_->windowWillMiniaturize();
      break;
    case QEvent::UpdateRequest:
      // The platform's update: mouse tracking is switched on again.
      if (tracksMouse_ && !hasMouseTracking()) setMouseTracking(true);
      break;
    default:
      break;
  }
  // The cases above only add notices; the base still has to get the event, since it calls the
  // resize, mouse and close handlers.
  return QWidget::event(event);
}

void DocWindow::mouseMoveEvent(QMouseEvent* event) {
  announceMove(*event);
  QWidget::mouseMoveEvent(event);
}

void DocWindow::closeEvent(QCloseEvent* event) {
  // A refusal keeps the window open and windowWillClose is not sent. Without an owner the window
  // closes unasked.
  if (owner_ && !owner_->windowShouldClose()) {
    event->ignore();
    return;
  }
  event->accept();
  // The owner may be freed by its document here: nothing of it is used after.
  if (DocView* owner = owner_) owner->windowWillClose();
}

void DocWindow::cacheImageInRect(const QRectF& rect) {
  // An empty rectangle leaves the earlier cached image and its rectangle in place.
  if (rect.width() == 0 || rect.height() == 0) return;
  const NSRect r = HVIntegralRect(NSRect{{float(rect.x()), float(rect.y())}, {float(rect.width()), float(rect.height())}});
  cachedRect_ = QRect(int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height));
  cachedImage_ = grab(cachedRect_).toImage();
}

void DocWindow::restoreCachedImage() {
  // Schedules a repaint of the remembered area and keeps the cache, so it can be called
  // repeatedly; after discardCachedImage it does nothing.
  if (!cachedRect_.isEmpty()) update(cachedRect_);
}

void DocWindow::discardCachedImage() {
  cachedRect_ = QRect();
  cachedImage_ = QImage();
}

// Adds the bar height that docSizeFromFrameSize takes off again. Both need the scroll view to be
// set.
QSizeF DocWindow::frameSizeForDocSize(QSizeF docSize) const {
  const QSizeF s = scroll_->frameSizeForContentSize(docSize);
  return QSizeF(s.width(), s.height() + kBarHeight);
}

QSizeF DocWindow::docSizeFromFrameSize(QSizeF frameSize) const {
  return scroll_->contentSizeForFrameSize(QSizeF(frameSize.width(), frameSize.height() - kBarHeight));
}

// Takes a frame size, such as frameSizeForDocSize returns, rounds it and raises it to the window's
// minimum. The top left corner stays, and display is false, so the owner gets no
// windowWillSetFrame.
void DocWindow::sizeFrameFromDoc(QSizeF frameSize) {
  const int w = std::max(int(std::lround(frameSize.width())), minimumWidth());
  const int h = std::max(int(std::lround(frameSize.height())), minimumHeight());
  setFrame(QRect(geometry().topLeft(), QSize(w, h)), false);
}

// A plain switch, not a counter: one resumeReleasing ends any number of stops.
void DocWindow::stopReleasing() { gReleasing = false; }

void DocWindow::resumeReleasing() { gReleasing = true; }

bool DocWindow::isReleasing() { return gReleasing; }
