#pragma once
// Repeating a mouse event at another place: the document view's autoscroll
// loop turns its timer ticks into the last mouse event moved to where the
// mouse now is, and feeds that to its tracking code.
#include <QPointF>

#include <memory>

class QMouseEvent;

// A new event with the given one's type, buttons, modifiers, time stamp and
// device, located at `point` in window coordinates (the widget and screen
// positions moved by the same amount). Qt 6 events of one device share
// their point, so the given event reads the new location afterwards too:
// read what is needed from it first.
std::unique_ptr<QMouseEvent> periodicEventWithLocationSetToPoint(const QMouseEvent& event, QPointF point);
