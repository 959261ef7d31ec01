/*
 * Brackets a tool choice between toolSelected and toolFinishedSelecting. With a matrix, the press
 * starts the choice and the release ends it, with choosing_ linking the two; without one, both
 * calls come during the press.
 */
#include "ui/tools/ToolBarButton.h"

#include <QMouseEvent>

#include "ui/tools/ToolPalette.h"

ToolBarButton::ToolBarButton(ToolPalette* controller, QWidget* parent) : MatrixCallButton(parent), controller_(controller) {
  setCheckable(true);
  setAutoDefault(false);
  setFocusPolicy(Qt::NoFocus);
}

void ToolBarButton::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) {
    MatrixCallButton::mousePressEvent(event);
    return;
  }
  if (controller_) controller_->toolSelected(this);
  if (matrix()) {
    // Set before the base class handles the press, so that the matching release is passed on to it
    // and ends the choice.
    choosing_ = true;
    MatrixCallButton::mousePressEvent(event);
    return;
  }
  event->accept();
  if (controller_) controller_->toolFinishedSelecting(this);
}

void ToolBarButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!choosing_) {
    // The palette keeps the on state: a release does not toggle it.
    event->accept();
    return;
  }
  choosing_ = false;
  MatrixCallButton::mouseReleaseEvent(event);
  if (controller_) controller_->toolFinishedSelecting(this);
}
