#pragma once
// A button that stands for a matrix of choices kept elsewhere: a press
// lifts the matrix into a borderless floating panel placed so that the
// current choice lies under the pointer, the pointer picks a cell until the
// button is released, and the chosen cell's title (or image) goes onto the
// button, which then sends its action (activated), also when the choice
// did not change. The button's tag is the current choice.
#include <QPointer>
#include <QPushButton>

#include "actionmanager/ChoiceMatrix.h"

class MatrixCallButton : public QPushButton {
  Q_OBJECT

 public:
  explicit MatrixCallButton(QWidget* parent = nullptr);

  // Not owned: it lives in its home superview between presses.
  void setMatrix(ChoiceMatrix* matrix);
  ChoiceMatrix* matrix() const { return matrix_; }
  int tag() const { return tag_; }
  // Shows the chosen cell's image instead of its title.
  void setImageOnly(bool imageOnly) { imageOnly_ = imageOnly; }

  void selectItemWithIndex(int n);
  // The matrix's tool tip list entry for the current tag, when it has one.
  void updateToolTip();

  // The panel while the button is pressed, else nil.
  QWidget* panel() const { return panel_; }
  // Where the panel goes for a press at the global point: the current
  // cell centred on the button, moved to keep the pointer on that cell,
  // then kept on the screen.
  QPoint panelOriginForPress(QPoint globalPointer) const;

 signals:
  void activated(MatrixCallButton* sender);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void track(QPoint globalPointer);

  QPointer<ChoiceMatrix> matrix_;
  QPointer<QWidget> panel_;
  QPointer<QWidget> home_;
  QPoint homePosition_;
  bool homeVisible_ = false;
  int tag_ = 0;
  int pressTag_ = 0;
  bool imageOnly_ = false;
};
