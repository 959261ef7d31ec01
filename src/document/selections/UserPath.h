#pragma once
// A path outline as the drawing system takes it in one call: operator bytes
// (moveto 1, lineto 3, curveto 5, closepath 10) and, for every point they
// take, two floats. Keeps the frame of all points (control points too),
// computes the tight box under a transform, and edits single points.
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Archiver.h"

class Graphics;
class HVAffineTransform;

class UserPath : public Archivable {
 public:
  static constexpr uint8_t kMoveTo = 1;
  static constexpr uint8_t kLineTo = 3;
  static constexpr uint8_t kCurveTo = 5;
  static constexpr uint8_t kClosePath = 10;
  // More coordinates than this go out in several pieces, split before a moveto.
  static constexpr int kPieceCoordinates = 8000;

  UserPath();
  std::shared_ptr<UserPath> copy() const { return std::make_shared<UserPath>(*this); }

  void clear();
  void addPoint(QPointF p);
  void addOp(int op);
  void moveTo(QPointF p);
  void lineTo(QPointF p);
  void curveTo(QPointF c1, QPointF c2, QPointF end);
  void closePath();

  int pointCount() const { return cCnt_ / 2; }
  int operatorCount() const { return oCnt_; }
  QPointF pointAtIndex(int i) const;  // (0, 0) outside the path
  bool isAnchorPoint(int i) const;    // the last point of its operator
  // Moving an anchor drags the control points on both sides of it along.
  void setPoint(QPointF p, int i);
  void translatePath(double dx, double dy);
  const std::vector<float>& coordinates() const { return cData_; }
  const std::vector<uint8_t>& operators() const { return oData_; }

  void recalculateFrame();
  QRectF frame() const;  // the zero rectangle when empty
  QPointF center() const;
  // The exact box of the path drawn through the transform (curve extremes,
  // not control points); zero size at the last current point when nothing widens it.
  QRectF boundingBoxForTransform(const HVAffineTransform& m) const;
  int memorySize() const { return 4 * cCnt_ + oCnt_ + 32; }

  // Drawing, in the caller's graphics state.
  void uappend(Graphics& g) const;
  void stroke(Graphics& g) const;
  void fill(Graphics& g) const;
  bool instroke(Graphics& g, QPointF p) const;
  bool infill(Graphics& g, QPointF p) const;
  // The pieces uappend sends: [first operator, operator count, first
  // coordinate, coordinate count] each.
  struct Piece {
    int op, opCount, coord, coordCount;
  };
  std::vector<Piece> pieces() const;

  // Operator and coordinate counts, the operators, the coordinates.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  void widen(QPointF p);
  // The operator holding point i and the index of its first point.
  bool findOperator(int i, int& op, int& first) const;

  std::vector<float> cData_;
  std::vector<uint8_t> oData_;
  int cCnt_ = 0;
  int oCnt_ = 0;
  // Walk cursor: operator index and its first point; only a shortcut.
  mutable int cIndex_ = 0;
  mutable int oIndex_ = 0;
  double minX_, maxX_, minY_, maxY_;
};
