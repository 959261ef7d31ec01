/*
 * Lays out the document area with its rulers and palette, and turns scroll bar movement into
 * redrawing. Layout runs through tile, which sets the viewport margins first, places everything
 * else around the resulting viewport and then renews the scroll ranges. A bar that moves calls
 * scrollContentsBy, which redraws view and rulers and posts the notification. The bitmap view
 * reads its position from the bars, so they hold the only scroll state.
 */
#include "ui/window/BitmapScroll.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "app/shell/DocPrefs.h"
#include "platform/NotificationCenter.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/RulerView.h"

namespace {
bool gHasRulersByDefault = true;

// The platform's ruler units, by the document preferences' index.
const char* const kUnitNames[] = {"Inches", "Centimeters", "Points", "Picas"};
}  // namespace

BitmapScroll::BitmapScroll(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);  // the groove border
  view_ = new BitmapView;
  setViewport(view_);
  // The scroll area makes itself the viewport's focus proxy: keys would go
  // to it (arrows scroll) and never reach the view's key handling.
  view_->setFocusProxy(nullptr);
  setFocusPolicy(Qt::NoFocus);
  view_->setScroll(this);
  horizontalScrollBar()->setSingleStep(16);
  verticalScrollBar()->setSingleStep(16);

  horRuler_ = new RulerView(RulerView::Orientation::Horizontal, view_, this);
  horRuler_->setReservedThicknessForMarkers(kHorizontalMarkerThickness);
  vertRuler_ = new RulerView(RulerView::Orientation::Vertical, view_, this);
  vertRuler_->setReservedThicknessForMarkers(kVerticalMarkerThickness);
  corner_ = new QWidget(this);
  corner_->setObjectName("rulerCorner");
  corner_->setAutoFillBackground(true);
  tools_ = new QWidget(this);
  tools_->setObjectName("toolPalette");
  tools_->setFixedWidth(0);  // the tool palette takes its own width when it fills the place
  rulersVisible_ = gHasRulersByDefault;
  changeUnits();
  tile();
}

// Read when a view is constructed; views that already exist keep their own setting.
void BitmapScroll::setHasRulersByDefault(bool flag) { gHasRulersByDefault = flag; }

bool BitmapScroll::hasRulersByDefault() { return gHasRulersByDefault; }

void BitmapScroll::setRulersVisible(bool visible) {
  if (rulersVisible_ == visible) return;
  rulersVisible_ = visible;
  tile();
}

void BitmapScroll::setScrollsDynamically(bool flag) {
  // With tracking off, a dragged bar reports its new value only on release, so the document stays
  // still meanwhile.
  horizontalScrollBar()->setTracking(flag);
  verticalScrollBar()->setTracking(flag);
}

QSizeF BitmapScroll::chrome() const {
  // Size hints are used instead of the bars' current geometry, so the result does not depend on a
  // layout having run.
  const double frame = 2.0 * frameWidth();
  return QSizeF(frame + verticalScrollBar()->sizeHint().width(), frame + horizontalScrollBar()->sizeHint().height());
}

QSizeF BitmapScroll::rulerExtent() const {
  if (!rulersVisible_) return QSizeF(0, 0);
  return QSizeF(vertRuler_ ? vertRuler_->requiredThickness() : 0, horRuler_ ? horRuler_->requiredThickness() : 0);
}

QSizeF BitmapScroll::contentSizeForFrameSize(QSizeF frameSize) const {
  const QSizeF c = frameSize - chrome();
  const QSizeF r = rulerExtent();
  // The palette takes width only, since it stands beside the document and the ruler strip. If
  // chrome is 20 x 20, the palette 60 wide and the rulers take 31 x 46, a frame of 800 x 600
  // leaves 689 x 534.
  return QSizeF(c.width() - tools_->width() - r.width(), c.height() - r.height());
}

QSizeF BitmapScroll::frameSizeForContentSize(QSizeF contentSize) const {
  const QSizeF f = contentSize + chrome();
  const QSizeF r = rulerExtent();
  return QSizeF(f.width() + tools_->width() + r.width(), f.height() + r.height());
}

void BitmapScroll::tile() {
  const QSizeF r = rulerExtent();
  const int rx = int(r.width()), ry = int(r.height()), p = tools_->width();
  setViewportMargins(p + rx, ry, 0, 0);  // lays the viewport out at once, shown or not
  // Read after the margins are set, because the rulers, corner and palette are all placed
  // backwards from it. With a palette 60 wide and a vertical ruler of 31, the left margin is 91
  // and the palette starts 91 left of the viewport.
  const QRect vp = viewport()->geometry();
  horRuler_->setVisible(rulersVisible_);
  vertRuler_->setVisible(rulersVisible_);
  corner_->setVisible(rulersVisible_);
  if (rulersVisible_) {
    horRuler_->setGeometry(vp.x(), vp.y() - ry, vp.width(), ry);
    vertRuler_->setGeometry(vp.x() - rx, vp.y(), rx, vp.height());
    corner_->setGeometry(vp.x() - rx, vp.y() - ry, rx, ry);
  }
  tools_->setGeometry(vp.x() - rx - p, vp.y() - ry, p, vp.height() + ry);
  if (ruler_) ruler_->setEnabled(rulersVisible_);
  documentFrameChanged();
}

void BitmapScroll::changeUnits() {
  const int unit = DocPrefs::sharedInstance().defaultMeasurementUnit();
  // An index outside the table leaves the rulers' units as they were; the focus still goes to the
  // view.
  if (unit >= 0 && unit < 4) {
    horRuler_->setMeasurementUnits(kUnitNames[unit]);
    vertRuler_->setMeasurementUnits(kUnitNames[unit]);
  }
  view_->setFocus();
}

void BitmapScroll::documentFrameChanged() {
  const QSizeF frame = view_->frameSize();
  const QSize vp = viewport()->size();
  // Rounding up keeps a fractional last pixel reachable, while the small allowance stops rounding
  // noise from adding a step: 500.3 over a viewport of 500 gives 1, 500.0000001 gives 0.
  const int h = std::max(0, int(std::ceil(frame.width() - vp.width() - 1e-6)));
  const int v = std::max(0, int(std::ceil(frame.height() - vp.height() - 1e-6)));
  // A smaller range can pull the bar's value back, which counts as a scroll and runs
  // scrollContentsBy.
  horizontalScrollBar()->setRange(0, h);
  horizontalScrollBar()->setPageStep(std::max(1, vp.width()));
  verticalScrollBar()->setRange(0, v);
  verticalScrollBar()->setPageStep(std::max(1, vp.height()));
}

void BitmapScroll::scrollClipTo(QPointF origin) {
  const QRectF visible = view_->visibleRect();
  const int h = int(std::lround(origin.x()));
  // View space has y going up, the bar counts down from the top. With a frame 1000 high and 400
  // visible, origin y 600 gives 0, the top, and origin y 0 gives 600, the bottom.
  const int v = int(std::lround(view_->frameSize().height() - origin.y() - visible.height()));
  horizontalScrollBar()->setValue(h);
  verticalScrollBar()->setValue(v);
}

void BitmapScroll::scrollContentsBy(int, int) {
  // No copy on scroll: the screen image is composed anew for the new area.
  reflectScrolledClipView();
}

void BitmapScroll::reflectScrolledClipView() {
  view_->setNeedsDisplay(true);
  updateRulers();
  if (!quiet_) NotificationCenter::defaultCenter().postNotificationName("DocScrolled", window());
}

void BitmapScroll::updateRulers() {
  // The rulers read the document position through the bitmap view, so a
  // new zoom or scroll position only needs them drawn again.
  horRuler_->update();
  vertRuler_->update();
}

void BitmapScroll::setFrame(const QRect& frame) {
  // The earlier state is restored at the end, so a caller that had already asked for quiet keeps
  // it.
  const bool wasQuiet = quiet_;
  quiet_ = true;
  if (frame.size() != size() && owner_) owner_->willChangeFrame();
  setGeometry(frame);
  // A hidden widget gets its resize event only when shown, so the layout is not left to
  // resizeEvent.
  tile();
  quiet_ = wasQuiet;
}

void BitmapScroll::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  tile();
}

bool BitmapScroll::viewportEvent(QEvent* event) {
  switch (event->type()) {
    // The bitmap view draws and takes the mouse, keys and drops itself.
    case QEvent::Paint:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::Resize:
      // False lets the event go on to the bitmap view's own handlers. The base class would route
      // these to the scroll area instead, and a viewport resize would then run tile again from
      // inside tile.
      return false;
    default:
      return QAbstractScrollArea::viewportEvent(event);
  }
}
