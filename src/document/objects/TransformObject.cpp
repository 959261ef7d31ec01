/*
 * Places an object by an affine transform applied to a local box. Position, size and angle are not
 * stored but read from the matrix, and their setters apply the difference between the current and
 * the wanted value. Moves are prepended and so count in document units, while scales and turns are
 * appended about a point in local coordinates. Each object owns its transform and changes it in
 * place.
 */
#include "document/objects/TransformObject.h"

#include <cmath>

namespace {

const double kPi = 4 * std::atan(1.0);

QPointF localCenter(const QRectF& box) { return QPointF(box.x() + box.width() / 2, box.y() + box.height() / 2); }

}  // namespace

TransformObject::TransformObject() : transform_(std::make_shared<HVAffineTransform>()) {}

// The transform is copied by value; with a shared pointer, moving the copy would move the original
// too.
TransformObject::TransformObject(const TransformObject& other)
    : GroupObject(other), transform_(std::make_shared<HVAffineTransform>(*other.transform_)) {}

TransformObject::~TransformObject() = default;

std::shared_ptr<GroupObject> TransformObject::copy() const {
  return std::shared_ptr<GroupObject>(new TransformObject(*this));
}

int TransformObject::memorySize() const { return GroupObject::memorySize() + 52; }

void TransformObject::setTransform(const HVAffineTransform& transform) { transform_->setTransform(transform); }

// With a unit box the lengths of the matrix axes are the object's size: scales of 200 and 100 make
// it 200 by 100.
QRectF TransformObject::untransformedBoundingBox() const { return QRectF(0, 0, 1, 1); }

QRectF TransformObject::boundingBox() const { return transform_->transformRectangle(untransformedBoundingBox()); }

// Points

void TransformObject::prependTranslation(QPointF from, QPointF to) {
  // Prepending applies the shift after the object's own scale and turn, so going from (10, 10) to
  // (15, 10) moves it by 5 at any scale.
  transform_->prependTransform(HVAffineTransform::translationTransform(to.x() - from.x(), to.y() - from.y()));
}

// The image of the local origin, which is the lower-left point only while the local box starts at
// (0, 0).
QPointF TransformObject::anchor() const { return transform_->transformPoint(QPointF(0, 0)); }

void TransformObject::setAnchor(QPointF anchor) { prependTranslation(this->anchor(), anchor); }

QPointF TransformObject::lowerLeftPoint() const {
  return transform_->transformPoint(untransformedBoundingBox().topLeft());  // the minimum corner
}

void TransformObject::setLowerLeftPoint(QPointF point) { prependTranslation(lowerLeftPoint(), point); }

QPointF TransformObject::centerPoint() const {
  return transform_->transformPoint(localCenter(untransformedBoundingBox()));
}

void TransformObject::setCenterPoint(QPointF point) { prependTranslation(centerPoint(), point); }

// Angle and size

double TransformObject::angle() const {
  double m[6];
  transform_->getMatrix(m);
  // An x axis shrunk to nothing has no direction, so the angle is given as 0.
  if (m[0] * m[0] + m[3] * m[3] < 1e-8) return 0.0;
  // Measures the direction of the transformed x axis: m[0] = 0 with m[3] = 1 gives 90 degrees. The
  // result lies between -180 and 180.
  return std::atan2(m[3], m[0]) * 180.0 / kPi;
}

void TransformObject::rotateAboutCenter(double radians) {
  double m[6];
  transform_->getMatrix(m);
  const double sx = std::sqrt(m[0] * m[0] + m[3] * m[3]);
  const double sy = std::sqrt(m[1] * m[1] + m[4] * m[4]);
  // Undo the axis ratio, turn, redo it: a turn that keeps both scales. A
  // flattened axis has no ratio to keep.
  double rx = 1.0, ry = 1.0;
  // For scales of 200 and 100, rx is 2: the first step makes both axes 100 long, the turn then
  // cannot skew them, and the last step brings x back to 200.
  if (sx > 0 && sy > 0) {
    if (sy <= sx)
      rx = sx / sy;
    else
      ry = sy / sx;
  }
  const QPointF c = localCenter(untransformedBoundingBox());
  transform_->appendScaleBy(1.0 / rx, 1.0 / ry, c);
  transform_->appendRotateBy(radians, c);
  transform_->appendScaleBy(rx, ry, c);
}

// Turns by the difference only, so going from 30 to 90 degrees applies 60.
void TransformObject::setAngle(double degrees) { rotateAboutCenter((degrees - angle()) * kPi / 180.0); }

QSizeF TransformObject::size() const {
  double m[6];
  transform_->getMatrix(m);
  const QRectF box = untransformedBoundingBox();
  // Axis lengths are never negative, so a mirrored object reports the same size as an unmirrored
  // one.
  const float w = static_cast<float>(box.width() * std::sqrt(m[0] * m[0] + m[3] * m[3]));
  const float h = static_cast<float>(box.height() * std::sqrt(m[1] * m[1] + m[4] * m[4]));
  return QSizeF(w, h);
}

// Works by ratio: a width of 200 set to 300 scales x by 1.5. A negative size gives a negative
// factor and mirrors the object.
void TransformObject::setSize(QSizeF size, bool centered) {
  const QSizeF current = this->size();
  double fx = size.width() / current.width();
  double fy = size.height() / current.height();
  // A factor of nothing (or from a size of nothing) would flatten the object for good.
  if (!std::isfinite(fx) || std::fabs(fx) < 0.001) fx = 1.0;
  // Dividing by a zero height gives infinity or NaN, and the axis is then left as it is; so is one
  // asked to shrink below a thousandth.
  if (!std::isfinite(fy) || std::fabs(fy) < 0.001) fy = 1.0;
  const QRectF box = untransformedBoundingBox();
  // The point that stays in place is the centre of the local box or its minimum corner.
  transform_->appendScaleBy(fx, fy, centered ? localCenter(box) : box.topLeft());
}

// Archiving

void TransformObject::encodeWithCoder(Archiver& coder) const {
  GroupObject::encodeWithCoder(coder);
  coder.encodeObject(transform_);
}

bool TransformObject::initWithCoder(Unarchiver& coder) {
  if (!GroupObject::initWithCoder(coder)) return false;
  std::shared_ptr<HVAffineTransform> transform = coder.decodeObject<HVAffineTransform>();
  // Tested before transform_ is touched, so a failed read leaves the current transform as it was.
  if (!transform || coder.failed()) return false;
  transform_->setTransform(*transform);  // our own, even when the archive shares one
  return true;
}

OV_REGISTER_ARCHIVABLE(TransformObject, 0, GroupObject)
