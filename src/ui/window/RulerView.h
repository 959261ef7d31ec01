#pragma once
// A ruler beside a document view: marks and numbers in one of the units
// "Inches", "Centimeters", "Points" and "Picas" that read the document
// position under them (the client converts its coordinates to the
// document's, so the ruler follows zoom and scrolling), a band reserved
// for markers, and the thin ruler lines the arrow tool moves along while
// objects are dragged.
#include <QWidget>

#include <vector>

class BitmapView;

class RulerView : public QWidget {
 public:
  enum class Orientation { Horizontal, Vertical };

  RulerView(Orientation orientation, BitmapView* client, QWidget* parent = nullptr);

  Orientation orientation() const { return orientation_; }
  double ruleThickness() const { return ruleThickness_; }
  void setReservedThicknessForMarkers(double thickness);
  double reservedThicknessForMarkers() const { return reserved_; }
  // Rule and marker band together.
  double requiredThickness() const { return ruleThickness_ + reserved_; }

  // One of the four unit names; another name keeps the unit.
  void setMeasurementUnits(const QString& name);
  const QString& measurementUnits() const { return unit_; }
  static double pointsPerUnit(const QString& name);  // 0 for an unknown name

  // Marker locations in the client's coordinates.
  void setMarkers(const std::vector<float>& markers);
  const std::vector<float>& markers() const { return markers_; }
  // Moves a ruler line; a negative location is none (erases, or adds nothing).
  void moveRulerline(double from, double to);
  const std::vector<double>& rulerlines() const { return lines_; }

  // A client coordinate at a ruler pixel and back (along the ruler).
  double clientLocation(double rulerPixel) const;
  double rulerPixel(double clientLocation) const;
  // The document coordinate (points) at a ruler pixel and back.
  double documentLocation(double rulerPixel) const;
  double rulerPixelForDocument(double location) const;

  // The marks the ruler draws: where (ruler pixel), how long (a fraction of
  // the rule) and, for labelled marks, the number in the unit.
  struct Mark {
    double pixel;
    double length;
    QString label;
  };
  std::vector<Mark> marks() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Orientation orientation_;
  BitmapView* client_;  // not retained: the scroll view owns both
  double ruleThickness_ = 16.0;
  double reserved_ = 0.0;
  QString unit_ = "Points";
  std::vector<float> markers_;
  std::vector<double> lines_;
};
