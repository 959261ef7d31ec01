#pragma once
// The point fields of the mapping panels: per point a row of source X, Y
// and a row of destination U, V, and a radio cell per row telling which row
// the next click in the document fills.
#include "kit/NSGeometry.h"

#include <QPointer>
#include <QString>

#include <vector>

class Document;
class EngineData;
class Layer;
class QButtonGroup;
class QLineEdit;
class QWidget;

class PointMatrix {
 public:
  explicit PointMatrix(int points) : points_(points) {}
  int points() const { return points_; }
  int rows() const { return 2 * points_; }

  // The fields and radio cells, in a box of the panel's window.
  QWidget* build(QWidget* parent);

  QLineEdit* cell(int row, int column) const;
  QButtonGroup* selectRadio() const { return selectRadio_; }

  void show(const EngineData& data);   // "%.3f" of every point
  void store(EngineData& data) const;  // every point under its key

  // The click, in document points, into the selected row in layer pixels;
  // then the next row is selected, after the last the first.
  void click(NSPoint point, const Layer* layer);

 private:
  int points_;
  std::vector<QPointer<QLineEdit>> cells_;  // row by row, two a row
  QPointer<QButtonGroup> selectRadio_;
};
