#pragma once
// A ruler beside a document view: marks and numbers in one of the units
// "Inches", "Centimeters", "Points" and "Picas" along the client view's
// coordinates, a band reserved for markers, and the thin ruler lines the
// arrow tool moves along while objects are dragged.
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
  // Where the zero mark lies in the client's coordinates.
  void setOriginOffset(double offset);
  double originOffset() const { return originOffset_; }

  // Marker locations in the client's coordinates.
  void setMarkers(const std::vector<float>& markers);
  const std::vector<float>& markers() const { return markers_; }
  // Moves a ruler line; a negative location is none (erases, or adds nothing).
  void moveRulerline(double from, double to);
  const std::vector<double>& rulerlines() const { return lines_; }

  // A client coordinate at a ruler pixel and back (along the ruler).
  double clientLocation(double rulerPixel) const;
  double rulerPixel(double clientLocation) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Orientation orientation_;
  BitmapView* client_;  // not retained: the scroll view owns both
  double ruleThickness_ = 16.0;
  double reserved_ = 0.0;
  QString unit_ = "Points";
  double originOffset_ = 0.0;
  std::vector<float> markers_;
  std::vector<double> lines_;
};
