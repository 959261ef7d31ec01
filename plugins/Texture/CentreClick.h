#pragma once
// A click with the custom tool that places a centre: the fields show the
// point's place in a reference box in percent, "%.2f". The box is the
// document's with the bounds tag 0, else the layer's. With no box (no
// layer under the pointer) the fields are left as they were.
#include <QLineEdit>

#include "document/Document.h"
#include "document/Layer.h"
#include "kit/NSGeometry.h"
#include "platform/NumberText.h"

inline void showCentreForClick(NSPoint point, Layer* layer, Document* document, int boundsTag, QLineEdit* x,
                               QLineEdit* y) {
  QRectF box;
  if (boundsTag == 0) {
    if (document) box = document->boundingBox();
  } else if (layer) {
    box = layer->boundingBox();
  }
  if (!(box.width() > 0) || !(box.height() > 0)) return;
  if (x) x->setText(QString::fromStdString(NumberText::fixed((point.x - box.x()) * 100 / box.width(), 2)));
  if (y) y->setText(QString::fromStdString(NumberText::fixed((point.y - box.y()) * 100 / box.height(), 2)));
}
