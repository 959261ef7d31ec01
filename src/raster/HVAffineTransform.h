#pragma once
// The two-dimensional affine transform that places every layer and
// selection in document space:
//
//   | a0 a1 a2 |     x' = a0·x + a1·y + a2
//   | a3 a4 a5 |     y' = a3·x + a4·y + a5
//   | 0  0  1  |
//
// Appending a matrix M multiplies on the right (self = self × M: M acts on
// points first); prepending multiplies on the left (M acts last). Every
// append, prepend and set operation changes the receiver in place; the
// copying forms (inverseTransform, rotateBy, ...) leave it alone.
//
// Points, sizes and rectangles are the platform's float geometry: values
// handed in are taken as floats and results are rounded to floats once.
//
// No operation fails: a singular matrix inverts (or fits) to a huge scale of
// 1e20, a null transform is ignored, unreadable text gives the identity or a
// partly read matrix.
#include "platform/Archiver.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <string>
#include <string_view>

class HVAffineTransform : public Archivable {
 public:
  HVAffineTransform();  // identity
  // From the text form (see description); identity when "Affine" is missing.
  explicit HVAffineTransform(std::string_view description);

  // Each answers the identity with the matching append applied; they stand
  // for both the initWith... initializers and the class factories.
  static HVAffineTransform identityTransform();
  static HVAffineTransform rotationTransform(double angle);
  static HVAffineTransform scaleTransform(double s);
  static HVAffineTransform scaleTransform(double sx, double sy);
  static HVAffineTransform translationTransform(double dx, double dy);
  static HVAffineTransform threePointTransform(QPointF s1, QPointF d1, QPointF s2, QPointF d2, QPointF s3,
                                               QPointF d3);

  // Composition in place. Angles are in radians.
  void appendMatrix(const double m[6]);
  void prependMatrix(const double m[6]);
  void appendTransform(const HVAffineTransform& other);
  void appendTransform(const HVAffineTransform* other);  // null: nothing
  void prependTransform(const HVAffineTransform& other);
  void prependTransform(const HVAffineTransform* other);  // null: nothing
  void appendRotateBy(double angle);
  void appendRotateBy(double angle, QPointF origin);  // about origin
  void appendScaleBy(double s);
  void appendScaleBy(double sx, double sy);
  void appendScaleBy(double sx, double sy, QPointF origin);  // origin stays fixed
  void appendTranslateBy(double dx, double dy);
  // Appends the affine map that takes each source point s_i to d_i; three
  // source points on one line give the scale 1e20 in both directions.
  void appendThreePoint(QPointF s1, QPointF d1, QPointF s2, QPointF d2, QPointF s3, QPointF d3);

  // Changes in place.
  void setIdentity();
  void setInverseTransform();  // singular: a0 = a4 = 1e20, the rest 0
  void setUnscaledTransform();  // both linear columns of unit length
  void setUnrotatedTransform();  // scaleX, scaleY on the diagonal
  void setUnrotatedAndRatioCorrectedTransform();  // their mean on the diagonal
  void setUntranslatedTransform();
  void setTransform(const HVAffineTransform& other);
  void setTransform(const HVAffineTransform* other);  // null: nothing
  void setMatrix(const double m[6]);

  // Changed copies.
  HVAffineTransform inverseTransform() const;
  HVAffineTransform unscaledTransform() const;
  HVAffineTransform unrotatedTransform() const;
  HVAffineTransform unrotatedAndRatioCorrectedTransform() const;
  HVAffineTransform untranslatedTransform() const;
  HVAffineTransform transform(const HVAffineTransform& other) const;  // copy, then appendTransform
  HVAffineTransform transform(const HVAffineTransform* other) const;
  HVAffineTransform rotateBy(double angle) const;
  HVAffineTransform rotateBy(double angle, QPointF origin) const;
  HVAffineTransform scaleBy(double s) const;
  HVAffineTransform scaleBy(double sx, double sy) const;
  HVAffineTransform scaleBy(double sx, double sy, QPointF origin) const;
  HVAffineTransform translateBy(double dx, double dy) const;
  HVAffineTransform threePoint(QPointF s1, QPointF d1, QPointF s2, QPointF d2, QPointF s3, QPointF d3) const;

  // Queries.
  QPointF transformPoint(QPointF p) const;
  QSizeF transformSize(QSizeF s) const;  // the linear part only
  QRectF transformRectangle(const QRectF& r) const;  // bounding box of the corners
  void getMatrix(double m[6]) const;
  double determinant() const;
  bool isFlipped() const;  // determinant below 0
  bool isRotated() const;  // anything but a positive axis-aligned scale; mirrors count
  bool isTranslation() const;
  double scaleX() const;
  double scaleY() const;

  // The text form of the native file format:
  // "Affine\n%.10f %.10f   %.10f\n%.10f %.10f   %.10f\n" with a0 ... a5,
  // always with a decimal point whatever the locale.
  std::string description() const;

  // The matrix as Qt's transform, for the drawing layer to concatenate to
  // its painter (QPainter::setWorldTransform(t, true)); like the drawing
  // system's own concat, the values are passed as floats.
  QTransform toQTransform() const;

  // Debugging aid: two lines on standard output, "[a0 a1] /a2/".
  void print() const;

  // The archive form: six doubles, a0 to a5.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  double a_[6];
};
