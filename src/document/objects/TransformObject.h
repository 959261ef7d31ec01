#pragma once
// A leaf of the object trees with a place, a size and an orientation:
// layers and selections are its kinds. Each has an untransformed box in its
// own local coordinates (the unit square here; a layer's bitmap, a path's
// frame in the kinds) and one affine transform from local coordinates to
// document points. Everything about its geometry (anchor, lower-left and
// centre points, angle, size, handles, hit tests) is computed from, and
// written into, that transform.
#include <memory>

#include "document/objects/GroupObject.h"
#include "raster/HVAffineTransform.h"

class TransformObject : public GroupObject {
 public:
  TransformObject();  // the identity transform
  ~TransformObject() override;

  std::shared_ptr<GroupObject> copy() const override;  // with a copy of the transform
  int memorySize() const override;

  // The object's own transform; it stays the same object for the object's
  // whole life, setTransform copies a matrix into it.
  const HVAffineTransform& transform() const { return *transform_; }
  void setTransform(const HVAffineTransform& transform);

  // In local coordinates: the unit square; the kinds answer their own box.
  virtual QRectF untransformedBoundingBox() const;
  // The axis-aligned box of the transformed corners, in document points.
  QRectF boundingBox() const override;

  // Points in document points. Each setter moves the object (prepends a
  // translation) so that the point lands where asked.
  QPointF anchor() const override;  // the image of the local origin
  void setAnchor(QPointF anchor) override;
  QPointF lowerLeftPoint() const;  // the image of the box's lower-left corner
  void setLowerLeftPoint(QPointF point);
  QPointF centerPoint() const;  // the image of the box's centre
  void setCenterPoint(QPointF point);

  // Degrees, from the image of the local x axis; 0 for a degenerate one.
  double angle() const;
  // Turns the object about its centre, keeping both axis scales.
  void setAngle(double degrees);
  // The box's size times the axis scales.
  QSizeF size() const;
  // Scales about the centre, or about the lower-left corner of the box; a
  // factor that would flatten the object is taken as 1.
  void setSize(QSizeF size, bool centered);

  // Handles and hit tests (category TransformObjectKnob), in local
  // coordinates, handles numbered as for every node.
  int boundsKnobAtPoint(QPointF point, double zoom) const override;  // 4 screen points of reach
  // Turns the object about its centre so that the handle points at the point.
  void rotateBoundsKnob(int handle, QPointF point);
  // Rescales the object so that the handle follows the point, the opposite
  // handle (or the centre) staying fixed; crossing the fixed point mirrors.
  void scaleBoundsKnob(int handle, QPointF point, bool centered, bool proportional);
  bool isPointInObject(QPointF point, double zoom) const override;  // edges included
  // Inside and within 2 / zoom local units of an edge.
  bool isPointOnObject(QPointF point, double zoom) const override;

  // The node's values, then the transform.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  TransformObject(const TransformObject& other);

 private:
  void rotateAboutCenter(double radians);
  void prependTranslation(QPointF from, QPointF to);

  std::shared_ptr<HVAffineTransform> transform_;  // never null
};
