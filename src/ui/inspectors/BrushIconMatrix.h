#pragma once
// The brush files of the Brushes folder as a matrix of icons, six to a
// row: brush files ("ovbrush", a width, height and soft edge) and images
// whose alpha is the brush. Choosing a cell previews its brush. The icons
// are kept by full path and only ever added to, except for a file that
// can no longer be read when it is chosen: it is dropped.
#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/HVWalker.h"
#include "kit/HVWalkerDelegate.h"
#include "ui/inspectors/BrushShapeCell.h"

class BitmapShapeInspector;
class BrushShape;

class BrushIconMatrix : public QWidget, public HVWalkerDelegate {
 public:
  static constexpr int kColumns = 6;
  static constexpr int kCellSide = 34;
  static constexpr int kIconSide = 28;

  explicit BrushIconMatrix(QWidget* parent = nullptr);

  void setInspector(BitmapShapeInspector* preview) { inspector_ = preview; }  // not owned
  // Sent after a cell was chosen by a click.
  void setAction(std::function<void()> action) { action_ = std::move(action); }

  void initForDirectories(const std::vector<std::string>& directories);
  bool fileFound(const std::string& path) override;
  // A new brush read from a brush file or an image file; nil when the file
  // reads as neither.
  static std::unique_ptr<BrushShape> brushWithParameterFileName(const std::string& path);
  void reload();
  // The chosen file's brush, read afresh; nil when nothing is chosen.
  std::unique_ptr<BrushShape> brushShape();
  // Shows the chosen brush in the preview.
  void pressed1();

  int numberOfRows() const { return static_cast<int>(cells_.size()) / kColumns; }
  const BrushShapeCell& cellAt(int row, int column) const { return cells_[size_t(row * kColumns + column)]; }
  int selectedTag() const { return selected_; }
  void selectCellWithTag(int tag);
  const std::map<std::string, QImage>& icons() const { return icons_; }
  std::string pathOfTag(int tag) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  HVWalker walker_;
  std::vector<std::string> directories_;
  std::map<std::string, QImage> icons_;  // full path → icon, in path order
  std::vector<BrushShapeCell> cells_;
  BitmapShapeInspector* inspector_ = nullptr;
  std::function<void()> action_;
  int selected_ = -1;
};
