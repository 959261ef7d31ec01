#pragma once
// The lasso selection: the lasso tool's mouse positions, traced into Bezier
// curves in local coordinates (the anchor is the origin), with the sum of
// the turning angles telling which way round the lasso was drawn.
#include <memory>

#include "document/selections/BezierMarquee.h"

class Tracer;

class FreehandMarquee : public BezierMarquee {
 public:
  explicit FreehandMarquee(QPointF anchor = QPointF(0, 0));
  ~FreehandMarquee() override;
  std::shared_ptr<GroupObject> copy() const override;  // shares the tracer

  // A lasso position in document points.
  void addPoint(QPointF point);
  void addOrientationPoint(QPointF localPoint);
  // Mouse-up: the path as traced, centred on the local origin, the anchor
  // moved so that the shape stays in place. Later points are ignored.
  void endTrace();

  bool positiveOrientation() const override { return orientation_ >= 0; }
  double orientation() const { return orientation_; }
  const Tracer* tracer() const { return tracer_.get(); }

  // The Bezier values, then the orientation; a read lasso is finished.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  FreehandMarquee(const FreehandMarquee& other);

 private:
  std::shared_ptr<Tracer> tracer_;  // null once finished or read
  QPointF q1_, q2_;
  double orientation_ = 0;
};
