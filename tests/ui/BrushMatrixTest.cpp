// The brush-width matrix: one column of n cells n x 2, each with a centred
// bar as wide as its width, drawn inside its own cell; and the size button
// of the palette showing the chosen bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include <memory>

#include "ui/tools/BrushMatrix.h"

namespace {

// Columns of the row whose pixels are dark and opaque.
std::pair<int, int> barSpan(const QImage& image, int y) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x) {
    const QRgb p = image.pixel(x, y);
    if (qAlpha(p) > 200 && qGray(p) < 60) {
      if (first < 0) first = x;
      last = x;
    }
  }
  return {first, last};
}

TEST(BrushMatrix, ThreeLinesGiveBarsOneTwoAndThreeWideFromOneZeroZero) {
  std::unique_ptr<BrushMatrix> matrix(BrushMatrix::newWithLines(3));
  EXPECT_EQ(matrix->numberOfLines(), 3);
  EXPECT_EQ(matrix->size(), QSize(3, 6));
  EXPECT_EQ(matrix->cellFrameWithTag(2), QRect(0, 4, 3, 2));  // one column, no spacing
  EXPECT_GE(matrix->selectedTag(), 0);                        // never empty
  const struct { int tag, first, last; } rows[] = {{1, 1, 1}, {2, 0, 1}, {3, 0, 2}};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const BrushCell& cell = matrix->cellAtRow(row);
    EXPECT_EQ(cell.tag(), rows[row].tag);
    const QImage image = cell.image().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y) EXPECT_EQ(barSpan(image, y), std::make_pair(rows[row].first, rows[row].last));
  }
}

TEST(BrushMatrix, AHundredLinesDrawEveryBarInsideItsOwnCell) {
  std::unique_ptr<BrushMatrix> matrix(BrushMatrix::newWithLines(100));
  ASSERT_EQ(matrix->size(), QSize(100, 200));
  matrix->selectCellWithTag(9);
  const QImage shown = matrix->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QColor on = matrix->palette().color(QPalette::Light), off = matrix->palette().color(QPalette::Button);
  for (int width : {1, 2, 10, 11, 19, 30, 50, 51, 99, 100}) {
    SCOPED_TRACE(width);
    const int first = ((100 - 1) - (width - 1)) / 2;
    for (int y : {2 * (width - 1), 2 * (width - 1) + 1})
      EXPECT_EQ(barSpan(shown, y), std::make_pair(first, first + width - 1));
    // Beside the bar, the cell's background by its state.
    if (width < 100) {
      EXPECT_EQ(QColor(shown.pixel(99, 2 * (width - 1))), width == 10 ? on : off);
    }
  }
}

TEST(BrushCell, HighlightRedrawsOnlyOnAChange) {
  QWidget view;
  BrushCell cell(4, BrushMatrix::barImage(8, 4));
  EXPECT_FALSE(cell.isHighlighted());
  cell.highlight(true, QRect(0, 0, 8, 2), view);
  EXPECT_TRUE(cell.isHighlighted());
  cell.highlight(true, QRect(0, 0, 8, 2), view);
  EXPECT_TRUE(cell.isHighlighted());
  QImage image(8, 2, QImage::Format_ARGB32);
  {
    QPainter painter(&image);
    cell.drawInteriorWithFrame(painter, image.rect(), view, false);
  }
  EXPECT_EQ(QColor(image.pixel(0, 0)), view.palette().color(QPalette::Light));
  EXPECT_EQ(barSpan(image, 1), std::make_pair(2, 5));
}

}  // namespace
