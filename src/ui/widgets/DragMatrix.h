#pragma once
// A matrix of cells whose selected cells can be dragged to another place in
// the same matrix: a Control-drag on a selected cell lifts the selection,
// shows it following the mouse along one axis over a sunken gap at its old
// place, scrolls an enclosing scroll area while the mouse rests outside,
// and on release moves the cells so that the clicked cell lands on the cell
// under the mouse. Without Control a click selects as matrices do (Shift
// adds to the selection). A shift that would push a selected cell out of the
// matrix is refused and nothing moves.
#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class DragMatrix;

struct DragMatrixCell {
  std::string title;
  int tag = 0;
  int state = 0;  // on (selected) when not 0
};

// Told after a drag: the shift in columns and rows, or that nothing moved.
class DragMatrixDelegate {
 public:
  virtual ~DragMatrixDelegate() = default;
  virtual void matrixPositionShift(DragMatrix& matrix, int columns, int rows) = 0;
  virtual void matrixDragEnded(DragMatrix& matrix) = 0;
};

class DragMatrix : public QWidget {
 public:
  using Cell = std::shared_ptr<DragMatrixCell>;

  DragMatrix(int rows, int columns, QSize cellSize, QWidget* parent = nullptr);

  int numberOfRows() const { return rows_; }
  int numberOfColumns() const { return columns_; }
  QSize cellSize() const { return cellSize_; }
  Cell cellAtRow(int row, int column) const;
  void putCell(Cell cell, int row, int column);
  QRect cellFrame(int row, int column) const;
  // The cell position under a point, false when it is on no cell.
  bool getRow(int* row, int* column, QPoint point) const;

  int selectedRow() const { return selectedRow_; }
  int selectedColumn() const { return selectedColumn_; }
  // Every cell whose state is not 0, row by row.
  std::vector<Cell> selectedCells() const;
  void selectAll();
  void selectCell(int row, int column, bool extend);

  void setDelegate(DragMatrixDelegate* delegate) { delegate_ = delegate; }  // not owned
  DragMatrixDelegate* delegate() const { return delegate_; }
  void setHorizontal(bool horizontal) { horizontal_ = horizontal; }
  bool isHorizontal() const { return horizontal_; }
  void setAction(std::function<void(DragMatrix&)> action) { action_ = std::move(action); }
  void sendAction() {
    if (action_) action_(*this);
  }

  // Move every selected cell n columns (n rows); false, moving nothing,
  // when a selected cell would leave the matrix.
  bool horShift(int n);
  bool vertShift(int n);

  bool isDragging() const { return dragging_; }
  QRect dragRect() const { return dragRect_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void drawCell(QPainter& painter, const DragMatrixCell& cell, const QRect& frame) const;
  void startDrag(QPoint point);
  void followMouse(QPoint point);
  void endDrag(QPoint point);
  QRect visibleRect() const;

  int rows_, columns_;
  QSize cellSize_;
  std::vector<Cell> cells_;  // row by row
  int selectedRow_ = -1, selectedColumn_ = -1;
  DragMatrixDelegate* delegate_ = nullptr;
  bool horizontal_ = false;
  std::function<void(DragMatrix&)> action_;

  // The drag: the clicked cell's position, the lifted cells, their joint
  // frame, its picture and the grab offset.
  bool dragging_ = false;
  int dragRow_ = 0, dragColumn_ = 0;
  std::vector<Cell> sels_;
  QRect dragRect_;
  QImage cellPicture_;
  QPoint grab_, lastPoint_;
  QTimer periodic_;
};
