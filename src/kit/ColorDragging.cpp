#include "kit/ColorDragging.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "kit/ColorSwatch.h"

namespace {
double unit(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
}  // namespace

void writeColorToMimeData(QMimeData& data, const Color& color) {
  if (color.space() == Color::Space::DeviceCMYK)
    data.setColorData(QColor::fromCmykF(unit(color.component(0)), unit(color.component(1)), unit(color.component(2)),
                                        unit(color.component(3)), unit(color.alpha())));
  else
    data.setColorData(color.toQColor());
}

std::optional<Color> colorFromMimeData(const QMimeData* data) {
  if (!data || !data->hasColor()) return std::nullopt;
  const QColor c = qvariant_cast<QColor>(data->colorData());
  if (!c.isValid()) return std::nullopt;
  // A colour given in inks is equal to its own CMYK form; any other is not.
  if (c == c.toCmyk())
    return Color::deviceCMYK(float(c.cyanF()), float(c.magentaF()), float(c.yellowF()), float(c.blackF()),
                             float(c.alphaF()));
  return Color::fromQColor(c);
}

QDrag* newColorDrag(const Color& color, QWidget* view) {
  auto* drag = new QDrag(view);
  auto* data = new QMimeData;
  writeColorToMimeData(*data, color);
  drag->setMimeData(data);
  const QImage swatch = colorSwatchImage(color);
  drag->setPixmap(QPixmap::fromImage(swatch));
  // The image's corner lies half its size before the pointer.
  drag->setHotSpot(QPoint(swatch.width() / 2, swatch.height() / 2));
  return drag;
}

bool dragColor(const Color& color, const QMouseEvent& event, QWidget* view, bool slideBack) {
  (void)event;      // the drag starts where the pointer is, which is where the event was
  (void)slideBack;  // see the header
  if (!view) return false;
  QDrag* drag = newColorDrag(color, view);
  drag->exec(Qt::CopyAction);  // Qt frees the drag afterwards
  return true;
}
