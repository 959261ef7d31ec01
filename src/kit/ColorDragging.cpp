#include "kit/ColorDragging.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include "kit/ColorSwatch.h"

QDrag* newColorDrag(const Color& color, QWidget* view) {
  auto* drag = new QDrag(view);
  auto* data = new QMimeData;
  data->setColorData(color.toQColor());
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
