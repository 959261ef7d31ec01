/*
 * Presents a document view as a top-level window and hands context queries to the view that owns
 * it; once the owner is detached they give null, empty or zero results. A size change, from code
 * through setFrame or from the user through resizeEvent, first tells the owner the new frame while
 * the children still have the old layout, then layoutForSize places them. Activation, minimising
 * and closing are passed to the owner too. The scroll view arrives after construction through
 * setScroll, and the two size conversions need it to be there.
 */
#include "ui/window/DocWindow.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "app/shell/Orvella3.h"
#include "kit/HVGeometry.h"
#include "platform/NotificationCenter.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/DocView.h"

namespace {
bool gReleasing = true;

// A static inside the function is built at the first call, so a query can be installed before or
// after other globals are initialised.
std::function<bool()>& runsModalQuery() {
  static std::function<bool()> query;
  return query;
}
}  // namespace

// The bar and the menu bar are child widgets, so Qt deletes them with the window. The bar exists
// from here on, which is why layoutForSize uses it without a test.
DocWindow::DocWindow(DocView* owner) : QWidget(nullptr, Qt::Window), owner_(owner) {
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  bar_ = new QWidget(this);
  bar_->setObjectName("controlBar");
  // The application's menus, within reach of the window a user works in.
  if (Orvella3* application = Orvella3::application()) menuBar_ = application->makeMenuBar(this);
}

// Layout and both size conversions take the height from here, so they agree, with or without a
// menu bar.
int DocWindow::menuBarHeight() const { return menuBar_ ? menuBar_->sizeHint().height() : 0; }

DocWindow::~DocWindow() = default;

Document* DocWindow::document() const { return owner_ ? owner_->document() : nullptr; }

// The result is a reference, so the empty list has to outlive the call; hence the static.
const GroupObjectList& DocWindow::selectedLayers() const {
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

// The first call tests whether a query is installed, the second runs it. Calling an empty
// std::function would throw; without a query the answer is false.
bool DocWindow::worksWhenModal() const { return runsModalQuery() && runsModalQuery()(); }

void DocWindow::setRunsModalQuery(std::function<bool()> query) { runsModalQuery() = std::move(query); }

void DocWindow::setFrame(const QRect& frame, bool display) {
  if (scroll_) scroll_->setQuiet(true);
  const bool displayed = enabled_ && display;
  // Setting the geometry of a visible window can deliver a resize event at once. The flag makes
  // resizeEvent leave the work to this method, so the owner is told once and the children are laid
  // out once.
  inSetFrame_ = true;
  // Must precede setGeometry: the owner can still read the old geometry here and compare it with
  // the new frame.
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
  if (enabled_ && owner_) owner_->windowWillSetFrame(QRectF(geometry()));
  layoutForSize(event->size());
  if (scroll_) scroll_->setQuiet(false);
}

// Stacks menu bar, scroll view and control bar from the top. With a menu 25 high and a window 600
// high, the scroll view gets 600 - 30 - 25 = 545 and the bar starts at 570. In a window too low
// for all three the scroll view shrinks to 0, never below.
void DocWindow::layoutForSize(QSize size) {
  const int menu = menuBarHeight();
  const int scrollHeight = std::max(0, size.height() - kBarHeight - menu);
  if (menuBar_) menuBar_->setGeometry(0, 0, size.width(), menu);
  if (scroll_) scroll_->setFrame(QRect(0, menu, size.width(), scrollHeight));
  bar_->setGeometry(0, menu + scrollHeight, size.width(), kBarHeight);
}

// Remembers the wish apart from Qt's own tracking state, so event() can notice when the two differ
// and apply it again.
void DocWindow::setTracksMouse(bool flag) {
  tracksMouse_ = flag;
  applyMouseTracking(flag);
}

// Qt drops a move without buttons at the first widget under the pointer
// that does not track the mouse, so the canvas, its children and every
// widget between it and the window track as the window does; the move then
// comes up to the window, which announces it.
void DocWindow::applyMouseTracking(bool flag) {
  setMouseTracking(flag);
  if (!scroll_ || !scroll_->viewport()) return;
  QWidget* canvas = scroll_->viewport();
  for (QWidget* w = canvas; w && w != this; w = w->parentWidget()) w->setMouseTracking(flag);
  for (QWidget* child : canvas->findChildren<QWidget*>()) child->setMouseTracking(flag);
}

bool DocWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
      if (owner_) owner_->windowDidBecomeMain();
      break;
    case QEvent::WindowDeactivate:
      if (owner_) owner_->windowDidResignMain();
      break;
    // This event also reports maximising and restoring, so the minimised state is tested before
    // the owner is told.
    case QEvent::WindowStateChange:
      if (owner_ && isMinimized()) owner_->windowWillMiniaturize();
      break;
    case QEvent::UpdateRequest:
      // The platform's update: mouse tracking is switched on again.
      if (tracksMouse_ && !hasMouseTracking()) applyMouseTracking(true);
      break;
    default:
      break;
  }
  // The cases above only observe; the event still goes to QWidget, which does the actual handling.
  return QWidget::event(event);
}

void DocWindow::mouseMoveEvent(QMouseEvent* event) {
  NotificationCenter::defaultCenter().postNotificationName("MouseMoved", static_cast<QWidget*>(this));
  QWidget::mouseMoveEvent(event);
}

void DocWindow::closeEvent(QCloseEvent* event) {
  if (owner_ && !owner_->windowShouldClose()) {
    event->ignore();
    return;
  }
  event->accept();
  // The owner may be freed by its document here: nothing of it is used after.
  if (DocView* owner = owner_) owner->windowWillClose();
}

void DocWindow::cacheImageInRect(const QRectF& rect) {
  // An earlier cached rectangle and image stay as they are in this case.
  if (rect.width() == 0 || rect.height() == 0) return;
  const NSRect r = HVIntegralRect(NSRect{{float(rect.x()), float(rect.y())}, {float(rect.width()), float(rect.height())}});
  cachedRect_ = QRect(int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height));
  cachedImage_ = grab(cachedRect_).toImage();
}

void DocWindow::restoreCachedImage() {
  // The repaint is queued, not done at once. After discardCachedImage the rectangle is empty and
  // nothing happens.
  if (!cachedRect_.isEmpty()) update(cachedRect_);
}

void DocWindow::discardCachedImage() {
  cachedRect_ = QRect();
  cachedImage_ = QImage();
}

// The scroll view first adds what it needs around the document area, then the bar and menu heights
// come on top. docSizeFromFrameSize undoes this in reverse order; change both together.
QSizeF DocWindow::frameSizeForDocSize(QSizeF docSize) const {
  const QSizeF s = scroll_->frameSizeForContentSize(docSize);
  return QSizeF(s.width(), s.height() + kBarHeight + menuBarHeight());
}

QSizeF DocWindow::docSizeFromFrameSize(QSizeF frameSize) const {
  return scroll_->contentSizeForFrameSize(QSizeF(frameSize.width(), frameSize.height() - kBarHeight - menuBarHeight()));
}

// Keeps the top left corner and rounds before applying the minimum: 300.4 × 120 becomes 300 × 160.
// Passing false for display means the owner is not told of the new frame.
void DocWindow::sizeFrameFromDoc(QSizeF frameSize) {
  const int w = std::max(int(std::lround(frameSize.width())), minimumWidth());
  const int h = std::max(int(std::lround(frameSize.height())), minimumHeight());
  setFrame(QRect(geometry().topLeft(), QSize(w, h)), false);
}

// One flag for all windows, not a counter: a single resumeReleasing undoes any number of stops.
void DocWindow::stopReleasing() { gReleasing = false; }

void DocWindow::resumeReleasing() { gReleasing = true; }

bool DocWindow::isReleasing() { return gReleasing; }
