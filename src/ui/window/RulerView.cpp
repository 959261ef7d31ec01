/*
 * Draws a ruler along a bitmap view, with labelled ticks in the chosen unit, triangular markers
 * and ruler lines. Positions pass through three spaces: ruler pixels, the client's view space and
 * document points. Ticks are computed in document points, so they follow zoom and canvas origin,
 * while markers and ruler lines are kept in view space and only shifted by the visible rectangle.
 * Setters store their value and queue a repaint; paintEvent then works everything out afresh from
 * the client's current state.
 */
#include "ui/window/RulerView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "ui/window/BitmapView.h"

namespace {
// Labelled marks at least this far apart, in pixels.
constexpr double kMinLabelSpacing = 50.0;
}  // namespace

RulerView::RulerView(Orientation orientation, BitmapView* client, QWidget* parent)
    : QWidget(parent), orientation_(orientation), client_(client) {
  setObjectName(orientation == Orientation::Horizontal ? "horizontalRuler" : "verticalRuler");
  // Promises Qt that painting covers the whole widget, so the background is not erased first.
  // paintEvent keeps the promise by filling the full rectangle before drawing anything else.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void RulerView::setReservedThicknessForMarkers(double thickness) {
  reserved_ = std::max(0.0, thickness);
  update();
}

// Returns 0 for an unknown name, which setMeasurementUnits takes as a refusal. Names must match
// exactly, including case.
double RulerView::pointsPerUnit(const QString& name) {
  if (name == "Inches") return 72.0;
  if (name == "Centimeters") return 72.0 / 2.54;
  if (name == "Points") return 1.0;
  if (name == "Picas") return 12.0;
  return 0.0;
}

void RulerView::setMeasurementUnits(const QString& name) {
  if (pointsPerUnit(name) <= 0) return;
  unit_ = name;
  update();
}

void RulerView::setMarkers(const std::vector<float>& markers) {
  markers_ = markers;
  update();
}

// A negative position stands for no line: a negative from only adds, a negative to only removes,
// and two valid values move a line. The old line is found by exact comparison, so from must be the
// very value passed as to before; if it is not found, the new line is still added.
void RulerView::moveRulerline(double from, double to) {
  if (from >= 0) {
    auto it = std::find(lines_.begin(), lines_.end(), from);
    if (it != lines_.end()) lines_.erase(it);
  }
  if (to >= 0) lines_.push_back(to);
  update();
}

double RulerView::clientLocation(double rulerPixel) const {
  const QRectF v = client_ ? client_->visibleRect() : QRectF();
  if (orientation_ == Orientation::Horizontal) return v.x() + rulerPixel;
  // View space runs upwards but ruler pixels run downwards from the top. With a visible rectangle
  // at y 100 and 400 high, pixel 0 is location 500 and pixel 400 is location 100. rulerPixel is
  // the exact inverse.
  return v.y() + v.height() - rulerPixel;
}

double RulerView::rulerPixel(double clientLocation) const {
  const QRectF v = client_ ? client_->visibleRect() : QRectF();
  if (orientation_ == Orientation::Horizontal) return clientLocation - v.x();
  return v.y() + v.height() - clientLocation;
}

double RulerView::documentLocation(double pixel) const {
  const double c = clientLocation(pixel);
  if (!client_) return c;
  const bool horizontal = orientation_ == Orientation::Horizontal;
  // The client converts rectangles, so a single coordinate travels as a rectangle without size and
  // only the ruler's own axis is read back.
  const QRectF d = client_->convertViewRectToDoc(horizontal ? QRectF(c, 0, 0, 0) : QRectF(0, c, 0, 0));
  return horizontal ? d.x() : d.y();
}

double RulerView::rulerPixelForDocument(double location) const {
  if (!client_) return rulerPixel(location);
  const bool horizontal = orientation_ == Orientation::Horizontal;
  const QRectF v = client_->convertDocRectToView(horizontal ? QRectF(location, 0, 0, 0) : QRectF(0, location, 0, 0));
  return rulerPixel(horizontal ? v.x() : v.y());
}

std::vector<RulerView::Mark> RulerView::marks() const {
  std::vector<Mark> out;
  const double length = orientation_ == Orientation::Horizontal ? width() : height();
  const double ppu = pointsPerUnit(unit_);
  // Screen pixels per document point, measured by converting two points. The absolute value is
  // needed because the vertical ruler's pixels fall as the document location rises.
  const double perPoint = std::fabs(rulerPixelForDocument(1) - rulerPixelForDocument(0));
  if (!(ppu > 0) || !(perPoint > 0) || !(length > 0)) return out;
  // A labelled mark every n units, n the smallest of ... 0.1, 0.2, 0.5, 1,
  // 2, 5, 10, 20 ... that keeps labels apart on the screen; minor marks
  // between them.
  double units = 1;
  // The factors 2, 2.5, 2 in turn give 1, 2, 5, 10, 20 and so on. Centimetres at 1 pixel per point
  // are about 28 pixels wide, so units becomes 2, about 57 pixels. The limit on k ends the loop at
  // extreme zooms.
  for (int k = 0; units * ppu * perPoint < kMinLabelSpacing && k < 60; ++k) units *= (k % 3 == 1) ? 2.5 : 2.0;
  for (int k = 0; k < 60; ++k) {
    const double smaller = units * ((k % 3 == 1) ? 0.4 : 0.5);
    // Goes on only while the finer step still keeps labels apart. Inches at 2 pixels per point
    // take 144 pixels: 0.5 gives 72 and is accepted, 0.2 gives 28.8 and stops the loop.
    if (units > 1 || smaller * ppu * perPoint < kMinLabelSpacing) break;
    units = smaller;
  }
  // Enough digits for the step: 0.5 gives 1, 0.05 gives 2. The small subtraction keeps a rounding
  // error in 0.1 from asking for a second digit.
  const int decimals = units < 1 ? int(std::ceil(-std::log10(units) - 1e-9)) : 0;
  const double step = units * ppu;
  const double stepPixels = step * perPoint;
  // The finest division whose ticks stay at least 4 pixels apart. A step of 72 pixels takes ten
  // parts, 7.2 pixels each.
  const int minors = stepPixels / 10 >= 4 ? 10 : stepPixels / 5 >= 4 ? 5 : stepPixels / 2 >= 4 ? 2 : 1;
  const double a = documentLocation(0), b = documentLocation(length);
  // On the vertical ruler pixel 0 is the upper end and so the larger location; the loop needs them
  // in ascending order.
  const double lo = std::min(a, b), hi = std::max(a, b);
  const double minor = step / minors;
  // Counting whole minor steps from document zero keeps ticks fixed to the document while
  // scrolling. Rounding down may put the first one just outside the ruler, where it is clipped.
  for (long long i = static_cast<long long>(std::floor(lo / minor)); i * minor <= hi; ++i) {
    const bool major = i % minors == 0;
    const bool half = minors % 2 == 0 && i % (minors / 2) == 0;
    QString label;
    if (major) {
      const double value = double(i / minors) * units;  // exact multiples, no sum of steps
      label = QString::number(value == 0 ? 0.0 : value, 'f', decimals);
    }
    out.push_back({rulerPixelForDocument(i * minor), major ? 1.0 : half ? 0.5 : 0.25, label});
  }
  return out;
}

void RulerView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool horizontal = orientation_ == Orientation::Horizontal;
  p.fillRect(rect(), palette().window());
  const double length = horizontal ? width() : height();
  const double thick = horizontal ? height() : width();
  // The rule lies along the document area, the marker band away from it.
  const QRectF rule = horizontal ? QRectF(0, thick - ruleThickness_, length, ruleThickness_)
                                 : QRectF(thick - ruleThickness_, 0, ruleThickness_, length);
  p.fillRect(rule, palette().base());
  p.setPen(palette().color(QPalette::WindowText));
  p.drawLine(horizontal ? QLineF(0, thick - 0.5, length, thick - 0.5) : QLineF(thick - 0.5, 0, thick - 0.5, length));

  QFont font = p.font();
  font.setPointSizeF(7.0);
  p.setFont(font);
  for (const Mark& m : marks()) {
    const double tick = ruleThickness_ * m.length;
    // The half pixel puts a one-pixel line in the middle of a pixel, so it stays sharp.
    const double x = std::floor(m.pixel) + 0.5;
    if (horizontal)
      p.drawLine(QLineF(x, thick - tick, x, thick));
    else
      p.drawLine(QLineF(thick - tick, x, thick, x));
    if (m.label.isEmpty()) continue;
    if (horizontal) {
      p.drawText(QPointF(x + 2, thick - ruleThickness_ + 8), m.label);
    } else {
      // Turns the painter so the label reads upwards beside its tick; save and restore keep the
      // turn from affecting later ticks.
      p.save();
      p.translate(thick - ruleThickness_ + 8, x - 2);
      p.rotate(-90);
      p.drawText(QPointF(0, 0), m.label);
      p.restore();
    }
  }
  // Markers in their band, ruler lines across the whole ruler.
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(palette().color(QPalette::Highlight));
  for (float m : markers_) {
    // Markers hold view locations, so they skip the document conversion the ticks go through.
    const double at = rulerPixel(m);
    QPolygonF tri;
    if (horizontal)
      tri << QPointF(at - 4, thick - ruleThickness_ - 8) << QPointF(at + 4, thick - ruleThickness_ - 8)
          << QPointF(at, thick - ruleThickness_);
    else
      tri << QPointF(thick - ruleThickness_ - 8, at - 4) << QPointF(thick - ruleThickness_ - 8, at + 4)
          << QPointF(thick - ruleThickness_, at);
    p.drawPolygon(tri);
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(palette().color(QPalette::Highlight));
  for (double line : lines_) {
    const double at = std::floor(rulerPixel(line)) + 0.5;
    p.drawLine(horizontal ? QLineF(at, 0, at, thick) : QLineF(0, at, thick, at));
  }
}
