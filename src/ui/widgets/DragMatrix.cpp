/*
 * Shows a grid of cells that the mouse can select and, with Control held, drag as a group along
 * one axis. A press on a selected cell lifts the selection: startDrag draws it into one picture,
 * followMouse moves that picture within the widget, and endDrag turns the release point into a
 * shift by rows or columns. The cells change places only then, through horShift or vertShift,
 * which shift the whole selection or refuse. cells_ holds one pointer for each place, row by row,
 * and the delegate hears the outcome last.
 */
#include "ui/widgets/DragMatrix.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// Shifts the selected members of one line (a row or a column of cells,
// given in order) by n places; scanning against the move keeps a moved cell
// from being met again.
template <class Get, class Put>
void shiftLine(int length, int n, Get get, Put put) {
  // Moving cell 3 by -2 puts cells 2 and 1 into places 3 and 2 and the moving cell into place 1.
  // The pointer in moving keeps the cell alive while its place is overwritten. The caller must
  // have checked that the targets lie in the line.
  if (n < 0) {
    for (int c = 0; c < length; ++c) {
      auto moving = get(c);
      if (!moving || !moving->state) continue;
      for (int i = 0; i < -n; ++i) put(c - i, get(c - i - 1));
      put(c + n, moving);
    }
  } else {
    // The mirror case, from the far end: in A B C D with B selected, a shift by 2 gives A C D B.
    for (int c = length - 1; c >= 0; --c) {
      auto moving = get(c);
      if (!moving || !moving->state) continue;
      for (int i = 0; i < n; ++i) put(c + i, get(c + i + 1));
      put(c + n, moving);
    }
  }
}

}  // namespace

DragMatrix::DragMatrix(int rows, int columns, QSize cellSize, QWidget* parent)
    : QWidget(parent), rows_(std::max(0, rows)), columns_(std::max(0, columns)), cellSize_(cellSize) {
  // Each place gets a cell object of its own, so drawing and selection can read the cells without
  // a null test.
  cells_.resize(size_t(rows_) * size_t(columns_));
  for (auto& c : cells_) c = std::make_shared<DragMatrixCell>();
  // The widget is exactly as large as its grid, so the bounds in followMouse are also those of the
  // cells.
  setFixedSize(columns_ * cellSize_.width(), rows_ * cellSize_.height());
  periodic_.setInterval(100);
  // Repeats the last mouse point ten times a second, so scrolling can go on without mouse moves
  // while that point lies outside the visible part.
  QObject::connect(&periodic_, &QTimer::timeout, this, [this] { followMouse(lastPoint_); });
}

DragMatrix::Cell DragMatrix::cellAtRow(int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
  return cells_[size_t(row) * size_t(columns_) + size_t(column)];
}

void DragMatrix::putCell(Cell cell, int row, int column) {
  // A null cell is refused, because other methods read cells_ without testing for null.
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || !cell) return;
  cells_[size_t(row) * size_t(columns_) + size_t(column)] = std::move(cell);
  update(cellFrame(row, column));
}

QRect DragMatrix::cellFrame(int row, int column) const {
  return QRect(column * cellSize_.width(), row * cellSize_.height(), cellSize_.width(), cellSize_.height());
}

bool DragMatrix::getRow(int* row, int* column, QPoint p) const {
  // Negative points are refused before the division, which rounds towards zero and would put -5
  // into cell 0. On failure row and column stay untouched.
  if (p.x() < 0 || p.y() < 0 || cellSize_.isEmpty()) return false;
  const int c = p.x() / cellSize_.width(), r = p.y() / cellSize_.height();
  if (r >= rows_ || c >= columns_) return false;
  *row = r;
  *column = c;
  return true;
}

std::vector<DragMatrix::Cell> DragMatrix::selectedCells() const {
  std::vector<Cell> out;
  for (const auto& c : cells_)
    if (c->state) out.push_back(c);
  return out;
}

// Sends the action itself, unlike selectCell, which leaves that to its caller.
void DragMatrix::selectAll() {
  for (auto& c : cells_) c->state = 1;
  update();
  sendAction();
}

void DragMatrix::selectCell(int row, int column, bool extend) {
  Cell cell = cellAtRow(row, column);
  if (!cell) return;
  if (!extend)
    for (auto& c : cells_) c->state = 0;
  // Extending toggles the cell; otherwise all states were just cleared and this one is turned on.
  // The place is remembered below even when the cell was switched off.
  cell->state = extend && cell->state ? 0 : 1;
  selectedRow_ = row;
  selectedColumn_ = column;
  update();
}

// Checks all selected cells before moving one, so a refusal leaves the grid as it was. With 5
// columns, a selected cell in column 3 refuses n = 2, since column 5 does not exist.
bool DragMatrix::horShift(int n) {
  if (n == 0) return true;
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c)
      if (cellAtRow(r, c)->state && (c + n < 0 || c + n >= columns_)) return false;
  for (int r = 0; r < rows_; ++r)
    shiftLine(
        columns_, n, [&](int c) { return cellAtRow(r, c); },
        [&](int c, Cell cell) { cells_[size_t(r) * size_t(columns_) + size_t(c)] = std::move(cell); });
  update();
  return true;
}

// Keeps the same rule as horShift with the axes exchanged: shiftLine runs once for each column and
// steps through its rows.
bool DragMatrix::vertShift(int n) {
  if (n == 0) return true;
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c)
      if (cellAtRow(r, c)->state && (r + n < 0 || r + n >= rows_)) return false;
  for (int c = 0; c < columns_; ++c)
    shiftLine(
        rows_, n, [&](int r) { return cellAtRow(r, c); },
        [&](int r, Cell cell) { cells_[size_t(r) * size_t(columns_) + size_t(c)] = std::move(cell); });
  update();
  return true;
}

void DragMatrix::drawCell(QPainter& p, const DragMatrixCell& cell, const QRect& frame) const {
  const QPalette& pal = palette();
  p.fillRect(frame, cell.state ? pal.highlight() : pal.base());
  p.setPen(pal.mid().color());
  // Qt's one-pixel outline reaches one pixel past the rectangle's width and height, so a smaller
  // rectangle keeps it within the cell.
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  p.setPen(cell.state ? pal.highlightedText().color() : pal.text().color());
  p.drawText(frame.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(cell.title));
}

void DragMatrix::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      const QRect frame = cellFrame(r, c);
      if (!frame.intersects(event->rect())) continue;
      const Cell& cell = cells_[size_t(r) * size_t(columns_) + size_t(c)];
      // sels_ holds the same pointers as cells_, so lifted cells are found by identity and equal
      // titles do not matter.
      const bool lifted = dragging_ && std::find(sels_.begin(), sels_.end(), cell) != sels_.end();
      if (!lifted) {
        drawCell(p, *cell, frame);
        continue;
      }
      // The sunken gap the lifted cell leaves: dark edges top left, white
      // below right, a black inner line, the rest at grey 0.17.
      const QColor dark = QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3);
      QRect f = frame;
      p.fillRect(QRect(f.left(), f.top(), 1, f.height()), dark);
      p.fillRect(QRect(f.left(), f.top(), f.width(), 1), dark);
      p.fillRect(QRect(f.right(), f.top(), 1, f.height()), Qt::white);
      p.fillRect(QRect(f.left(), f.bottom(), f.width(), 1), Qt::white);
      f.adjust(1, 1, -1, -1);
      p.fillRect(QRect(f.left(), f.top(), 1, f.height()), Qt::black);
      p.fillRect(QRect(f.left(), f.top(), f.width(), 1), Qt::black);
      f.adjust(1, 1, 0, 0);
      p.fillRect(f, QColor::fromRgbF(0.17, 0.17, 0.17));
    }
  // Drawn last, so that the picture lies above the cells it passes.
  if (dragging_) p.drawImage(dragRect_.topLeft(), cellPicture_);
}

QRect DragMatrix::visibleRect() const { return visibleRegion().boundingRect(); }

void DragMatrix::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint p = event->position().toPoint();
  int row, column;
  if (!getRow(&row, &column, p)) return;
  if (!(event->modifiers() & Qt::ControlModifier)) {
    selectCell(row, column, event->modifiers() & Qt::ShiftModifier);
    sendAction();
    return;
  }
  if (!cellAtRow(row, column)->state) return;  // only a selected cell lifts
  // The grabbed place is the origin from which endDrag measures the shift.
  dragRow_ = row;
  dragColumn_ = column;
  sendAction();
  startDrag(p);
}

void DragMatrix::startDrag(QPoint p) {
  sels_ = selectedCells();
  // A null rectangle united with a frame gives that frame, so the box grows to hold the selected
  // cells; unselected ones between them stay clear in the picture.
  dragRect_ = QRect();
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c)
      if (cellAtRow(r, c)->state) dragRect_ = dragRect_.united(cellFrame(r, c));
  // The lifted cells on a clear ground, drawn once.
  cellPicture_ = QImage(dragRect_.size(), QImage::Format_ARGB32_Premultiplied);
  cellPicture_.fill(Qt::transparent);
  {
    QPainter painter(&cellPicture_);
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < columns_; ++c)
        if (cellAtRow(r, c)->state) drawCell(painter, *cellAtRow(r, c), cellFrame(r, c).translated(-dragRect_.topLeft()));
  }
  // Keeps the picture from jumping to the mouse: in a horizontal drag gripped 7 pixels from the
  // left edge, that edge stays 7 pixels left of the mouse until a bound stops it.
  grab_ = p - dragRect_.topLeft();
  lastPoint_ = p;
  dragging_ = true;
  update();
  periodic_.start();
}

void DragMatrix::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) followMouse(event->position().toPoint());
}

void DragMatrix::followMouse(QPoint q) {
  lastPoint_ = q;
  const QRect old = dragRect_;
  // Along one axis only, and never out of the bounds.
  if (horizontal_)
    dragRect_.moveLeft(q.x() - grab_.x());
  else
    dragRect_.moveTop(q.y() - grab_.y());
  const QRect bounds = rect();
  if (dragRect_.top() < bounds.top())
    dragRect_.moveTop(bounds.top());
  else if (dragRect_.bottom() > bounds.bottom())
    dragRect_.moveBottom(bounds.bottom());
  if (dragRect_.left() < bounds.left())
    dragRect_.moveLeft(bounds.left());
  else if (dragRect_.right() > bounds.right())
    dragRect_.moveRight(bounds.right());
  // Scrolls an enclosing scroll area while the mouse is outside what shows.
  if (!visibleRect().contains(q))
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(w)) {
        // ensureVisible takes coordinates of the area's own widget; half the picture's size as
        // margins asks for the whole picture around its centre.
        const QPoint inArea = area->widget() == this ? dragRect_.center() : mapTo(area->widget(), dragRect_.center());
        area->ensureVisible(inArea.x(), inArea.y(), dragRect_.width() / 2, dragRect_.height() / 2);
        break;
      }
  // Covers the old and the new place, else the picture would leave a trail.
  update(old.united(dragRect_));
}

void DragMatrix::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  endDrag(event->position().toPoint());
}

void DragMatrix::endDrag(QPoint p) {
  periodic_.stop();
  int newRow, newColumn;
  // A release outside the grid takes the place under the picture's top left corner, which
  // followMouse keeps within the bounds, and failing that the starting place, which gives no
  // shift.
  if (!getRow(&newRow, &newColumn, p) && !getRow(&newRow, &newColumn, dragRect_.topLeft())) {
    newRow = dragRow_;
    newColumn = dragColumn_;
  }
  if (horizontal_)
    newRow = dragRow_;
  else
    newColumn = dragColumn_;
  // At least one of the two is 0, because the fixed axis was just set back to its start; a
  // horizontal drag from column 1 to 3 gives dColumn = 2.
  int dRow = newRow - dragRow_, dColumn = newColumn - dragColumn_;
  // Fetched before the shift, after which another cell stands in that place.
  const Cell active = cellAtRow(dragRow_, dragColumn_);
  // A refused shift counts as no move, so the delegate then gets matrixDragEnded.
  if ((dColumn && !horShift(dColumn)) || (dRow && !vertShift(dRow))) dRow = dColumn = 0;
  if ((dRow || dColumn) && active && active->state) {
    selectedRow_ = newRow;
    selectedColumn_ = newColumn;
  }
  // The drag state is cleared before the delegate is called, so the delegate finds the drag over
  // and the cells in their final places.
  dragging_ = false;
  sels_.clear();
  cellPicture_ = QImage();
  update();
  if (delegate_) {
    if (dRow == 0 && dColumn == 0)
      delegate_->matrixDragEnded(*this);
    else
      delegate_->matrixPositionShift(*this, dColumn, dRow);
  }
}
