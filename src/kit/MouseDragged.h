#pragma once
// Click or drag: after a mouse press a view often has to know whether the
// user is about to drag (start a drag of an item, a rubber band) or simply
// clicks.
class QMouseEvent;
class QWidget;

// Runs the event loop until the mouse, its button held, has moved 3 points
// or more in x or in y from the press (YES) or the button is released first
// (NO). A left-button press follows left-button moves and releases, any
// other press right-button ones. Those moves and the release are taken from
// the window (they reach no widget); positions are compared in window
// coordinates. No time limit; the view going away, its window being hidden
// or deactivated, or the application quitting answer NO. The press's
// location is read at once: Qt 6 events of one device share their point,
// so a later event moves an earlier one.
bool waitForMouseDrag(QWidget* view, const QMouseEvent& mouseDown);
