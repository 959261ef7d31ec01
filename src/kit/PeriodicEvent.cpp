/*
 * Rebuilds a mouse event at another window point, shifting its widget and screen positions by the
 * same offset.
 */
#include "kit/PeriodicEvent.h"

#include <QMouseEvent>

std::unique_ptr<QMouseEvent> periodicEventWithLocationSetToPoint(const QMouseEvent& event, QPointF point) {
  // Computed before the new event exists, because building that moves the point both share.
  const QPointF delta = point - event.scenePosition();
  auto moved = std::make_unique<QMouseEvent>(event.type(), event.position() + delta, point,
                                             event.globalPosition() + delta, event.button(), event.buttons(),
                                             event.modifiers(), event.pointingDevice());
  moved->setTimestamp(event.timestamp());
  return moved;
}
