#pragma once
// A matrix of choice cells for a MatrixCallButton: cells with a title or an
// image in a grid, numbered row by row with the tags 0, 1, 2, ..., one of
// them selected. Its tool tip may hold a property-list array of strings,
// one per tag, which the call button shows for its current choice.
#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

class ChoiceMatrix : public QWidget {
  Q_OBJECT

 public:
  ChoiceMatrix(int columns, QSize cellSize, QWidget* parent = nullptr);

  // Appends a cell; its tag is its index.
  int addCell(const QString& title, const QImage& image = {});
  int numberOfCells() const { return static_cast<int>(cells_.size()); }
  // Cells of a text matrix take no title or image from a call button.
  void setButtonCells(bool buttonCells) { buttonCells_ = buttonCells; }
  bool buttonCells() const { return buttonCells_; }

  QString titleOfCell(int tag) const;
  QImage imageOfCell(int tag) const;
  void setImageOfCell(int tag, const QImage& image);
  // In matrix coordinates; empty for a tag the matrix does not have.
  QRect cellFrameWithTag(int tag) const;
  // -1 when the point lies on no cell.
  int tagAt(QPoint point) const;

  void selectCellWithTag(int tag);
  int selectedTag() const { return selected_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Cell {
    QString title;
    QImage image;
  };
  std::vector<Cell> cells_;
  int columns_;
  QSize cellSize_;
  int selected_ = -1;
  bool buttonCells_ = true;
};
