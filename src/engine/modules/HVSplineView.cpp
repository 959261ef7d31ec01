/*
 * Edits a spline's samples by mouse, keys and drag and drop, and paints the curve with its
 * handles. A press either waits on a handle or goes straight to beginPointDrag; a waiting press
 * that moves takes its sample out and goes there too. While that drag runs, the enter, move, leave
 * and drop handlers add, shift, remove or settle one sample, with inDrag_ telling whether it is in
 * this spline. Sample indices can change when a sample moves, so the stored ones are taken anew
 * after each edit.
 */
#include "engine/modules/HVSplineView.h"

#include "engine/numerics/HVCatmullRomSpline.h"
#include "engine/numerics/HVConstantSpline.h"
#include "platform/ClassRegistry.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double halfHandle = 4.5;
constexpr double dragThreshold = 3.0;
constexpr int handleSize = 9;

// Curve rows are limited so that far-off values still draw as short bars.
int clampedRow(double v) {
  // std::clamp would let NaN through, and converting NaN to int is undefined.
  if (std::isnan(v)) v = -1000;
  // Callers add 0.5 first, so 12.6 becomes 13.1 and then row 13.
  return static_cast<int>(std::trunc(std::clamp(v, -1000.0, 1000.0)));
}

HVSplineView::DragRunner& dragRunner() {
  // One runner serves all views; it stays empty until setDragRunner fills it, and beginPointDrag
  // tests for that.
  static HVSplineView::DragRunner runner;
  return runner;
}

std::shared_ptr<HVConstantSpline> emptySpline() { return std::make_shared<HVCatmullRomSpline>(2); }

// Rounds to the nearest of 256 levels: 0.5 gives 127.5 + 0.5, so 128.
int channel8(float c) { return static_cast<int>(std::trunc(std::clamp(double(c), 0.0, 1.0) * 255 + 0.5)); }

// The backdrop: a diagonal ramp from color1 at the top right to color2 at
// the bottom left, eight bits per channel.
QImage diagonalBackground(const Color& color1, const Color& color2, QSize size) {
  const int W = size.width(), H = size.height();
  if (W <= 0 || H <= 0) return QImage();
  const Color a = color1.usingColorSpace(Color::Space::CalibratedRGB);
  const Color b = color2.usingColorSpace(Color::Space::CalibratedRGB);
  const int a8[3] = {channel8(a.component(0)), channel8(a.component(1)), channel8(a.component(2))};
  const int b8[3] = {channel8(b.component(0)), channel8(b.component(1)), channel8(b.component(2))};
  // Pixels on one diagonal share a colour, so the ramp needs one entry per diagonal. A 3 by 2
  // image has n = 3 and four entries: the top right pixel reads entry 0, the bottom left entry 3.
  const int n = H + W - 2;
  std::vector<QRgb> ramp(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    int c[3];
    // n is 0 only for a single pixel, where the division would fail.
    for (int k = 0; k < 3; ++k) c[k] = n > 0 ? (a8[k] * (n - i) + b8[k] * i) / n : a8[k];
    ramp[static_cast<size_t>(i)] = qRgb(c[0], c[1], c[2]);
  }
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < W; ++x) row[x] = ramp[static_cast<size_t>(W - 1 + y - x)];
  }
  return image;
}

QImage makeHandle(QRgb ink) {
  QImage image(handleSize, handleSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // Only the frame and the centre pixel are inked, so the curve shows through the rest of the
  // handle.
  for (int i = 0; i < handleSize; ++i) {
    image.setPixel(i, 0, ink);
    image.setPixel(i, handleSize - 1, ink);
    image.setPixel(0, i, ink);
    image.setPixel(handleSize - 1, i, ink);
  }
  image.setPixel(handleSize / 2, handleSize / 2, ink);
  return image;
}

}  // namespace

// Both images are built on the first call and kept, so the returned reference stays valid.
const QImage& HVSplineView::handleImage(bool selected) {
  static const QImage black = makeHandle(qRgba(0, 0, 0, 255));
  static const QImage white = makeHandle(qRgba(255, 255, 255, 255));
  return selected ? white : black;
}

HVSplineView::HVSplineView(QWidget* parent)
    : QWidget(parent),
      spline_(emptySpline()),
      color1_(Color::calibratedRGB(0.777f, 0.777f, 0.8f, 1.0f)),
      color2_(Color::calibratedRGB(0.333f, 0.333f, 0.4f, 1.0f)) {
  // Without a focus policy that includes clicks, the arrow and delete keys would not reach the
  // view after a press.
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  regenerateBackground();
}

HVSplineView::~HVSplineView() = default;

QSize HVSplineView::sizeHint() const { return QSize(200, 200); }

// Asks for a repaint but does not tell the delegate; a caller that needs this must call
// splineChanged itself.
void HVSplineView::setSpline(std::shared_ptr<HVConstantSpline> spline) {
  spline_ = spline ? std::move(spline) : emptySpline();
  selectedPoint_ = -1;
  // Indices of a running point drag belong to the old spline.
  draggedPoint_ = -1;
  inDrag_ = false;
  tracking_ = Tracking::None;
  update();
}

bool HVSplineView::setSplineClass(const std::string& className) {
  std::shared_ptr<HVConstantSpline> replacement = ClassRegistry::shared().create<HVConstantSpline>(className);
  if (!replacement) return false;
  replacement->initDimension(2);
  // The buffer is sized for the old spline, which may have more than two dimensions. Only the
  // first two values are carried over: (0.2, 0.7, 0.9) becomes (0.2, 0.7), and a one-dimensional
  // sample gets y 0.
  std::vector<double> old = sampleBuffer();
  for (unsigned i = 0; i < spline_->count(); ++i) {
    spline_->getSample(old.data(), i);
    const double sample[2] = {old[0], spline_->dimension() >= 2 ? old[1] : 0.0};
    replacement->addSample(sample);
  }
  setSpline(std::move(replacement));
  return true;
}

void HVSplineView::setBackgroundColors(const Color& color1, const Color& color2) {
  color1_ = color1;
  color2_ = color2;
  regenerateBackground();
  update();
}

void HVSplineView::regenerateBackground() { background_ = diagonalBackground(color1_, color2_, size()); }

void HVSplineView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  regenerateBackground();
}

// Checked on reading because selectPoint stores any index and the shared spline can shrink
// elsewhere: index 4 answers -1 once only four samples are left.
int HVSplineView::selectedPoint() const {
  if (selectedPoint_ < 0 || selectedPoint_ >= static_cast<int>(spline_->count())) return -1;
  return selectedPoint_;
}

void HVSplineView::selectPoint(int index) {
  selectedPoint_ = index;
  update();
}

void HVSplineView::splineChanged() {
  if (delegate_) delegate_->splineChanged(this);
}

// -- Coordinates

QPointF HVSplineView::normalisedPoint(QPointF position) const {
  // Dividing by size minus one puts the last pixel at exactly 1; the lower limit of 1 avoids
  // dividing by zero in a tiny view.
  const int spanX = std::max(1, width() - 1), spanY = std::max(1, height() - 1);
  // y counts upwards from the bottom edge, a pixel row by its upper edge.
  const double up = height() - position.y();
  // In a view 201 high, y 0 gives trunc(200.5) / 200 = 1 and y 200 gives trunc(0.5) / 200 = 0.
  // Positions outside the view are not clamped here.
  return QPointF(std::trunc(position.x() + 0.5) / spanX, std::trunc(up + 0.5 - 1.0) / spanY);
}

QPoint HVSplineView::displayPoint(double x, double y) const {
  const int X = clampedRow(x * (width() - 1) + 0.5);
  const int Y = clampedRow(y * (height() - 1) + 0.5);
  return QPoint(X, height() - 1 - Y);
}

// At least two entries, so that callers can use s[1] even when the spline has one dimension.
std::vector<double> HVSplineView::sampleBuffer() const {
  return std::vector<double>(std::max(2u, spline_->dimension()), 0.0);
}

std::vector<double> HVSplineView::sampleAt(QPointF position) const {
  std::vector<double> sample = sampleBuffer();
  const QPointF p = normalisedPoint(position);
  sample[0] = p.x();
  sample[1] = p.y();
  return sample;
}

// Scans every sample, so it does not depend on their order. Among equal abscissas the last wins:
// for 0, 0.5, 0.5, 1 and x 0.5 the answer is 2. It is -1 when none qualifies.
int HVSplineView::lastIndexAtOrBefore(double x) const {
  std::vector<double> s = sampleBuffer();
  int found = -1;
  for (unsigned i = 0; i < spline_->count(); ++i) {
    spline_->getSample(s.data(), i);
    if (s[0] <= x) found = static_cast<int>(i);
  }
  return found;
}

// -- Drawing

void HVSplineView::paintEvent(QPaintEvent*) {
  // Lets the next key repeat through in keyPressEvent.
  keyChangeUndrawn_ = false;
  if (background_.size() != size()) regenerateBackground();
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(0, 0, background_);

  const int W = width(), Ht = height();
  const unsigned n = spline_->count();
  if (n > 0 && W > 0) {
    // One bar per column, reaching halfway towards each neighbour's row, so
    // that steep parts of the curve have no gaps.
    std::vector<int> rows(static_cast<size_t>(W));
    std::vector<double> v = sampleBuffer();
    const bool hasValue = spline_->dimension() >= 2;
    for (int i = 0; i < W; ++i) {
      // The first entry is the abscissa going in; getVector fills in the value that is read from
      // the second.
      v[0] = W > 1 ? double(i) / (W - 1) : 0.0;
      spline_->getVector(v.data());
      rows[static_cast<size_t>(i)] = clampedRow((hasValue ? v[1] : 0.0) * (Ht - 1) + 0.5);
    }
    for (int i = 0; i < W; ++i) {
      const int r = rows[static_cast<size_t>(i)];
      int lo = r, hi = r;
      // Integer division rounds the midpoints towards r.
      if (i > 0) {
        // Neighbouring rows 10 and 15 give bars 10 to 12 and 13 to 15, which meet without a gap or
        // an overlap.
        const int m = r + (rows[static_cast<size_t>(i) - 1] - r) / 2;
        lo = std::min(lo, m), hi = std::max(hi, m);
      }
      if (i < W - 1) {
        const int m = r + (rows[static_cast<size_t>(i) + 1] - r) / 2;
        lo = std::min(lo, m), hi = std::max(hi, m);
      }
      // Rows count upwards, so the bar's top is its highest row, hi; both ends are included in the
      // height.
      painter.fillRect(i, Ht - 1 - hi, 1, hi - lo + 1, Qt::black);
    }
  }

  // The dragged point is the selected one and shows white, as the drag's
  // image would.
  std::vector<double> s = sampleBuffer();
  const int selected = selectedPoint();
  for (unsigned k = 0; k < n; ++k) {
    spline_->getSample(s.data(), k);
    const QPoint p = displayPoint(s[0], spline_->dimension() >= 2 ? s[1] : 0.0);
    painter.drawImage(p.x() - handleSize / 2, p.y() - handleSize / 2, handleImage(static_cast<int>(k) == selected));
  }
}

// -- Mouse

void HVSplineView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const QPointF position = event->position();
  pressPosition_ = position;
  // The closest sample is only looked up when there is one.
  if (spline_->count() > 0) {
    std::vector<double> click = sampleAt(position);
    const unsigned k = spline_->closestSampleTo(click.data());
    std::vector<double> s = sampleBuffer();
    spline_->getSample(s.data(), k);
    // Distances are scaled back to pixels, so the hit area stays the same size in any view. With a
    // sample at 0.5 in a view 201 wide, a click at x 104 is 4 pixels off and hits, one at 105
    // misses.
    const double dx = (s[0] - click[0]) * (width() - 1), dy = (s[1] - click[1]) * (height() - 1);
    if (std::fabs(dx) <= halfHandle && std::fabs(dy) <= halfHandle) {
      tracking_ = Tracking::PressOnPoint;
      // The selection waits for the release, since this press may still become a drag.
      pressedPoint_ = static_cast<int>(k);
      return;
    }
  }
  // Does not return until the drag has ended.
  beginPointDrag(position);
  update();
}

void HVSplineView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF position = event->position();
  if (tracking_ != Tracking::PressOnPoint) return;
  const QPointF d = position - pressPosition_;
  // A move of (2, 2) is still a click; (3, 0) starts the drag.
  if (std::fabs(d.x()) < dragThreshold && std::fabs(d.y()) < dragThreshold) return;
  // The point leaves the spline and comes back as the drag's point.
  spline_->removeSampleAt(static_cast<unsigned>(pressedPoint_));
  // The removal has made both indices stale; draggingEntered sets the selection again when the
  // point comes back.
  pressedPoint_ = -1;
  selectedPoint_ = -1;
  beginPointDrag(position);
}

void HVSplineView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Tracking was = tracking_;
  tracking_ = Tracking::None;
  // Only a press that never became a drag gets here. The delegate is told although no sample
  // changed, so it also hears of selections made by mouse.
  if (was == Tracking::PressOnPoint) {
    selectPoint(pressedPoint_);
    pressedPoint_ = -1;
    splineChanged();
  }
}

// Applies to every view; an empty runner brings back QDrag::exec.
void HVSplineView::setDragRunner(DragRunner runner) { dragRunner() = std::move(runner); }

void HVSplineView::beginPointDrag(QPointF position) {
  tracking_ = Tracking::PointDrag;
  // Must be cleared first, because draggingEntered does nothing while it is set. The same test
  // keeps the platform's own enter event from adding a second sample.
  inDrag_ = false;
  draggedPoint_ = -1;
  // The drag starts under the pointer, so it enters the view at once.
  if (rect().contains(position.toPoint())) draggingEntered(position);

  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  const QPointF at = normalisedPoint(position);
  // Seventeen significant digits keep a double exact in text. This view's drop handlers use the
  // pointer position and not these numbers.
  data->setData(pointDragType, QByteArray::number(at.x(), 'g', 17) + ' ' + QByteArray::number(at.y(), 'g', 17));
  drag->setMimeData(data);
  drag->setPixmap(QPixmap::fromImage(handleImage(true)));
  drag->setHotSpot(QPoint(handleSize / 2, handleSize / 2));
  // The view's drags offer copying only.
  if (dragRunner())
    dragRunner()(*drag, Qt::CopyAction);
  else
    drag->exec(Qt::CopyAction);
  // A runner need not call exec, so the drag is released here in either case.
  drag->deleteLater();

  // Keys work again from here; keyPressEvent passes them on while tracking is active.
  tracking_ = Tracking::None;
  // Neither dropped nor dragged away (a drag the platform ended over the
  // view, or one it never ran): the point stays where it is.
  if (inDrag_) performDragOperation();
  update();
}

bool HVSplineView::takesDrag(const QDropEvent& event) {
  const QMimeData* data = event.mimeData();
  return data && (data->hasFormat(pointDragType) || data->hasFormat(splineDragType)) &&
         (event.possibleActions() & Qt::CopyAction);
}

void HVSplineView::dragEnterEvent(QDragEnterEvent* event) {
  if (!takesDrag(*event)) {
    event->ignore();
    return;
  }
  draggingEntered(event->position());
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void HVSplineView::dragMoveEvent(QDragMoveEvent* event) {
  if (!takesDrag(*event)) {
    event->ignore();
    return;
  }
  // A move without an earlier enter adds the point instead of shifting one.
  if (inDrag_)
    draggingUpdated(event->position());
  else
    draggingEntered(event->position());
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void HVSplineView::dragLeaveEvent(QDragLeaveEvent*) {
  // After a finished drop there is no point to take back, and draggingExited would clear the
  // selection.
  if (inDrag_) draggingExited();
}

void HVSplineView::dropEvent(QDropEvent* event) {
  if (!takesDrag(*event)) {
    event->ignore();
    return;
  }
  // The drop may lie beyond the last move, so the sample is brought there before
  // performDragOperation forgets its index.
  if (inDrag_)
    draggingUpdated(event->position());
  else
    draggingEntered(event->position());
  performDragOperation();
  event->setDropAction(Qt::CopyAction);
  event->accept();
  update();
}

// For a drag that began in another view, this adds a sample to this view's spline.
void HVSplineView::draggingEntered(QPointF position) {
  if (inDrag_) return;
  inDrag_ = true;
  std::vector<double> s = sampleAt(position);
  spline_->addSample(s.data());
  // Finds the new sample again by its abscissa. Both indices are set before the delegate is told,
  // so it can read them.
  draggedPoint_ = lastIndexAtOrBefore(s[0]);
  selectedPoint_ = draggedPoint_;
  splineChanged();
  update();
}

void HVSplineView::draggingUpdated(QPointF position) {
  if (draggedPoint_ < 0) return;
  std::vector<double> s = sampleAt(position);
  // Moving along x may change the sample's place, so the index returned by setSample replaces the
  // old one.
  draggedPoint_ = static_cast<int>(spline_->setSample(s.data(), static_cast<unsigned>(draggedPoint_)));
  selectedPoint_ = draggedPoint_;
  splineChanged();
  update();
}

// Takes the sample out at once; if the drag then ends elsewhere, nothing puts it back.
void HVSplineView::draggingExited() {
  if (draggedPoint_ >= 0) spline_->removeSampleAt(static_cast<unsigned>(draggedPoint_));
  draggedPoint_ = -1;
  selectedPoint_ = -1;
  // Coming back in brings a new point.
  inDrag_ = false;
  splineChanged();
  update();
}

// The sample stays in the spline and stays selected, so the arrow keys can go on from there.
void HVSplineView::performDragOperation() {
  draggedPoint_ = -1;
  inDrag_ = false;
}

// -- Keys

void HVSplineView::keyPressEvent(QKeyEvent* event) {
  const int selected = selectedPoint();
  // Deleting a sample during a press would leave pressedPoint_ pointing at the wrong one.
  if (selected < 0 || tracking_ != Tracking::None) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int key = event->key();
  const bool isArrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  const bool isDelete =
      key == Qt::Key_Backspace || key == Qt::Key_Delete || event->text() == QString(QChar(0x7F));
  if (!isArrow && !isDelete) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Accepted before the repeat test, so that a dropped repeat does not travel on to the parent
  // widget.
  event->accept();
  if (event->isAutoRepeat() && keyChangeUndrawn_) return;

  if (isDelete) {
    spline_->removeSampleAt(static_cast<unsigned>(selected));
    selectedPoint_ = -1;
  } else {
    // Up to 999 pixels wide the step is 0.001, about a fifth of a pixel at width 200; Shift makes
    // it 0.05, about ten pixels. Larger views use the smaller fraction.
    double stepX = std::min(1.0 / (width() + 1), 0.001);
    double stepY = std::min(1.0 / (height() + 1), 0.001);
    if (event->modifiers() & Qt::ShiftModifier) stepX *= 50, stepY *= 50;
    std::vector<double> s = sampleBuffer();
    spline_->getSample(s.data(), static_cast<unsigned>(selected));
    if (key == Qt::Key_Left) s[0] -= stepX;
    if (key == Qt::Key_Right) s[0] += stepX;
    if (key == Qt::Key_Up) s[1] += stepY;
    if (key == Qt::Key_Down) s[1] -= stepY;
    // Keeps the point within the view, whatever the step.
    s[0] = std::clamp(s[0], 0.0, 1.0);
    s[1] = std::clamp(s[1], 0.0, 1.0);
    selectedPoint_ = static_cast<int>(spline_->setSample(s.data(), static_cast<unsigned>(selected)));
  }
  changedByUser();
}

// The shared end of both keyboard edits; drags report their changes themselves.
void HVSplineView::changedByUser() {
  splineChanged();
  update();
  // A hidden view is never drawn, so nothing would clear the flag.
  if (isVisible()) keyChangeUndrawn_ = true;
}
