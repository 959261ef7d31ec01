#pragma once
// A selection shaped by a vector outline. A kind only appends its outline,
// in local coordinates, to the current path; from that this class makes the
// box under any transform, the mask rendered in a layer's pixel grid (filled
// or stroked, hard, antialiased or soft edge), the ants, the rotated bounds
// handles, the hit tests and the icon.
#include <QColor>

#include "document/selections/Marquee.h"

class Graphics;

class PostScriptMarquee : public Marquee {
 public:
  explicit PostScriptMarquee(QPointF anchor = QPointF(0, 0), const std::string& className = "PostScriptMarquee");
  ~PostScriptMarquee() override;
  std::shared_ptr<GroupObject> copy() const override;

  // The outline contract with the kinds.
  virtual void buildPostScriptPathForStroke(Graphics& g, bool forStroke) const;
  virtual bool positiveOrientation() const { return true; }
  virtual QColor antColor() const { return Qt::white; }

  // The outline through the selection's transform into the caller's user
  // space, then a moveto to the local origin (a current point even for an
  // empty outline).
  void buildTransformedPostScriptPathForStroke(Graphics& g, bool forStroke) const;

  // The box of the flattened outline in the coordinates the transform maps
  // to the document.
  virtual QRectF boundingBoxForTransform(const HVAffineTransform& t) const;
  QRectF boundingBox() const override;

  // Rendered into the layer's pixels, only over the grown box; null when the
  // box is thinner than a pixel or nothing is covered.
  std::shared_ptr<Mask> maskForLayer(const LayerPlacement& layer) const override;
  // The margin, in layer pixels, around the box of the rendering: the half
  // stroke and the soft edge measured in the layer's pixels, plus one.
  int maskMarginForLayer(const LayerPlacement& layer, int smoothPixels) const;

  double minX() const { return untransformedBoundingBox().left(); }
  double maxX() const { return untransformedBoundingBox().right(); }
  double minY() const { return untransformedBoundingBox().top(); }  // the smaller y
  double maxY() const { return untransformedBoundingBox().bottom(); }
  double midX() const { return (minX() + maxX()) / 2; }
  double midY() const { return (minY() + maxY()) / 2; }

  void drawMarqueeWithZoom(QPainter& painter, double zoom, double phase) const override;
  void drawBoundsKnobsWithZoom(QPainter& painter, double zoom) const override;
  // Within 5.5 screen points of the outline.
  bool isPointOnObject(QPointF point, double zoom) const override;
  bool isPointInObject(QPointF point, double zoom) const override;  // non-zero winding

  QImage iconWithSizeForFrame(QSizeF size, const QRectF& frame) const override;
  QImage iconWithSize(QSizeF size) override;

  // The ants: dash length and the phase after the direction corrections.
  double antDashLength(double zoom) const;
  double antPhase(double phase) const;

 protected:
  PostScriptMarquee(const PostScriptMarquee& other);
};
