// DocView(Canvas): how big a document window is, how much of the document
// it shows and at which magnification. The canvas is the document-space
// rectangle the bitmap view shows; it always holds the document's bounding
// box and is at least as large as the window's document area.
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "document/documents/Document.h"
#include "platform/NotificationCenter.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"

namespace {
bool gAutozoom = true;
bool gDynamicScrollers = true;
bool gHidesOnDeactivate = false;
QPointF gCascadePoint(0, 0);

constexpr double kMinZoom = 0.125;
constexpr int kMaxThousandths = 64000, kMinThousandths = 125;

QSizeF screenSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? QSizeF(screen->geometry().size()) : QSizeF(1920, 1080);
}

// Where windows may lie: the screen without its panels and docks.
QRect availableArea(QPointF near) {
  QScreen* screen = QGuiApplication::screenAt(near.toPoint());
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

// The frame the window manager draws around a window: the window's own
// once it is shown, else that of another shown window of the application
// (the menu window is one), else none.
QMargins frameMargins(const QWidget* window) {
  const auto of = [](const QWidget* w) {
    const QRect f = w->frameGeometry(), g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
  };
  if (window->isVisible() && window->frameGeometry() != window->geometry()) return of(window);
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w != window && w->isVisible() && !w->isMinimized() && w->frameGeometry() != w->geometry()) return of(w);
  return {};
}

// Hiding on deactivation follows the application's state, once for all windows.
void watchApplicationState() {
  static bool watching = false;
  if (watching || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  watching = true;
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
    if (!gHidesOnDeactivate) return;
    for (DocView* view : DocView::views())
      if (DocWindow* window = view->docWindow()) {
        if (state == Qt::ApplicationActive)
          window->show();
        else
          window->hide();
      }
  });
}
}  // namespace

void DocView::setDoesAutozoom(bool flag) { gAutozoom = flag; }

bool DocView::doesAutozoom() { return gAutozoom; }

void DocView::setHasDynamicScrollers(bool flag) {
  gDynamicScrollers = flag;
  for (DocView* view : views())
    if (view->scroll_) view->scroll_->setScrollsDynamically(flag);
}

bool DocView::hasDynamicScrollers() { return gDynamicScrollers; }

void DocView::setHidesOnDeactivate(bool flag) {
  gHidesOnDeactivate = flag;
  watchApplicationState();
}

bool DocView::hidesOnDeactivate() { return gHidesOnDeactivate; }

QPointF DocView::cascadePoint() { return gCascadePoint; }

void DocView::restartCascade() { gCascadePoint = QPointF(0, 0); }

void DocView::activate() { activateAt(gCascadePoint); }

void DocView::activateAt(QPointF topLeft) { activateAt(topLeft, 0); }

void DocView::activateAt(QPointF topLeft, double forcedZoom) {
  const QRectF B = boundingBox();
  window_->enableDisplay(false);
  scroll_->setQuiet(true);
  QSizeF F;
  if (forcedZoom != 0) {
    F = optimalWindowSizeForForcedZoom(forcedZoom);
    zoom_ = forcedZoom;
  } else if (!gAutozoom) {
    F = correctFrameSize(window_->frameSizeForDocSize(B.size()));
    zoom_ = 1.0;
  } else {
    // 1, 1/2, 1/4 ... until the window fits the screen, 1/8 at the least.
    for (double z = 1.0;; z /= 2) {
      const QSizeF f = window_->frameSizeForDocSize(B.size() * z);
      const QSizeF c = correctFrameSize(f);
      if (c == f || z <= kMinZoom) {
        zoom_ = z;
        F = c;
        break;
      }
    }
  }
  setZoomPopupTo(int(zoom_ * 1000));
  transform_ = HVAffineTransform::scaleTransform(zoom_, zoom_);
  // The cut-down size, frame included, must also fit the screen's free area.
  const QRect area = availableArea(topLeft);
  const QMargins margins = frameMargins(window_);
  F = QSizeF(std::min(F.width(), double(area.width() - margins.left() - margins.right())),
             std::min(F.height(), double(area.height() - margins.top() - margins.bottom())));
  window_->sizeFrameFromDoc(F);
  view_->setFrameSize(B.size() * zoom_);
  // A window at its minimum size may be larger than the document: centre it.
  minimizeCanvasAndDisplay(false);
  newName();
  scroll_->setScrollsDynamically(gDynamicScrollers);
  watchApplicationState();

  // The whole frame lies inside the free area: centred when asked, else at
  // the cascade point, which goes back to the area's top left when the
  // window would cross the right or bottom edge there; an edge still
  // crossed moves the window in.
  const QSize frame = window_->size().grownBy(margins);
  if (topLeft == QPointF(0, 0)) {
    topLeft = QPointF(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2);
  } else if (topLeft.x() + frame.width() > area.left() + area.width() ||
             topLeft.y() + frame.height() > area.top() + area.height()) {
    topLeft = QPointF(area.topLeft());
  }
  topLeft.setX(std::clamp(topLeft.x(), double(area.left()), double(std::max(area.left(), area.left() + area.width() - frame.width()))));
  topLeft.setY(std::clamp(topLeft.y(), double(area.top()), double(std::max(area.top(), area.top() + area.height() - frame.height()))));
  window_->move(topLeft.toPoint());
  gCascadePoint = cascadeTopLeftFromPoint(topLeft);

  scrollToCenter();
  window_->enableDisplay(true);
  orderFront();
  scroll_->setQuiet(false);
  lastZoom_ = zoom_ == 1.0 ? 2.0 : 1.0;
  lastCenter_ = canvas_.center();
  firstActivation_ = false;
}

void DocView::orderFront() {
  window_->show();
  window_->raise();
  window_->activateWindow();
}

QSizeF DocView::correctFrameSize(QSizeF size) const {
  const QSizeF S = screenSize();
  double w = size.width(), h = size.height();
  if (w >= S.width() - 72) w = std::min(w, S.width() * 7 / 8);
  if (h >= S.height()) h = std::min(h, S.height() * 7 / 8);
  return QSizeF(w, h);
}

QSizeF DocView::optimalWindowSizeForForcedZoom(double zoom) const {
  return correctFrameSize(window_->frameSizeForDocSize(boundingBox().size() * zoom));
}

void DocView::zoomChanged() {
  const int tag = zoomPopUp_->currentData().toInt();
  zoomToFactor(tag / 1000.0, false);
}

void DocView::zoomToFactor(double factor, bool force) { zoomToFactor(factor, force, centerPoint()); }

void DocView::zoomToFactor(double z, bool, QPointF center) {
  const QRectF B = boundingBox();
  if (z == -2.0) {
    // Fit the document into the window; an empty box has nothing to fit.
    if (!(B.width() > 0) || !(B.height() > 0)) return;
    const QSizeF area = window_->docSizeFromFrameSize(QSizeF(window_->size()));
    z = std::min(area.width() / B.width(), area.height() / B.height());
  }
  if (!(z >= 0)) return;  // other negatives: an inserted pop-up item
  lastZoom_ = zoom_;
  lastCenter_ = canvas_.center();
  // Thousandths, truncated; the tiny bias keeps 0.57 from becoming 0.569.
  int t = int(std::min(z * 1000 + 1e-7, double(kMaxThousandths)));
  t = std::max(t, kMinThousandths);
  zoom_ = t / 1000.0;
  setZoomPopupTo(t);

  window_->enableDisplay(false);
  scroll_->setQuiet(true);
  resetCache();
  canvas_ = B;
  minimizeCanvasAndDisplay(false);
  transform_ = HVAffineTransform::scaleTransform(zoom_, zoom_);
  scroll_->setQuiet(false);
  scrollToCenterAt(center.x(), center.y());
  scroll_->setQuiet(true);

  view_->setFocus();
  window_->enableDisplay(true);
  view_->setNeedsDisplay(true);
  scroll_->setQuiet(false);
  scroll_->updateRulers();
}

void DocView::zoomToSelection(const QRectF& rect) {
  const QRectF V = visibleRect();
  if (!(V.width() > 0) || !(V.height() > 0)) return;
  const double f = std::max(rect.width() / V.width(), rect.height() / V.height());
  const double factor = f > 0 ? std::min(zoom_ / f, 64.0) : 64.0;
  zoomToFactor(factor, false, rect.center());
}

void DocView::toggleZoom() { zoomToFactor(lastZoom_, false, lastCenter_); }

void DocView::toggleRulers() {
  scroll_->setRulersVisible(!scroll_->rulersVisible());
  scroll_->tile();
  // The frame stays; the document area changed, so the canvas follows it.
  minimizeCanvasAndDisplay(true);
}

void DocView::fullWindow() {
  window_->hide();
  activateAt(QPointF(0, 0), zoom_);
}

void DocView::setZoomPopupTo(int t) {
  for (int i = 0; i < zoomPopUp_->count(); ++i)
    if (zoomPopUp_->itemData(i).toInt() == -1) {
      zoomPopUp_->removeItem(i);
      break;
    }
  const QString title = QString::asprintf("%d%%", t / 10);
  int index = zoomPopUp_->findText(title);
  if (index < 0) {
    index = zoomPopUp_->count();
    for (int i = 0; i < zoomPopUp_->count(); ++i)
      if (zoomPopUp_->itemData(i).toInt() > t) {
        index = i;
        break;
      }
    zoomPopUp_->insertItem(index, title, -1);
  }
  zoomPopUp_->setCurrentIndex(index);
}

QPointF DocView::centerPoint() const { return visibleRect().center(); }

QRectF DocView::visibleRect() const { return view_ ? view_->convertViewRectToDoc(view_->visibleRect()) : QRectF(); }

void DocView::scrollToCenter() {
  const QPointF c = centerPoint();
  scrollToCenterAt(c.x(), c.y());
}

void DocView::scrollToCenterAt(double x, double y) {
  const QRectF V = visibleRect();
  const QRectF W = view_->convertViewRectToDoc(view_->bounds());
  if (QPointF(x, y) == V.center()) return;
  double ox = x - V.width() / 2, oy = y - V.height() / 2;
  if (ox < W.x()) ox = W.x();
  if (oy < W.y()) oy = W.y();
  if (ox + V.width() > W.x() + W.width()) ox = W.x() + W.width() - V.width();
  if (oy + V.height() > W.y() + W.height()) oy = W.y() + W.height() - V.height();
  // Document space to view space: zoom × (p − canvas origin).
  scroll_->scrollClipTo(QPointF(zoom_ * (ox - canvas_.x()), zoom_ * (oy - canvas_.y())));
}

QSizeF DocView::canvasSizeForWindowFrameSize(QSizeF frameSize) const {
  const QSizeF area = window_->docSizeFromFrameSize(frameSize);
  return QSizeF(area.width() / zoom_, area.height() / zoom_);
}

void DocView::minimizeCanvasForWindowFrame(const QRectF& frame, bool display) {
  const QPointF C = centerPoint();
  const QRectF B = boundingBox();
  const QSizeF s = canvasSizeForWindowFrameSize(frame.size());
  const QSizeF size(std::max(s.width(), B.width()), std::max(s.height(), B.height()));
  canvas_ = QRectF(B.x() - (size.width() - B.width()) / 2, B.y() - (size.height() - B.height()) / 2, size.width(),
                   size.height());
  view_->setFrameSize(size * zoom_);
  if (display) view_->setNeedsDisplay(true);
  // The viewport takes the frame's size before the centre is restored.
  window_->layoutForSize(frame.size().toSize());
  scrollToCenterAt(C.x(), C.y());
}

void DocView::minimizeCanvasAndDisplay(bool display) { minimizeCanvasForWindowFrame(QRectF(window_->geometry()), display); }

void DocView::windowWillSetFrame(const QRectF& frame) { minimizeCanvasForWindowFrame(frame, false); }

void DocView::didRearrange() {
  const QPointF C = centerPoint();
  canvas_ = boundingBox().united(canvas_);
  view_->setFrameSize(canvas_.size() * zoom_);
  scrollToCenterAt(C.x(), C.y());
  NotificationCenter::defaultCenter().postNotificationName("FullInspectorUpdate", this);
}

void DocView::autosizeCanvas() { didRearrange(); }
