// ProcessActionView(Drawing): the grid, the strips, the steps and the
// routed arrows between them.
#include "ProcessActionView.h"
#include "ProcessActionViewArrows.h"
#include "actionmanager/ActionEntry.h"
#include "app/shell/Orvella3.h"
#include "engine/core/EngineData.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <set>

using namespace process;

namespace {

constexpr double kArrowSize = 10;
// Icons are shown at most this big and below the heads of the arrows that
// end at the top of the cell, so that neither covers the other or the title.
constexpr int kIconSide = 24;
constexpr float kArrowRoom = 10;

NSRect inset(const NSRect& r, float d) {
  return {{r.origin.x + d, r.origin.y + d}, {r.size.width - 2 * d, r.size.height - 2 * d}};
}
float minX(const NSRect& r) { return r.origin.x; }
float maxX(const NSRect& r) { return r.origin.x + r.size.width; }
float midX(const NSRect& r) { return r.origin.x + r.size.width / 2; }
float minY(const NSRect& r) { return r.origin.y; }
float maxY(const NSRect& r) { return r.origin.y + r.size.height; }
float midY(const NSRect& r) { return r.origin.y + r.size.height / 2; }
QRectF qt(const NSRect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

// The platform's control colours.
QColor control(const QWidget& w) { return w.palette().color(QPalette::Button); }
QColor controlShadow(const QWidget& w) { return w.palette().color(QPalette::Dark); }
QColor controlDarkShadow(const QWidget& w) { return w.palette().color(QPalette::Shadow); }
QColor controlLightHighlight(const QWidget& w) { return w.palette().color(QPalette::Light); }
QColor controlText(const QWidget& w) { return w.palette().color(QPalette::ButtonText); }

QPen hairline(const QColor& colour) {
  QPen pen(colour, 0);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

}  // namespace

const QFont& ProcessActionView::titleFont() {
  // Size 8 at the view's scale of one pixel per point, as the cells are
  // measured: in screen points the titles would not fit their cells.
  static const QFont font = [] {
    QFont f = Orvella3::baseFontOfSize(8.0f);
    f.setPixelSize(8);
    return f;
  }();
  return font;
}

int ProcessActionView::fontHeight() {
  static const int height = int(QFontMetricsF(titleFont()).height());
  return height;
}

QImage ProcessActionView::iconForEntry(ActionEntry& entry) {
  QImage icon = entry.icon();
  if (icon.width() > kIconSide || icon.height() > kIconSide)
    icon = icon.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return icon;
}

NSPoint ProcessActionView::compositeOriginForBoxNumber(int tag, QSize image) const {
  const NSRect cell = boxForTag(tag);
  const float raised = cell.origin.y + (cell.size.height - float(image.height())) / 2 + float(fontHeight()) / 2;
  const float belowArrows = maxY(cell) - kArrowRoom - float(image.height());
  return {std::floor(cell.origin.x + (cell.size.width - float(image.width())) / 2),
          std::floor(std::min(raised, belowArrows))};
}

void ProcessActionView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  drawRect(p, event->rect());
}

void ProcessActionView::drawRect(QPainter& p, const QRectF& dirty) const {
  p.fillRect(dirty, control(*this));
  // Lines and arrows in view coordinates, y upwards.
  p.save();
  p.translate(0, height());
  p.scale(1, -1);
  p.setPen(hairline(controlShadow(*this)));
  p.setBrush(Qt::NoBrush);
  for (const NSRect* frame : {&grid_, &source_, &destination_}) p.drawRect(qt(*frame));
  for (int c = 1; c < nCols_; ++c) {
    const double x = minX(grid_) + kCellWidth * c;
    p.drawLine(QPointF(x, minY(grid_) + 1), QPointF(x, maxY(grid_)));
  }
  for (int r = 1; r < nRows_; ++r) {
    const double y = minY(grid_) + kCellHeight * r;
    p.drawLine(QPointF(minX(grid_), y), QPointF(maxX(grid_), y));
  }

  // Arrows into every cell that has inputs, column by column and row by row.
  std::set<int> fed;
  for (const std::string* key : {&primaryInputsKey, &secondaryInputsKey}) {
    const PlistValue inputs = graph_.inputs.objectForKey(*key);
    if (inputs.isDictionary())
      for (const auto& [text, value] : inputs.asDictionary()) {
        const int tag = std::atoi(text.c_str());
        if (std::to_string(tag) == text && tag >= 0) fed.insert(tag);
      }
  }
  for (int tag : fed) {
    if (columnOfTag(tag) >= nCols_ || rowOfTag(tag) >= nRows_) continue;
    drawArrowFrom(p, sourceForBox(tag, true), tag, false, true);
    drawArrowFrom(p, sourceForBox(tag, false), tag, false, false);
  }
  drawArrowFrom(p, sourceForBox(kResultTag, true), kResultTag, false, true);
  p.restore();

  for (const auto& [tag, entry] : graph_.steps)
    if (columnOfTag(tag) < nCols_ && rowOfTag(tag) < nRows_) drawBoxNumber(p, tag);
  if (dragRef_ && currDrag_ >= 0 && !holdsStep(currDrag_)) drawBoxNumber(p, currDrag_);

  p.setFont(titleFont());
  p.setPen(controlText(*this));
  const QFontMetricsF metrics(titleFont());
  for (const auto& [strip, text] : {std::pair{&source_, QStringLiteral("Source")}, {&destination_, QStringLiteral("Result")}}) {
    const double x = midX(*strip) - metrics.horizontalAdvance(text) / 2;
    const double baseline = maxY(*strip) - fontHeight();
    p.drawText(widgetPoint({float(x), float(baseline)}), text);
  }

  // The live feedback of a control-drag.
  if (connecting_.active && connecting_.drawn) {
    p.save();
    p.translate(0, height());
    p.scale(1, -1);
    drawArrowFrom(p, connecting_.from, connecting_.to, true, connecting_.primary);
    p.restore();
  }
}

void ProcessActionView::drawBoxNumber(QPainter& p, int tag) const {
  const bool preview = !holdsStep(tag);
  const std::shared_ptr<ActionEntry> entry = preview ? dragRef_ : graph_.steps.at(tag);
  if (!entry) return;
  const QImage icon = iconForEntry(*entry);
  if (!icon.isNull()) {
    const NSPoint origin = compositeOriginForBoxNumber(tag, icon.size());
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(widgetPoint({origin.x, origin.y + float(icon.height())}), icon);
  }
  if (!preview) drawTitle(p, entry->name(), boxForTag(tag));
}

void ProcessActionView::drawTitle(QPainter& p, const std::string& text, const NSRect& cell) const {
  p.save();
  p.setPen(controlText(*this));
  const NSRect clip = inset(cell, 3);
  p.setClipRect(QRectF(widgetPoint({minX(clip), maxY(clip)}), QSizeF(clip.size.width, clip.size.height)));
  p.setFont(titleFont());
  const QFontMetricsF metrics(titleFont());
  const QString title = QString::fromStdString(text);
  const double width = metrics.horizontalAdvance(title);
  // A title too wide for its cell shows its end; its descenders stay inside the clip.
  const double x = width <= clip.size.width ? minX(cell) + (cell.size.width - width) / 2 : maxX(clip) - width;
  const double y = minY(clip) + std::ceil(metrics.descent());
  p.drawText(widgetPoint({float(int(x)), float(int(y))}), title);
  p.restore();
}

void ProcessActionView::drawArrowFrom(QPainter& p, int from, int to, bool dragging, bool primary) const {
  if (from == kNoCell || to == kNoCell || from == kResultTag || to == kSourceTag) return;
  NSRect a = inset(boxForTag(from), 3), b = inset(boxForTag(to), 3);
  // Into an empty cell or the result there is only the one input.
  primary = primary || !holdsStep(to) || to == kResultTag;
  if (dragging) {
    p.setBrush(Qt::NoBrush);
    p.setPen(hairline(controlDarkShadow(*this)));
    p.drawRect(qt(b));
    if (from != to) {
      p.setPen(hairline(controlLightHighlight(*this)));
      p.drawRect(qt(a));
    }
    if (from == to) return;
  }
  QPen pen(primary ? controlText(*this) : controlShadow(*this), 1);
  pen.setCapStyle(Qt::FlatCap);
  a = inset(a, 6);
  b = inset(b, 6);
  if (to == kResultTag) b = {{midX(a), b.origin.y}, {1, b.size.height}};
  if (from == kSourceTag) a = {{midX(b), a.origin.y}, {1, a.size.height}};
  // An input from a lower row, which the graph ignores, is dashed.
  if (minY(a) < minY(b)) pen.setDashPattern({4, 5});
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);

  const bool bLeft = maxX(b) < minX(a), bRight = minX(b) > maxX(a);
  QPainterPath path;
  if (primary) {
    QPointF start(midX(a), midY(a));
    // Straight down out of a step, the line leaves under the step's title
    // rather than crossing it.
    if (!bLeft && !bRight && from >= 0 && minY(b) < minY(a)) start.setY(minY(a) - 6);
    if (bLeft || bRight) {
      path.moveTo(bLeft ? minX(a) : maxX(a), midY(a));
      start = QPointF(midX(b), midY(a));
      path.lineTo(start);
    }
    // An input from below ends under the step's title instead of crossing
    // the whole box to its top.
    const float end = minY(a) < minY(b) ? minY(b) - 6 : maxY(b);
    drawArrowLine(p, path, start.x(), start.y(), midX(b), end, kArrowSize);
    return;
  }
  const float k = float(int(a.size.height / 3));
  if (from == kSourceTag) a = {{maxX(b), a.origin.y}, {1, a.size.height}};
  const bool left = maxX(b) < minX(a), right = minX(b) > maxX(a);
  const double y0 = midY(a) - k, y1 = midY(b) + k;
  double x0, x1, end;
  if (left) {
    x0 = minX(a);
    x1 = x0 - (minX(a) - maxX(b)) / 3;
    end = maxX(b);
  } else if (right) {
    x0 = maxX(a);
    x1 = x0 + (minX(b) - maxX(a)) / 3;
    end = minX(b);
  } else {
    x0 = maxX(a);
    x1 = x0 + 18;
    end = maxX(b);
  }
  path.moveTo(x0, y0);
  path.lineTo(x1, y0);
  path.lineTo(x1, y1);
  drawArrowLine(p, path, x1, y1, end, y1, kArrowSize);
}
