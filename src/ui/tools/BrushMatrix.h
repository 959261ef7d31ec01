#pragma once
// The matrix for choosing a brush width 1 ... n: n rows of one column,
// each cell n points wide and 2 high, holding a black bar as wide as its
// width, centred. No spacing between cells, never an empty selection.
// The call button behind the palette's brush-size button lifts it; its
// cells are numbered from 0 like every choice matrix, so cell i stands
// for the width i + 1 (the BrushCell's tag).
#include <vector>

#include "actionmanager/ChoiceMatrix.h"
#include "ui/tools/BrushCell.h"

class BrushMatrix : public ChoiceMatrix {
 public:
  // Owned by the caller.
  static BrushMatrix* newWithLines(int n, QWidget* parent = nullptr);

  int numberOfLines() const { return static_cast<int>(cells_.size()); }
  const BrushCell& cellAtRow(int row) const { return cells_.at(size_t(row)); }
  // The bar picture of a width: n x 2, a black bar 2 high and w wide from
  // ((n - 1) - (w - 1)) / 2 on, on the clear colour.
  static QImage barImage(int n, int width);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit BrushMatrix(int n, QWidget* parent);
  std::vector<BrushCell> cells_;
};
