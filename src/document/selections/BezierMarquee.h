#pragma once
// The path selection drawn point by point with the Bezier tool, and the
// class of the rectangle, rounded rectangle, ellipse and star shapes, which
// are Bezier paths built in local coordinates (the square -1 .. 1, the unit
// circle) and placed by the transform. Editing any point makes a free path.
#include "document/selections/PathMarquee.h"

class BezierMarquee : public PathMarquee {
 public:
  static constexpr int kFree = 0;
  static constexpr int kEllipse = 1;
  static constexpr int kRectangle = 2;
  static constexpr int kRoundRectangle = 3;
  static constexpr int kStar = 4;

  explicit BezierMarquee(QPointF anchor = QPointF(0, 0));  // "Bezier path", no points
  static std::shared_ptr<BezierMarquee> initEllipticMarqueeWithAnchor(QPointF anchor);
  static std::shared_ptr<BezierMarquee> initRectangularMarqueeWithAnchor(QPointF anchor);
  static std::shared_ptr<BezierMarquee> initRectangularMarqueeWithAnchor(QPointF anchor, double radius);
  static std::shared_ptr<BezierMarquee> initStarMarqueeWithAnchor(QPointF anchor, double innerRadius, int points);
  ~BezierMarquee() override;
  std::shared_ptr<GroupObject> copy() const override;

  // Shapes (categories EllipticMarquee, RectangularMarquee, StarMarquee).
  void buildEllipticPath();
  void buildRectangularPath();
  void buildRoundRectangularPathWithRadius(double r);  // corner size 2r, clamped to 0 .. 1
  void buildStarPathWithInnerRadius(double innerRadius, int vertices);  // outer and inner together
  int bezierType() const { return bezierType_; }
  double roundRadius() const;
  double innerRadius() const;
  int pointCount() const;  // the star's vertices; 0 for other shapes

  // Editing with the Bezier tool; points in document points.
  int selectedKnob() const { return selectedKnob_; }
  int knobAtPoint(QPointF point, double zoom);
  int addKnobAtPoint(QPointF point);
  void moveKnob(int index, QPointF point);

  void drawMarqueeWithZoom(QPainter& painter, double zoom, double phase) const override;
  void drawKnobsWithZoom(QPainter& painter, double zoom) const override;
  QRectF redrawFrame() const override;

  // The path-selection values, then the type; reading selects no knob.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  BezierMarquee(const BezierMarquee& other);

 private:
  // The handles of the selected knob: false when none is selected.
  bool knobHandles(QPointF& h1, QPointF& p, QPointF& h2) const;
  std::vector<int> shownKnobs() const;

  int bezierType_ = kFree;
  int selectedKnob_ = -1;
};
