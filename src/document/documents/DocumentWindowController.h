#pragma once
// What a document tells its window controllers (the document views, one per
// window): the messages of object-tree changes, redisplay, edit state and
// closing. The windows implement it; the document keeps the only reference
// to each of its views.
#include <QPointF>
#include <QRectF>

#include <memory>

#include "document/documents/Context.h"

class GroupObject;
class QWidget;

class DocumentWindowController : public Context {
 public:
  // The window the view controls; "ContextSwitch" names it as its object.
  virtual QWidget* window() const = 0;
  // The top-left point at which a further window opens beside this one.
  virtual QPointF cascadeTopLeftFromPoint(QPointF point) = 0;

  virtual void activate() = 0;
  virtual void activateAt(QPointF topLeft) = 0;
  // Closes the window; when it has closed the view sends the document viewClosed.
  virtual void close() = 0;

  virtual void displayView() = 0;
  virtual void displayRect(const QRectF& rect) = 0;  // document points
  virtual void flushWindow() = 0;
  // Copies the document's edited flag onto the window's edited mark.
  virtual void clearEdited() = 0;
  virtual void autosizeCanvas() = 0;
  virtual void purgePersistentBrush() = 0;

  virtual void layerPlus(GroupObject* object) = 0;
  virtual void layerMinus(GroupObject* object) = 0;
  virtual void marqueePlus(GroupObject* object) = 0;
  virtual void marqueeMinus(GroupObject* object) = 0;
};
