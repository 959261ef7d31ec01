/*
 * Makes the ready-built shapes, lets points be added, picked and dragged, and draws the path with
 * its handles. The selected anchor is the state they share: picking or adding a point sets it, and
 * it decides which control points can be hit and are drawn. Points arrive in document points and
 * go through the inverse transform before they are stored, so the path stays in local coordinates.
 * Adding or moving a point makes the type free, after which the shape measures read 0.
 */
#include "document/selections/BezierMarquee.h"

#include <QPainter>

#include <cmath>

#include "platform/Graphics.h"

BezierMarquee::BezierMarquee(QPointF anchor) : PathMarquee(anchor, "BezierMarquee") { setName("Bezier path"); }

BezierMarquee::BezierMarquee(const BezierMarquee& other) = default;

BezierMarquee::~BezierMarquee() = default;

std::shared_ptr<GroupObject> BezierMarquee::copy() const {
  // The copy constructor is protected and out of make_shared's reach, hence the plain new.
  return std::shared_ptr<GroupObject>(new BezierMarquee(*this));
}

std::shared_ptr<BezierMarquee> BezierMarquee::initEllipticMarqueeWithAnchor(QPointF anchor) {
  auto m = std::make_shared<BezierMarquee>(anchor);
  m->buildEllipticPath();
  m->setName("Ellipse");
  return m;
}

std::shared_ptr<BezierMarquee> BezierMarquee::initRectangularMarqueeWithAnchor(QPointF anchor) {
  auto m = std::make_shared<BezierMarquee>(anchor);
  m->buildRectangularPath();
  m->setName("Rectangle");
  return m;
}

std::shared_ptr<BezierMarquee> BezierMarquee::initRectangularMarqueeWithAnchor(QPointF anchor, double radius) {
  auto m = std::make_shared<BezierMarquee>(anchor);
  m->buildRoundRectangularPathWithRadius(radius);
  m->setName("Round Rectangle");
  return m;
}

std::shared_ptr<BezierMarquee> BezierMarquee::initStarMarqueeWithAnchor(QPointF anchor, double innerRadius,
                                                                       int points) {
  auto m = std::make_shared<BezierMarquee>(anchor);
  m->buildStarPathWithInnerRadius(innerRadius, points);
  m->setName("Star");
  return m;
}

// Editing

int BezierMarquee::knobAtPoint(QPointF point, double zoom) {
  // Distances are compared in document points, so dividing by zoom keeps the reach the same on
  // screen.
  const double r = 4 / zoom;
  const UserPath& path = userPath();
  auto hit = [&](int i) {
    const QPointF d = transform().transformPoint(path.pointAtIndex(i)) - point;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
  };
  const int n = path.pointCount();
  for (int i = 0; i < n; ++i) {
    // Control points can be hit only beside the selected anchor. Where points coincide, the lowest
    // index wins.
    const bool handle = selectedKnob_ >= 0 && (i == selectedKnob_ - 1 || i == selectedKnob_ + 1);
    if (!path.isAnchorPoint(i) && !handle) continue;
    if (hit(i)) {
      // Hitting a control point leaves its anchor selected, so the handles stay shown while one is
      // dragged.
      if (path.isAnchorPoint(i)) selectedKnob_ = i;
      return i;
    }
  }
  return -1;
}

// Appends a curve ending at p and selects its end. The result is one past the last index, which
// moveKnob takes as the outgoing handle of the new anchor, so a drag can go on with it. The first
// point has no curve yet and answers -1.
int BezierMarquee::addKnobAtPoint(QPointF p) {
  bezierType_ = kFree;
  const QPointF q = transform().inverseTransform().transformPoint(p);
  UserPath& path = userPath();
  const int n = path.pointCount();
  if (n == 0) {
    path.moveTo(q);
    selectedKnob_ = 0;
    return -1;
  }
  const QPointF last = path.pointAtIndex(n - 1);
  if (n == 1 || path.isAnchorPoint(n - 2))
    path.curveTo(last, q, q);
  else  // continue the previous curve smoothly
    path.curveTo(2 * last - path.pointAtIndex(n - 2), q, q);
  selectedKnob_ = path.pointCount() - 1;
  return path.pointCount();
}

void BezierMarquee::moveKnob(int i, QPointF p) {
  bezierType_ = kFree;
  QPointF q = transform().inverseTransform().transformPoint(p);
  UserPath& path = userPath();
  const int n = path.pointCount();
  if (i == n && n >= 2) {
    // The outgoing handle of the last anchor is not stored: it mirrors the
    // incoming control point of the last curve.
    q = 2 * path.pointAtIndex(n - 1) - q;
    // With the last anchor at (10, 0) and the handle dragged to (12, 1), the control point is
    // stored at (8, -1), all in local coordinates.
    i = n - 2;
  }
  path.setPoint(q, i);
}

// Drawing

bool BezierMarquee::knobHandles(QPointF& h1, QPointF& p, QPointF& h2) const {
  const UserPath& path = userPath();
  const int k = selectedKnob_, n = path.pointCount();
  // Rebuilding a shape leaves selectedKnob_ alone, so it can lie past the end of a shorter path.
  if (k < 0 || k >= n) return false;
  p = path.pointAtIndex(k);
  h1 = k > 0 && !path.isAnchorPoint(k - 1) ? path.pointAtIndex(k - 1) : p;
  // No curve follows the last anchor, so its outgoing handle mirrors the incoming one, as in
  // moveKnob.
  if (k == n - 1)
    h2 = 2 * p - h1;
  else if (k + 1 < n && !path.isAnchorPoint(k + 1))
    h2 = path.pointAtIndex(k + 1);
  else
    h2 = p;
  return true;
}

void BezierMarquee::drawMarqueeWithZoom(QPainter& painter, double zoom, double phase) const {
  QPointF h1, p, h2;
  if (knobHandles(h1, p, h2)) {
    const double d = 10 / zoom;
    Graphics g(painter);
    g.gsave();
    g.setLineWidth(0);
    auto polyline = [&] {
      g.newPath();
      const QPointF a = transform().transformPoint(h1), b = transform().transformPoint(p),
                    c = transform().transformPoint(h2);
      g.moveTo(a.x(), a.y());
      g.lineTo(b.x(), b.y());
      g.lineTo(c.x(), c.y());
    };
    // Solid black goes down first, so that it shows through the gaps of the coloured dashes.
    g.setGray(0);
    polyline();
    g.stroke();
    g.setColor(antColor());
    // The pattern repeats every 2 * d, so a phase from 0 to 1 runs through one period: at zoom 2,
    // d is 5 and phase 0.5 gives an offset of 5.
    g.setDash({d, d}, double(int(phase * 2 * d)));
    polyline();
    g.stroke();
    g.grestore();
  }
  PathMarquee::drawMarqueeWithZoom(painter, zoom, phase);
}

// Must choose the same points as knobAtPoint, or knobs could be hit that are not drawn.
std::vector<int> BezierMarquee::shownKnobs() const {
  std::vector<int> out;
  const UserPath& path = userPath();
  for (int i = 0; i < path.pointCount(); ++i)
    if (path.isAnchorPoint(i) || (selectedKnob_ >= 0 && (i == selectedKnob_ - 1 || i == selectedKnob_ + 1)))
      out.push_back(i);
  return out;
}

void BezierMarquee::drawKnobsWithZoom(QPainter& painter, double zoom) const {
  const double r = 4 / zoom;
  const std::vector<int> knobs = shownKnobs();
  Graphics g(painter);
  auto disc = [&](QPointF c) {
    g.newPath();
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1) * r;
    g.moveTo(c.x() - r, c.y());
    g.curveTo(c.x() - r, c.y() + k, c.x() - k, c.y() + r, c.x(), c.y() + r);
    g.curveTo(c.x() + k, c.y() + r, c.x() + r, c.y() + k, c.x() + r, c.y());
    g.curveTo(c.x() + r, c.y() - k, c.x() + k, c.y() - r, c.x(), c.y() - r);
    g.curveTo(c.x() - k, c.y() - r, c.x() - r, c.y() - k, c.x() - r, c.y());
    g.closePath();
    g.fill();
  };
  auto centre = [&](int i) {
    const QPointF d = transform().transformPoint(userPath().pointAtIndex(i));
    return QPointF(std::floor(d.x() + 0.5), std::floor(d.y() + 0.5));
  };
  // All shadows are drawn before the first grey disc, so no shadow covers a neighbouring knob.
  g.setGray(0);
  for (int i : knobs) {
    const QPointF c = centre(i) + QPointF(1 / zoom, -1 / zoom);
    disc(QPointF(std::trunc(c.x()), std::trunc(c.y())));
  }
  g.setGray(1.0 / 3);
  for (int i : knobs) disc(centre(i));
}

QRectF BezierMarquee::redrawFrame() const {
  QRectF f = userPath().frame();
  QPointF h1, p, h2;
  // A mirrored handle is not a stored point, so the path's frame may miss it. It needs a size,
  // because united ignores a null rectangle.
  if (knobHandles(h1, p, h2)) f = f.united(QRectF(h2, QSizeF(1, 1)));
  f = transform().transformRectangle(f);
  // A frame without area is grown by one unit on each side, so there is something to redraw.
  if (f.width() <= 0 || f.height() <= 0) f.adjust(-1, -1, 1, 1);
  return f;
}

// Archiving

void BezierMarquee::encodeWithCoder(Archiver& coder) const {
  PathMarquee::encodeWithCoder(coder);
  coder.encodeInt(bezierType_);
}

bool BezierMarquee::initWithCoder(Unarchiver& coder) {
  if (!PathMarquee::initWithCoder(coder)) return false;
  // The type follows the base class values, in the order encodeWithCoder writes them.
  bezierType_ = coder.decodeInt();
  selectedKnob_ = -1;
  return !coder.failed();
}

OV_REGISTER_ARCHIVABLE(BezierMarquee, 0, PathMarquee, PostScriptMarquee, Marquee, TransformObject, GroupObject)
