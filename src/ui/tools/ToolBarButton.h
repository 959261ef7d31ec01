#pragma once
// A button of a document window's tool palette. Its on state is part of the
// tool state; a press tells the controller first, lets the user choose in
// the pop-up matrix when the button has one, and then tells the controller
// that the choice has ended.
#include "actionmanager/MatrixCallButton.h"

class ToolPalette;

class ToolBarButton : public MatrixCallButton {
 public:
  explicit ToolBarButton(ToolPalette* controller, QWidget* parent = nullptr);
  ToolPalette* controller() const { return controller_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ToolPalette* controller_;  // not retained: the palette owns its buttons
  bool choosing_ = false;
};
