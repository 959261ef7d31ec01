/*
 * Builds a column of bar pictures, one for each width from 1 to n, and paints them through its own
 * BrushCells. Each picture goes both to cells_ and to the base matrix, so the two stay in the same
 * order.
 */
#include "ui/tools/BrushMatrix.h"

#include <QPainter>

#include <algorithm>

BrushMatrix::BrushMatrix(int n, QWidget* parent) : ChoiceMatrix(1, QSize(n, 2), parent) {}

QImage BrushMatrix::barImage(int n, int width) {
  QImage image(n, 2, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const int i = width - 1;
  // Integer division puts the odd pixel on the right: for n = 10, width 3 starts at x = 3 and
  // width 4 also at 3.
  const int x = ((n - 1) - i) / 2;
  QPainter(&image).fillRect(QRect(x, 0, std::min(width, n - x), 2), Qt::black);
  return image;
}

BrushMatrix* BrushMatrix::newWithLines(int n, QWidget* parent) {
  n = std::max(1, n);
  auto* matrix = new BrushMatrix(n, parent);
  matrix->cells_.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    const QImage image = barImage(n, i + 1);
    matrix->cells_.emplace_back(i + 1, image);
    matrix->addCell(QString(), image);
  }
  matrix->selectCellWithTag(0);  // never an empty selection
  matrix->resize(n, 2 * n);
  return matrix;
}

void BrushMatrix::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int row = 0; row < numberOfLines(); ++row)
    cells_[size_t(row)].drawInteriorWithFrame(painter, cellFrameWithTag(row), *this, row == selectedTag());
}
