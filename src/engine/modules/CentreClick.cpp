/*
 * Maps a click to percentages of the chosen bounding box and writes them as text; the second
 * overload only resolves the tag.
 */
#include "engine/modules/CentreClick.h"

#include "document/documents/Document.h"
#include "document/layers/Layer.h"

#include <QButtonGroup>
#include <QLineEdit>

void setCentreFromClick(NSPoint point, const Layer* layer, const Document* document, int boundsTag,
                        QLineEdit* originX, QLineEdit* originY) {
  QRectF box;
  if (boundsTag == 0) {
    if (!document) return;
    box = document->boundingBox();
  } else {
    if (!layer) return;
    box = layer->boundingBox();
  }
  // The negated comparisons also refuse a NaN size, before it can divide below.
  if (!(box.width() > 0) || !(box.height() > 0)) return;
  // In a box from 100, 200 wide, x 150 gives 25.00; clicks outside give negatives or over 100.
  const double px = (double(point.x) - box.x()) * 100.0 / box.width();
  const double py = (double(point.y) - box.y()) * 100.0 / box.height();
  if (originX) originX->setText(QString::asprintf("%.2f", px));
  if (originY) originY->setText(QString::asprintf("%.2f", py));
}

void setCentreFromClick(NSPoint point, const Layer* layer, const Document* document, const QButtonGroup* bounds,
                        QLineEdit* originX, QLineEdit* originY) {
  setCentreFromClick(point, layer, document, bounds ? bounds->checkedId() : -1, originX, originY);
}
