/*
 * Lays out, hit-tests and paints a grid of choice cells. A tag is an index into cells_, and
 * cellFrameWithTag turns it into a rectangle that both painting and tagAt use, so what is drawn
 * and what is hit agree.
 */
#include "actionmanager/ChoiceMatrix.h"

#include <QPainter>
#include <QStyleOptionButton>

ChoiceMatrix::ChoiceMatrix(int columns, QSize cellSize, QWidget* parent)
    : QWidget(parent), columns_(std::max(1, columns)), cellSize_(cellSize) {}

int ChoiceMatrix::addCell(const QString& title, const QImage& image) {
  cells_.push_back({title, image});
  resize(sizeHint());
  return numberOfCells() - 1;
}

QString ChoiceMatrix::titleOfCell(int tag) const {
  return tag >= 0 && tag < numberOfCells() ? cells_[tag].title : QString();
}

QImage ChoiceMatrix::imageOfCell(int tag) const {
  return tag >= 0 && tag < numberOfCells() ? cells_[tag].image : QImage();
}

void ChoiceMatrix::setImageOfCell(int tag, const QImage& image) {
  if (tag < 0 || tag >= numberOfCells()) return;
  cells_[tag].image = image;
  update();
}

QRect ChoiceMatrix::cellFrameWithTag(int tag) const {
  if (tag < 0 || tag >= numberOfCells()) return {};
  // With 4 columns of 30 x 20 cells, tag 6 lies in column 2 and row 1, at (60, 20).
  return {QPoint((tag % columns_) * cellSize_.width(), (tag / columns_) * cellSize_.height()), cellSize_};
}

int ChoiceMatrix::tagAt(QPoint point) const {
  for (int tag = 0; tag < numberOfCells(); ++tag)
    if (cellFrameWithTag(tag).contains(point)) return tag;
  return -1;
}

// -1 is accepted and clears the selection; other tags without a cell are ignored.
void ChoiceMatrix::selectCellWithTag(int tag) {
  if (tag < -1 || tag >= numberOfCells() || tag == selected_) return;
  selected_ = tag;
  update();
}

QSize ChoiceMatrix::sizeHint() const {
  // Rounds up: 6 cells in 4 columns give (6 + 3) / 4 = 2 rows. An empty matrix still takes the
  // room of one cell.
  const int rows = (numberOfCells() + columns_ - 1) / columns_;
  return {std::min(columns_, std::max(1, numberOfCells())) * cellSize_.width(), std::max(1, rows) * cellSize_.height()};
}

void ChoiceMatrix::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  for (int tag = 0; tag < numberOfCells(); ++tag) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = cellFrameWithTag(tag);
    option.text = cells_[tag].title;
    if (!cells_[tag].image.isNull()) {
      option.icon = QIcon(QPixmap::fromImage(cells_[tag].image));
      option.iconSize = cells_[tag].image.size().boundedTo(cellSize_ - QSize(6, 6));
    }
    option.state |= tag == selected_ ? QStyle::State_On | QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
  }
}
