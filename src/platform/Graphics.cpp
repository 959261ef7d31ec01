/*
 * Implements PostScript-style drawing on a QPainter. Path calls map user coordinates through the
 * current matrix at once and store them in base space, so later matrix changes do not move points
 * already placed. Painting converts the stored path to a QPainterPath, maps it to device pixels
 * through base_, and fills or strokes it; hit tests use the same paths without painting. The
 * matrix, path, pen, colour and font live in state_, while the clip lives in the painter, so
 * gsave() and grestore() must act on both.
 */
#include "platform/Graphics.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace {

// Largest distance, in target pixels, between a curve and the segments that
// replace it. Fine enough that antialiased coverage follows the exact curve.
constexpr double kFlatness = 0.02;
// Bounds the work for huge curves; beyond this the tolerance is no longer kept.
constexpr int kMaxCurveSegments = 4096;

// Appends points along the curve without p0, which the caller already has. At least one point is
// added and the last is exactly p3.
void flattenCurve(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double tolerance,
                  std::vector<QPointF>& out) {
  // The chord error of n uniform steps is at most 3/4 · d / n², d being the
  // larger second difference of the control polygon.
  const QPointF d1 = p0 - 2 * p1 + p2;
  const QPointF d2 = p1 - 2 * p2 + p3;
  const double d = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
  // For control points (0,0), (0,100), (100,100), (100,0), d is about 141.4, and a tolerance of
  // 0.02 gives 73 steps. Evenly spaced points on a line give 0, raised to 1 below.
  int n = int(std::ceil(std::sqrt(0.75 * d / tolerance)));
  n = std::clamp(n, 1, kMaxCurveSegments);
  for (int i = 1; i <= n; ++i) {
    const double t = double(i) / n, u = 1 - t;
    out.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
  }
}

// Qt's dash patterns count in pen widths and need an even number of entries.
QVector<qreal> qtDashes(const std::vector<double>& pattern, double width) {
  QVector<qreal> out;
  if (pattern.empty() || width <= 0) return out;
  // An odd pattern is written twice, so dashes and gaps swap roles on the second pass: {4, 2, 1}
  // at width 2 becomes {2, 1, 0.5, 2, 1, 0.5}.
  const int reps = pattern.size() % 2 ? 2 : 1;
  for (int r = 0; r < reps; ++r)
    for (double v : pattern) out.push_back(std::max(v, 0.0) / width);
  return out;
}

// True for an empty pattern as well; setDash() stores both cases as empty, so the stroking code
// need only test for that.
bool isSolid(const std::vector<double>& pattern) {
  return std::all_of(pattern.begin(), pattern.end(), [](double v) { return v <= 0; });
}

// The square root of the area factor, a mean scale when the axes differ: scaling by 2 and 8 gives
// 4. The absolute value allows for flipped axes.
double scaleOf(const QTransform& t) { return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21())); }

}  // namespace

// Counts coordinate pairs, not floats. An operator that takes none, such as dps_closepath, gives
// 0.
int Graphics::pointsOfOperator(uint8_t op) {
  switch (op) {
    case dps_setbbox:
      return 2;
    case dps_moveto:
    case dps_lineto:
      return 1;
    case dps_curveto:
      return 3;
    default:
      return 0;
  }
}

Graphics::Graphics() = default;

Graphics::Graphics(QImage& image) : ownPainter_(std::make_unique<QPainter>(&image)) {
  painter_ = ownPainter_.get();
  painter_->setRenderHint(QPainter::Antialiasing, true);
  // Puts the origin at the lower left with y upwards: in an image 100 pixels high, y = 10 maps to
  // row 90.
  base_ = QTransform(1, 0, 0, -1, 0, image.height());
}

// The painter is borrowed and must outlive this object. Its transform is read once, here, so later
// changes made to it by others are not followed.
Graphics::Graphics(QPainter& painter) : painter_(&painter), base_(painter.worldTransform()) {}

Graphics::~Graphics() {
  if (ownPainter_) ownPainter_->end();
}

QTransform Graphics::deviceTransform() const { return base_; }

// State

void Graphics::gsave() {
  stack_.push_back(state_);
  // The clip is held by the painter and not by state_, so it has to be saved alongside.
  if (painter_) painter_->save();
}

void Graphics::grestore() {
  // An unmatched call is ignored, which also keeps the painter's saves and restores paired.
  if (stack_.empty()) return;
  state_ = std::move(stack_.back());
  stack_.pop_back();
  if (painter_) painter_->restore();
}

// Qt applies the left factor first, so the new matrix acts on points before the existing one.
// After translate(10, 0) and scale(2, 2), the point (1, 1) maps to (12, 2).
void Graphics::concat(const QTransform& m) { state_.ctm = m * state_.ctm; }

void Graphics::concat(float a, float b, float c, float d, float tx, float ty) { concat(QTransform(a, b, c, d, tx, ty)); }

void Graphics::translate(double tx, double ty) { concat(QTransform::fromTranslate(tx, ty)); }

void Graphics::scale(double sx, double sy) { concat(QTransform::fromScale(sx, sy)); }

// Zero selects the thinnest line, and negative widths are treated the same way.
void Graphics::setLineWidth(double width) { state_.lineWidth = std::max(width, 0.0); }

void Graphics::setLineJoin(int join) {
  state_.join = join == 1 ? Qt::RoundJoin : join == 2 ? Qt::BevelJoin : Qt::MiterJoin;
}

void Graphics::setLineCap(int cap) {
  state_.cap = cap == 1 ? Qt::RoundCap : cap == 2 ? Qt::SquareCap : Qt::FlatCap;
}

void Graphics::setDash(const std::vector<double>& pattern, double offset) {
  state_.dash = isSolid(pattern) ? std::vector<double>() : pattern;
  state_.dashOffset = offset;
}

void Graphics::setGray(double gray) {
  // Alpha is kept apart from the colour here and in setRGBColor(); setColor() replaces both.
  const double a = state_.color.alphaF();
  state_.color = QColor::fromRgbF(gray, gray, gray, a);
}

void Graphics::setAlpha(double alpha) { state_.color.setAlphaF(std::clamp(alpha, 0.0, 1.0)); }

void Graphics::setRGBColor(double r, double g, double b) {
  const double a = state_.color.alphaF();
  state_.color = QColor::fromRgbF(r, g, b, a);
}

void Graphics::setColor(const QColor& color) { state_.color = color; }

// Path construction

void Graphics::newPath() { state_.path = Path(); }

void Graphics::moveTo(double x, double y) {
  Path& p = state_.path;
  const QPointF b = state_.ctm.map(QPointF(x, y));
  p.elements.push_back({QPainterPath::MoveToElement, b});
  // The start is remembered for closePath(), which returns the current point to it.
  p.current = p.start = b;
  p.hasCurrent = true;
}

void Graphics::rmoveTo(double dx, double dy) {
  if (!state_.path.hasCurrent) return;
  // The current point is taken back to user space so the offset is measured under the matrix now
  // in force, even if it changed since the last point.
  const QPointF c = currentPoint();
  moveTo(c.x() + dx, c.y() + dy);
}

void Graphics::lineTo(double x, double y) {
  Path& p = state_.path;
  if (!p.hasCurrent) return moveTo(x, y);
  const QPointF b = state_.ctm.map(QPointF(x, y));
  p.elements.push_back({QPainterPath::LineToElement, b});
  p.current = b;
}

void Graphics::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Path& p = state_.path;
  // Without a current point the curve starts at its first control point.
  if (!p.hasCurrent) moveTo(x1, y1);
  const QTransform& m = state_.ctm;
  // A curve is three consecutive elements, the layout QPainterPath uses; readers of the path rely
  // on it and step over the two data elements.
  p.elements.push_back({QPainterPath::CurveToElement, m.map(QPointF(x1, y1))});
  p.elements.push_back({QPainterPath::CurveToDataElement, m.map(QPointF(x2, y2))});
  const QPointF end = m.map(QPointF(x3, y3));
  p.elements.push_back({QPainterPath::CurveToDataElement, end});
  p.current = end;
}

void Graphics::closePath() {
  Path& p = state_.path;
  if (!p.hasCurrent || p.elements.empty()) return;
  // The flag tells toQt() to close the subpath, so that a stroke gets a join there instead of two
  // caps. The point itself still counts for readers that look only at coordinates.
  p.elements.push_back({QPainterPath::LineToElement, p.start, true});
  p.current = p.start;
}

QPointF Graphics::currentPoint() const {
  // This also looks like a real origin, so callers that need to tell the difference test
  // hasCurrent.
  if (!state_.path.hasCurrent) return QPointF(0, 0);
  return state_.ctm.inverted().map(state_.path.current);
}

void Graphics::flattenPath() {
  Path& p = state_.path;
  std::vector<Element> flat;
  flat.reserve(p.elements.size());
  std::vector<QPointF> pts;
  // Curve elements do not hold their own starting point, so the end of the previous element is
  // carried along.
  QPointF last;
  for (size_t i = 0; i < p.elements.size(); ++i) {
    const Element& e = p.elements[i];
    if (e.type == QPainterPath::CurveToElement && i + 2 < p.elements.size()) {
      pts.clear();
      flattenCurve(last, e.p, p.elements[i + 1].p, p.elements[i + 2].p, kFlatness, pts);
      for (const QPointF& q : pts) flat.push_back({QPainterPath::LineToElement, q});
      last = p.elements[i + 2].p;
      i += 2;
      continue;
    }
    // Copied whole, so a closing segment keeps its flag.
    flat.push_back(e);
    last = e.p;
  }
  p.elements = std::move(flat);
}

bool Graphics::pathBBox(QRectF& box) const {
  const Path& p = state_.path;
  // No box can be formed from an empty path, and the caller's box is cleared.
  if (p.elements.empty()) {
    box = QRectF();
    return false;
  }
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  // Control points of curves count as well, so the box can be larger than the visible curve.
  for (const Element& e : p.elements) {
    x0 = std::min(x0, e.p.x());
    y0 = std::min(y0, e.p.y());
    x1 = std::max(x1, e.p.x());
    y1 = std::max(y1, e.p.y());
  }
  // Like PostScript: the base box's corners mapped back to user space.
  box = state_.ctm.inverted().mapRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
  return true;
}

QPainterPath Graphics::toQt(const Path& path, Qt::FillRule rule) {
  QPainterPath out;
  out.setFillRule(rule);
  const auto& el = path.elements;
  for (size_t i = 0; i < el.size(); ++i) {
    const Element& e = el[i];
    switch (e.type) {
      case QPainterPath::MoveToElement:
        out.moveTo(e.p);
        break;
      case QPainterPath::LineToElement:
        if (e.closes)
          out.closeSubpath();
        else
          out.lineTo(e.p);
        break;
      case QPainterPath::CurveToElement:
        // Steps over the data elements after use; a curve without both of them is left out.
        if (i + 2 < el.size()) {
          out.cubicTo(e.p, el[i + 1].p, el[i + 2].p);
          i += 2;
        }
        break;
      default:
        break;
    }
  }
  return out;
}

QPainterPath Graphics::basePath() const { return toQt(state_.path, Qt::WindingFill); }

// User paths

void Graphics::appendUserPath(Path& path, const float* coords, int coordCount, const uint8_t* ops,
                              int opCount) const {
  // With no coordinates, only operators that take no points can still run.
  if (!coords) coordCount = 0;
  if (!ops) return;
  const QTransform& m = state_.ctm;
  // An odd last coordinate is dropped: 5 floats make 2 points.
  const int points = coordCount / 2;
  int k = 0;
  auto pt = [&](int i) { return m.map(QPointF(coords[2 * i], coords[2 * i + 1])); };
  for (int i = 0; i < opCount; ++i) {
    const uint8_t op = ops[i];
    const int n = pointsOfOperator(op);
    // Stops at the first operator that lacks points and keeps what came before. With 3 points, a
    // dps_moveto followed by a dps_curveto leaves k at 1, and 1 + 3 exceeds 3, so the curve is not
    // added.
    if (k + n > points) break;
    switch (op) {
      case dps_moveto: {
        const QPointF b = pt(k);
        path.elements.push_back({QPainterPath::MoveToElement, b});
        path.current = path.start = b;
        path.hasCurrent = true;
        break;
      }
      case dps_lineto: {
        const QPointF b = pt(k);
        // The same rule as in lineTo(): without a current point, the line only sets the start.
        if (!path.hasCurrent) {
          path.elements.push_back({QPainterPath::MoveToElement, b});
          path.start = b;
          path.hasCurrent = true;
        } else {
          path.elements.push_back({QPainterPath::LineToElement, b});
        }
        path.current = b;
        break;
      }
      case dps_curveto: {
        if (!path.hasCurrent) {
          path.elements.push_back({QPainterPath::MoveToElement, pt(k)});
          path.start = pt(k);
          path.hasCurrent = true;
        }
        path.elements.push_back({QPainterPath::CurveToElement, pt(k)});
        path.elements.push_back({QPainterPath::CurveToDataElement, pt(k + 1)});
        path.current = pt(k + 2);
        path.elements.push_back({QPainterPath::CurveToDataElement, path.current});
        break;
      }
      case dps_closepath:
        if (path.hasCurrent && !path.elements.empty()) {
          path.elements.push_back({QPainterPath::LineToElement, path.start, true});
          path.current = path.start;
        }
        break;
      default:
        break;
    }
    // Points are consumed even by operators that draw nothing, such as dps_setbbox, which keeps
    // the following ones aligned.
    k += n;
  }
}

void Graphics::uappend(const float* coords, int coordCount, const uint8_t* ops, int opCount) {
  appendUserPath(state_.path, coords, coordCount, ops, opCount);
}

void Graphics::ufill(const float* coords, int coordCount, const uint8_t* ops, int opCount) {
  // The current path is set aside because fill() empties it; a user path must leave it as it was.
  Path saved = std::move(state_.path);
  state_.path = Path();
  uappend(coords, coordCount, ops, opCount);
  fill();
  state_.path = std::move(saved);
}

void Graphics::ustroke(const float* coords, int coordCount, const uint8_t* ops, int opCount) {
  // Set aside as in ufill(), since stroke() also ends with an empty path.
  Path saved = std::move(state_.path);
  state_.path = Path();
  uappend(coords, coordCount, ops, opCount);
  stroke();
  state_.path = std::move(saved);
}

bool Graphics::inufill(QPointF p, const float* coords, int coordCount, const uint8_t* ops, int opCount) const {
  // A local path keeps the test from touching the current one. The point is mapped by the same
  // matrix, so both are compared in base space.
  Path path;
  appendUserPath(path, coords, coordCount, ops, opCount);
  return toQt(path, Qt::WindingFill).contains(state_.ctm.map(p));
}

bool Graphics::inustroke(QPointF p, const float* coords, int coordCount, const uint8_t* ops, int opCount) const {
  Path path;
  appendUserPath(path, coords, coordCount, ops, opCount);
  return strokeOutline(path).contains(state_.ctm.map(p));
}

// Painting

void Graphics::fillBase(const QPainterPath& path) {
  // Without a painter nothing is drawn, while path building and hit testing still work.
  if (!painter_ || path.isEmpty()) return;
  // Flattened finely in the target's pixels, so that coverage follows the
  // exact outline rather than Qt's coarser curve flattening.
  const QTransform dev = deviceTransform();
  QPainterPath device;
  device.setFillRule(path.fillRule());
  std::vector<QPointF> pts;
  QPointF last;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    const QPointF q = dev.map(QPointF(e.x, e.y));
    if (e.type == QPainterPath::MoveToElement) {
      device.moveTo(q);
    } else if (e.type == QPainterPath::LineToElement) {
      device.lineTo(q);
    } else if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
      const QPainterPath::Element e2 = path.elementAt(i + 1), e3 = path.elementAt(i + 2);
      pts.clear();
      flattenCurve(last, q, dev.map(QPointF(e2.x, e2.y)), dev.map(QPointF(e3.x, e3.y)), kFlatness, pts);
      for (const QPointF& r : pts) device.lineTo(r);
      i += 2;
      // flattenCurve() gives at least one point, so back() is valid; it is the start of a
      // following curve.
      last = pts.back();
      continue;
    }
    last = q;
  }
  painter_->save();
  // The points are already device pixels, so the painter must not transform them again. The save
  // and restore around this keep its own transform and hints.
  painter_->setWorldTransform(QTransform());
  painter_->setRenderHint(QPainter::Antialiasing, true);
  painter_->fillPath(device, QBrush(state_.color));
  painter_->restore();
}

void Graphics::fill() {
  fillBase(toQt(state_.path, Qt::WindingFill));
  // Painting uses up the path, even when there was no painter to draw with.
  newPath();
}

void Graphics::eofill() {
  fillBase(toQt(state_.path, Qt::OddEvenFill));
  newPath();
}

QPainterPath Graphics::strokeOutline(const Path& path) const {
  // Stroked in user space, where width and dashes are measured, then placed.
  const QTransform& m = state_.ctm;
  bool invertible = false;
  const QTransform inv = m.inverted(&invertible);
  // A matrix that flattens the plane cannot be undone, so there is no outline and hit tests fail.
  if (!invertible) return QPainterPath();
  // Going back to user space lets an uneven scale shape the line: with width 2 under scale(3, 1),
  // vertical lines are 6 wide and horizontal ones 2.
  const QPainterPath user = inv.map(toQt(path, Qt::WindingFill));
  double width = state_.lineWidth;
  if (width <= 0) {
    // The thinnest line: one pixel of the target.
    const double s = scaleOf(m * deviceTransform());
    // At a scale of 2 the width is 0.5 user units. stroke() draws zero-width lines by another
    // route, so this serves the hit tests.
    width = s > 0 ? 1.0 / s : 1.0;
  }
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setJoinStyle(state_.join);
  stroker.setCapStyle(state_.cap);
  stroker.setMiterLimit(10);
  if (!state_.dash.empty()) {
    // Pattern and offset are both divided by the width: {6, 3} at width 2 becomes {3, 1.5}.
    stroker.setDashPattern(qtDashes(state_.dash, width));
    stroker.setDashOffset(state_.dashOffset / width);
  }
  QPainterPath outline = m.map(stroker.createStroke(user));
  // Parts of a stroke may overlap, and the winding rule keeps those areas filled where odd-even
  // could leave holes.
  outline.setFillRule(Qt::WindingFill);
  return outline;
}

void Graphics::stroke() {
  if (painter_ && !state_.path.elements.empty()) {
    if (state_.lineWidth > 0) {
      fillBase(strokeOutline(state_.path));
    } else {
      // A hairline: a cosmetic pen of one device pixel, dashes converted from
      // user space to device pixels.
      const QTransform full = state_.ctm * deviceTransform();
      const double s = scaleOf(full);
      QPen pen(state_.color, 0);
      pen.setCosmetic(true);
      pen.setJoinStyle(state_.join);
      pen.setCapStyle(state_.cap);
      if (!state_.dash.empty() && s > 0) {
        // Passing 1/s as the width multiplies by s: a dash of 4 units at scale 2 becomes 8,
        // counted in pen widths of one pixel.
        pen.setDashPattern(qtDashes(state_.dash, 1.0 / s));
        pen.setDashOffset(state_.dashOffset * s);
      }
      painter_->save();
      // The path is in base space, so only the base transform is needed, not the current matrix.
      painter_->setWorldTransform(deviceTransform());
      painter_->setRenderHint(QPainter::Antialiasing, true);
      painter_->strokePath(basePath(), pen);
      painter_->restore();
    }
  }
  newPath();
}

void Graphics::clip() {
  if (!painter_) return;
  painter_->setWorldTransform(deviceTransform());
  // Clips can only shrink; a larger one comes back through grestore(). Unlike fill() and stroke(),
  // this leaves the current path in place.
  painter_->setClipPath(basePath(), Qt::IntersectClip);
  painter_->setWorldTransform(base_);
}

void Graphics::rectFill(const QRectF& rect) {
  Path path;
  const QTransform& m = state_.ctm;
  // The corners are mapped one by one, so a rotated matrix gives a rotated rectangle. The path is
  // local, and the current path is neither used nor emptied.
  path.elements.push_back({QPainterPath::MoveToElement, m.map(rect.topLeft())});
  path.elements.push_back({QPainterPath::LineToElement, m.map(rect.topRight())});
  path.elements.push_back({QPainterPath::LineToElement, m.map(rect.bottomRight())});
  path.elements.push_back({QPainterPath::LineToElement, m.map(rect.bottomLeft())});
  path.elements.push_back({QPainterPath::LineToElement, m.map(rect.topLeft())});
  fillBase(toQt(path, Qt::WindingFill));
}

bool Graphics::inFill(QPointF p) const { return toQt(state_.path, Qt::WindingFill).contains(state_.ctm.map(p)); }

bool Graphics::inEoFill(QPointF p) const { return toQt(state_.path, Qt::OddEvenFill).contains(state_.ctm.map(p)); }

// Tests the outline the pen would leave, so width, caps, joins and dashes all count, and a point
// in a dash gap is outside.
bool Graphics::inStroke(QPointF p) const { return strokeOutline(state_.path).contains(state_.ctm.map(p)); }
