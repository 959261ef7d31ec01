/*
 * Keeps an outline as two flat arrays, one byte per operator and two floats per point, and answers
 * questions by walking them in step, each operator telling how many points to consume. The
 * building calls append the points first and then their operator, widening a cached frame as they
 * go. Edits of existing points rebuild that frame, because widening alone can never shrink it. The
 * same arrays feed drawing, hit tests and the archiver.
 */
#include "document/selections/UserPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Graphics.h"
#include "raster/HVAffineTransform.h"

namespace {

// An inverted box, minimum above maximum, stands for "no points": the first ordinary point
// replaces all four sides, and frame() recognises the empty state by the inversion.
constexpr double kEmptyMin = double(1 << 30);
constexpr double kEmptyMax = -double(1 << 30);

// Closepath and unknown bytes take no points, so a walk passes them without advancing in the
// coordinates.
int pointsOf(uint8_t op) { return op == UserPath::kCurveTo ? 3 : (op == UserPath::kMoveTo || op == UserPath::kLineTo) ? 1 : 0; }

// Extremes of one coordinate of the cubic p0 .. p3 over 0 <= t <= 1: the end
// values and the values at the roots of the derivative inside (0, 1).
void cubicExtremes(double p0, double p1, double p2, double p3, float& lo, float& hi) {
  auto widen = [&](double v) {
    lo = std::min(lo, float(v));
    hi = std::max(hi, float(v));
  };
  auto at = [&](double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
  };
  widen(p0);
  widen(p3);
  // B'(t) / 3 = a t² + b t + c.
  const double a = p3 - 3 * p2 + 3 * p1 - p0;
  const double b = 2 * (p2 - 2 * p1 + p0);
  const double c = p1 - p0;
  auto root = [&](double t) {
    if (t > 0 && t < 1) widen(at(t));
  };
  const double scale = std::max({std::abs(a), std::abs(b), std::abs(c)});
  // All coefficients are zero: the coordinate is constant, and the end values already cover it.
  if (scale == 0) return;
  // The test is relative to the largest coefficient, since dividing by a nearly zero a would blow
  // up the roots. For 0, 3, 3, 0 the values are a = 0, b = -6, c = 3, so t = 0.5 and the extreme
  // is 2.25, well inside the control value 3.
  if (std::abs(a) <= 1e-12 * scale) {
    // The derivative is linear: one stationary point at most.
    if (b != 0) root(-c / b);
    return;
  }
  const double disc = b * b - 4 * a * c;
  // No real root: the coordinate runs one way from p0 to p3, so the ends are its extremes.
  if (disc < 0) return;
  const double s = std::sqrt(disc);
  root((-b + s) / (2 * a));
  root((-b - s) / (2 * a));
}

}  // namespace

UserPath::UserPath() { clear(); }

void UserPath::clear() {
  cData_.clear();
  oData_.clear();
  cCnt_ = oCnt_ = 0;
  cIndex_ = oIndex_ = 0;
  minX_ = minY_ = kEmptyMin;
  maxX_ = maxY_ = kEmptyMax;
}

void UserPath::widen(QPointF p) {
  minX_ = std::min(minX_, p.x());
  maxX_ = std::max(maxX_, p.x());
  minY_ = std::min(minY_, p.y());
  maxY_ = std::max(maxY_, p.y());
}

void UserPath::addPoint(QPointF p) {
  const float x = float(p.x()), y = float(p.y());
  cData_.push_back(x);
  cData_.push_back(y);
  // The rounded floats are used, not p itself, so the frame equals what recalculateFrame() would
  // derive from the stored data.
  widen(QPointF(x, y));
  cIndex_ = oIndex_ = 0;
  cCnt_ += 2;
}

void UserPath::addOp(int op) {
  oData_.push_back(uint8_t(op));
  cIndex_ = oIndex_ = 0;
  oCnt_ += 1;
}

void UserPath::moveTo(QPointF p) {
  addPoint(p);
  addOp(kMoveTo);
}

void UserPath::lineTo(QPointF p) {
  addPoint(p);
  addOp(kLineTo);
}

void UserPath::curveTo(QPointF c1, QPointF c2, QPointF end) {
  addPoint(c1);
  addPoint(c2);
  addPoint(end);
  addOp(kCurveTo);
}

void UserPath::closePath() { addOp(kClosePath); }

QPointF UserPath::pointAtIndex(int i) const {
  if (i < 0 || i >= pointCount()) return QPointF(0, 0);
  return QPointF(cData_[2 * i], cData_[2 * i + 1]);
}

// Resumes at the cursor when i does not lie before it and restarts from the beginning otherwise,
// which makes ascending queries cheap. For moveto, curveto, lineto, point 2 gives op = 1 and first
// = 1. The outputs are written only on success.
bool UserPath::findOperator(int i, int& op, int& first) const {
  if (i < 0 || i >= pointCount()) return false;
  if (i < cIndex_) cIndex_ = oIndex_ = 0;
  int o = oIndex_, c = cIndex_;
  for (; o < oCnt_; ++o) {
    const int n = pointsOf(oData_[o]);
    if (i < c + n) {
      oIndex_ = o;
      cIndex_ = c;
      op = o;
      first = c;
      return true;
    }
    c += n;
  }
  return false;  // points that no operator takes
}

bool UserPath::isAnchorPoint(int i) const {
  int op, first;
  if (!findOperator(i, op, first)) return false;
  // In moveto, curveto, points 1 and 2 are control points and 3 is an anchor.
  return i == first + pointsOf(oData_[op]) - 1;
}

void UserPath::setPoint(QPointF p, int i) {
  if (i < 0 || i >= pointCount()) return;
  int op, first;
  // Only an anchor drags its neighbours; a control point moves alone. Both neighbours get the
  // anchor's own offset, so an anchor going from (10, 10) to (12, 10) shifts each by (2, 0) and
  // the handles keep their direction and length.
  if (findOperator(i, op, first) && i == first + pointsOf(oData_[op]) - 1) {
    const QPointF old = pointAtIndex(i);
    const float dx = float(p.x() - old.x()), dy = float(p.y() - old.y());
    auto shift = [&](int k) {
      cData_[2 * k] += dx;
      cData_[2 * k + 1] += dy;
    };
    // The second control point of the curve that ends here, then the first one of a curve that
    // starts here.
    if (oData_[op] == kCurveTo) shift(i - 1);
    if (op + 1 < oCnt_ && oData_[op + 1] == kCurveTo && i + 1 < pointCount()) shift(i + 1);
  }
  cData_[2 * i] = float(p.x());
  cData_[2 * i + 1] = float(p.y());
  // The moved points may have held an edge of the frame, so it is rebuilt from all points.
  recalculateFrame();
}

void UserPath::translatePath(double dx, double dy) {
  for (int k = 0; k + 1 < cCnt_; k += 2) {
    cData_[k] = float(cData_[k] + dx);
    cData_[k + 1] = float(cData_[k + 1] + dy);
  }
  recalculateFrame();
}

void UserPath::recalculateFrame() {
  minX_ = minY_ = kEmptyMin;
  maxX_ = maxY_ = kEmptyMax;
  for (int k = 0; k + 1 < cCnt_; k += 2) widen(QPointF(cData_[k], cData_[k + 1]));
}

QRectF UserPath::frame() const {
  if (minX_ > maxX_ || minY_ > maxY_) return QRectF();
  return QRectF(minX_, minY_, maxX_ - minX_, maxY_ - minY_);
}

// For an empty path the inverted limits cancel out and the result is (0, 0).
QPointF UserPath::center() const { return QPointF((minX_ + maxX_) / 2, (minY_ + maxY_) / 2); }

// Transforms the points first and then seeks the extremes: an affine map of a cubic is the cubic
// of its mapped control points, so the box is tight even under rotation.
QRectF UserPath::boundingBoxForTransform(const HVAffineTransform& m) const {
  float minX = 1e10f, minY = 1e10f, maxX = -1e10f, maxY = -1e10f;
  QPointF current(0, 0);
  int c = 0;
  for (int o = 0; o < oCnt_; ++o) {
    const uint8_t op = oData_[o];
    const int n = pointsOf(op);
    // Stops where the operators ask for more points than are stored.
    if (c + n > pointCount()) break;
    if (op == kMoveTo) {
      current = m.transformPoint(pointAtIndex(c));
    } else if (op == kLineTo) {
      const QPointF p = m.transformPoint(pointAtIndex(c));
      // The start is included as well, because a moveto sets the current point without widening
      // the box.
      for (const QPointF& q : {current, p}) {
        minX = std::min(minX, float(q.x()));
        maxX = std::max(maxX, float(q.x()));
        minY = std::min(minY, float(q.y()));
        maxY = std::max(maxY, float(q.y()));
      }
      current = p;
    } else if (op == kCurveTo) {
      const QPointF p1 = m.transformPoint(pointAtIndex(c));
      const QPointF p2 = m.transformPoint(pointAtIndex(c + 1));
      const QPointF p3 = m.transformPoint(pointAtIndex(c + 2));
      cubicExtremes(current.x(), p1.x(), p2.x(), p3.x(), minX, maxX);
      cubicExtremes(current.y(), p1.y(), p2.y(), p3.y(), minY, maxY);
      current = p3;
    }
    c += n;
  }
  if (minX > maxX || minY > maxY) return QRectF(current, QSizeF(0, 0));
  return QRectF(minX, minY, maxX - minX, maxY - minY);
}

// Drawing

std::vector<UserPath::Piece> UserPath::pieces() const {
  // The limit is a threshold for cutting, not a maximum size. With four subpaths of 5000
  // coordinates each, the first cut comes after the second subpath, giving two pieces of 10000.
  std::vector<Piece> out;
  int opStart = 0, coordStart = 0, pending = 0, c = 0;
  for (int o = 0; o < oCnt_; ++o) {
    const int n = 2 * pointsOf(oData_[o]);
    pending += n;
    c += n;
    // A subpath is never split: pieces end before a moveto.
    if (pending > kPieceCoordinates && o + 1 < oCnt_ && oData_[o + 1] == kMoveTo) {
      out.push_back({opStart, o + 1 - opStart, coordStart, pending});
      opStart = o + 1;
      coordStart = c;
      pending = 0;
    }
  }
  // The rest after the last cut; operators that take no points at all yield no piece.
  if (pending > 0 && oCnt_ - opStart > 0) out.push_back({opStart, oCnt_ - opStart, coordStart, pending});
  return out;
}

void UserPath::uappend(Graphics& g) const {
  const int coords = std::min(cCnt_, int(cData_.size()));
  for (const Piece& p : pieces()) {
    const int n = std::min(p.coordCount, coords - p.coord);
    g.uappend(cData_.data() + p.coord, n, oData_.data() + p.op, p.opCount);
  }
}

void UserPath::stroke(Graphics& g) const {
  g.newPath();
  uappend(g);
  g.stroke();
}

void UserPath::fill(Graphics& g) const {
  g.newPath();
  uappend(g);
  g.fill();
}

bool UserPath::instroke(Graphics& g, QPointF p) const {
  // Hit tests pass the complete arrays in one call, not the pieces that drawing uses.
  return g.inustroke(p, cData_.data(), cCnt_, oData_.data(), oCnt_);
}

bool UserPath::infill(Graphics& g, QPointF p) const { return g.inufill(p, cData_.data(), cCnt_, oData_.data(), oCnt_); }

// Archiving

void UserPath::encodeWithCoder(Archiver& coder) const {
  // initWithCoder() reads in exactly this order, so the two must change together.
  coder.encodeInt(oCnt_);
  coder.encodeInt(cCnt_);
  coder.encodeData(oData_.data(), oData_.size());
  // Floats in the machine's order, low-order byte first.
  std::vector<uint8_t> bytes(cData_.size() * 4);
  for (size_t i = 0; i < cData_.size(); ++i) {
    uint32_t v;
    std::memcpy(&v, &cData_[i], 4);
    // For example, 1.0 has the bits 0x3F800000 and is written as 00 00 80 3F.
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = uint8_t(v >> (8 * b));
  }
  coder.encodeData(bytes.data(), bytes.size());
}

bool UserPath::initWithCoder(Unarchiver& coder) {
  const int32_t oCnt = coder.decodeInt();
  const int32_t cCnt = coder.decodeInt();
  std::vector<uint8_t> ops = coder.decodeData();
  std::vector<uint8_t> bytes = coder.decodeData();
  // Everything is decoded into locals and checked before any member changes, so a failed read
  // leaves the path as it was. The counts must match the data: 6 coordinates need 24 bytes, and an
  // odd count would leave half a point.
  if (coder.failed() || oCnt < 0 || cCnt < 0 || cCnt % 2 != 0 || ops.size() != size_t(oCnt) ||
      bytes.size() != size_t(cCnt) * 4) {
    coder.fail();
    return false;
  }
  std::vector<float> coords(static_cast<size_t>(cCnt));
  for (size_t i = 0; i < coords.size(); ++i) {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= uint32_t(bytes[4 * i + b]) << (8 * b);
    std::memcpy(&coords[i], &v, 4);
  }
  oData_ = std::move(ops);
  cData_ = std::move(coords);
  oCnt_ = oCnt;
  cCnt_ = cCnt;
  cIndex_ = oIndex_ = 0;
  // The frame is not archived; it follows from the coordinates.
  recalculateFrame();
  return true;
}

OV_REGISTER_ARCHIVABLE(UserPath, 0)
