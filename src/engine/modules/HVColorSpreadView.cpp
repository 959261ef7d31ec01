#include "engine/modules/HVColorSpreadView.h"

#include "engine/numerics/HVConstantSpline.h"
#include "kit/ColorDragging.h"
#include "kit/HVMaths.h"
#include "platform/SharedColorPanel.h"

#include <QAbstractButton>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QPointF noFeedback(-999, -999);
// A press becomes a drag once the pointer has moved this far in x or in y.
constexpr double dragThreshold = 3.0;

double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

QColor rgbF(double r, double g, double b) { return QColor::fromRgbF(clamp01(r), clamp01(g), clamp01(b)); }

// A colour's swatch: opaque colours fill the rectangle; a translucent one
// shows over white in the upper-left half and over black in the lower-right
// half, split along the diagonal.
void drawSwatch(QPainter& painter, const QRectF& r, const Color& color) {
  const Color rgb = color.usingColorSpace(Color::Space::CalibratedRGB);
  const double a = clamp01(rgb.alpha());
  const double red = clamp01(rgb.component(0)), green = clamp01(rgb.component(1)), blue = clamp01(rgb.component(2));
  if (a >= 1.0) {
    painter.fillRect(r, rgbF(red, green, blue));
    return;
  }
  painter.fillRect(r, rgbF(red * a + 1 - a, green * a + 1 - a, blue * a + 1 - a));
  QPolygonF lower;
  lower << r.topRight() << r.bottomRight() << r.bottomLeft();
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(rgbF(red * a, green * a, blue * a));
  painter.drawPolygon(lower);
  painter.restore();
}

}  // namespace

HVColorSpreadView::HVColorSpreadView(QWidget* parent)
    : QWidget(parent),
      spread_(std::make_shared<HVColorSpread>()),
      drag_(noFeedback),
      colorSwatchSize_(12, 12),
      rulerOffset_(6.0),
      swatchOffset_(colorSwatchSize_.height() + 6.0),
      numberOfDashes_(10) {
  setAcceptDrops(true);
}

HVColorSpreadView::~HVColorSpreadView() = default;

void HVColorSpreadView::setColorSpread(std::shared_ptr<HVColorSpread> spread) {
  if (!spread) return;
  spread_ = std::move(spread);
  update();
}

void HVColorSpreadView::clear() {
  spread_->clear();
  update();
}

void HVColorSpreadView::setInterpolationFrom(const QAbstractButton* sender) {
  if (!sender) return;
  spread_->setInterpolate(sender->isChecked());
  update();
}

QSize HVColorSpreadView::sizeHint() const { return QSize(200, 60); }

double HVColorSpreadView::locationForX(double x) const {
  const int span = width() - 1;
  return span > 0 ? x / span : 0.0;
}

QRect HVColorSpreadView::swatchRectForLocation(double location) const {
  const double w = colorSwatchSize_.width(), h = colorSwatchSize_.height();
  const int left = static_cast<int>(HVRound(location * (width() - 1) - w / 2));
  // The swatch strip is at the bottom; its offset counts from the bottom edge.
  const int bottomOffset = static_cast<int>(HVRound((swatchOffset_ - h) / 2));
  return QRect(left, height() - bottomOffset - static_cast<int>(h), static_cast<int>(w), static_cast<int>(h));
}

bool HVColorSpreadView::isOnStop(double x) const {
  const int nearest = spread_->nearestIndexForLocation(locationForX(x));
  if (nearest == HVColorSpread::notFound) return false;
  return std::fabs(spread_->locationAtIndex(nearest) * (width() - 1) - x) < 0.95;
}

// -- Drawing

void HVColorSpreadView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int W = width(), Ht = height();
  painter.fillRect(rect(), palette().color(QPalette::Button));

  // Ruler: numberOfDashes + 1 dashes hanging from the top edge.
  const int dashHeight = static_cast<int>(std::ceil(0.75 * rulerOffset_));
  const QColor shadow = palette().color(QPalette::Dark);
  for (int i = 0; i <= numberOfDashes_; ++i) {
    const int x = static_cast<int>(HVRound(double(W - 1) * i / numberOfDashes_));
    painter.fillRect(x, 0, 1, dashHeight, shadow);
  }

  // The band, one column per pixel; translucent colours split each column
  // between the colour over black (below) and over white (above), so the
  // split runs diagonally along the band.
  const int bandTop = static_cast<int>(rulerOffset_);
  const int bandBottom = Ht - static_cast<int>(swatchOffset_);  // exclusive
  const int H = bandBottom - bandTop;
  if (H > 0 && W > 0) {
    std::shared_ptr<HVConstantSpline> spline = spread_->rgbaSpline();
    double v[5];
    for (int i = 0; i < W; ++i) {
      v[0] = W > 1 ? double(i) / (W - 1) : 0.0;
      spline->getVector(v);
      const double a = v[4];
      const double r = v[1] * a, g = v[2] * a, b = v[3] * a;
      if (a >= 1.0) {
        painter.fillRect(i, bandTop, 1, H, rgbF(r, g, b));
        continue;
      }
      const int h = std::clamp(static_cast<int>(std::floor(double(H - 1) * i / W)) + 1, 0, H);
      painter.fillRect(i, bandBottom - h, 1, h, rgbF(r, g, b));
      painter.fillRect(i, bandTop, 1, H - h, rgbF(r + 1 - a, g + 1 - a, b + 1 - a));
    }
  }

  // Swatches: a black square with the colour's swatch inset by one pixel.
  for (int k = 0; k < spread_->count(); ++k) {
    const QRect r = swatchRectForLocation(spread_->locationAtIndex(k));
    painter.fillRect(r, Qt::black);
    drawSwatch(painter, QRectF(r).adjusted(1, 1, -1, -1), *spread_->colorAtIndex(k));
  }

  if (drag_ != noFeedback) drawFeedback(painter);
}

// The drop feedback: the location as a percentage in a small boxed label
// beside the pointer (on the side facing the middle of the view) and a
// vertical line at the pointer.
void HVColorSpreadView::drawFeedback(QPainter& painter) const {
  const int W = width();
  const int percent = static_cast<int>(HVRound(drag_.x() * 100 / std::max(1, W - 1)));
  const QString label = QString::asprintf("%d%%", percent);
  QFont font("Helvetica");
  font.setPointSizeF(10);
  const QFontMetrics metrics(font);
  const int textWidth = metrics.horizontalAdvance(label);
  const int boxWidth = textWidth + 3;
  const int boxHeight = 8;
  const int x = static_cast<int>(HVRound(drag_.x()));
  const int left = drag_.x() < W / 2.0 ? x + 4 : x - 4 - boxWidth;
  const QRect box(left, 1, boxWidth, boxHeight);
  painter.fillRect(box, Qt::white);
  painter.setPen(Qt::black);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setFont(font);
  painter.drawText(QPoint(left + 2, box.bottom()), label);
  painter.fillRect(x, 0, 1, height(), Qt::black);
}

// -- Dropping colours

Qt::DropAction HVColorSpreadView::draggingUpdated(QDragMoveEvent* event) {
  const QPointF p = event->position();
  if (std::fabs(p.x() - drag_.x()) + std::fabs(p.y() - drag_.y()) > 0.0001) {
    drag_ = p;
    update();
  }
  return isOnStop(p.x()) ? Qt::IgnoreAction : Qt::CopyAction;
}

void HVColorSpreadView::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasColor() || !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return;
  }
  // Entering is always accepted so that the moves that follow arrive; each
  // move says whether a drop is possible where the pointer is.
  event->setDropAction(draggingUpdated(event));
  event->accept();
}

void HVColorSpreadView::dragMoveEvent(QDragMoveEvent* event) {
  if (!(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return;
  }
  if (draggingUpdated(event) == Qt::CopyAction) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void HVColorSpreadView::dragLeaveEvent(QDragLeaveEvent*) { forgetFeedback(); }

void HVColorSpreadView::dropEvent(QDropEvent* event) {
  const std::optional<Color> color = colorFromMimeData(event->mimeData());
  const double x = event->position().x();
  if (!color || isOnStop(x)) {
    event->ignore();
  } else {
    spread_->addColor(*color, locationForX(x));
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
  // The feedback goes whether or not the drop was taken.
  forgetFeedback();
}

void HVColorSpreadView::forgetFeedback() {
  drag_ = noFeedback;
  update();
}

// -- Clicking and dragging swatches

void HVColorSpreadView::mousePressEvent(QMouseEvent* event) {
  pressedStop_ = -1;
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const QPointF p = event->position();
  const int nearest = spread_->nearestIndexForLocation(locationForX(p.x()));
  if (nearest == HVColorSpread::notFound) return;
  // Half-open, so that a click on the pixel beside the swatch misses it.
  const QRect r = swatchRectForLocation(spread_->locationAtIndex(nearest));
  if (p.x() < r.left() || p.x() >= r.left() + r.width() || p.y() < r.top() || p.y() >= r.top() + r.height()) return;
  pressedStop_ = nearest;
  pressPosition_ = p;
}

void HVColorSpreadView::mouseMoveEvent(QMouseEvent* event) {
  if (pressedStop_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
  const QPointF d = event->position() - pressPosition_;
  if (std::fabs(d.x()) < dragThreshold && std::fabs(d.y()) < dragThreshold) return;
  const int stop = pressedStop_;
  pressedStop_ = -1;
  const std::optional<Color> color = spread_->colorAtIndex(stop);
  if (!color) return;
  spread_->removeColorAtIndex(stop);
  update();
  dragColorAway(*color);
}

void HVColorSpreadView::mouseReleaseEvent(QMouseEvent* event) {
  if (pressedStop_ < 0 || event->button() != Qt::LeftButton) return;
  const std::optional<Color> color = spread_->colorAtIndex(pressedStop_);
  pressedStop_ = -1;
  if (color) SharedColorPanel::setColor(*color);
}

// The colour leaves as an ordinary colour drag: dropped on this view it
// becomes a stop again, dropped anywhere else that takes colours it is
// theirs, dropped on nothing it is gone.
void HVColorSpreadView::dragColorAway(const Color& color) {
  newColorDrag(color, this)->exec(Qt::CopyAction);  // Qt frees the drag afterwards
}
