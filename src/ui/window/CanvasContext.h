#pragma once
// What the display cache asks of a document view beyond the layer context:
// its canvas, the part of the document the window shows as its page. The
// document view implements it; a context without it renders the group's
// own bounding box.
#include <QRectF>

class CanvasContext {
 public:
  virtual ~CanvasContext() = default;
  // Document points.
  virtual QRectF canvas() const = 0;
};
