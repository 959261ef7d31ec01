#pragma once
// The distortion preview: a 17 x 17 grid drawn regularly and as the
// formulas move its nodes, in a unit square with a margin of 0.2 on each
// side (view units, y upwards).
#include <QWidget>

#include <array>

class GridView : public QWidget {
 public:
  explicit GridView(QWidget* parent = nullptr);

  static constexpr int gridSize() { return 17; }

  // Whether the moved grid shows source positions (drawn in black over a
  // dark grey regular grid) or the reverse.
  void setDistortedSource(bool source) { source_ = source; }
  bool distortedSource() const { return source_; }
  // Node (i, j): column i, row j, in the unit square.
  void setGridNode(int i, int j, double x, double y);
  double gridX(int i, int j) const { return gridX_[size_t(17 * j + i)]; }
  double gridY(int i, int j) const { return gridY_[size_t(17 * j + i)]; }

  // One screen pixel in view units.
  double gridLineWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawRegularGrid(class QPainter& p) const;
  void drawDistortedGrid(class QPainter& p) const;

  bool source_ = false;
  std::array<double, 289> gridX_{}, gridY_{};
};
