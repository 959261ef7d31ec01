/*
 * Gathers incoming points in a pending buffer and moves them to the path as longer segments. Point
 * 0 of the buffer is where the path currently ends, and each emitted run keeps its last point as
 * the new point 0, so segments join. A start, close or end of a subpath first flushes what is
 * pending.
 */
#include "document/selections/Tracer.h"

#include <cmath>

Tracer::Tracer() : path_(std::make_shared<UserPath>()), xData_(64), yData_(64) {}

Tracer::~Tracer() = default;

void Tracer::setEarlyCollapse(bool early) { rate_ = early ? 10 : 200; }

void Tracer::moveTo(QPointF p) {
  collapseToSegments();
  xData_[0] = float(p.x());
  yData_[0] = float(p.y());
  cnt_ = 1;
  path_->moveTo(p);
}

void Tracer::lineTo(QPointF p) {
  if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return;
  if (cnt_ == 0) {
    moveTo(p);
    return;
  }
  const float lx = xData_[size_t(cnt_ - 1)], ly = yData_[size_t(cnt_ - 1)];
  const float px = float(p.x()), py = float(p.y());
  // The larger axis distance sets the number of steps: from (0, 0) to (3, 1.5) n is 3, adding (1,
  // 0.5), (2, 1) and (3, 1.5). A repeated point gives 0 and is dropped.
  const int n = int(std::ceil(std::fmax(std::fabs(px - lx), std::fabs(py - ly))));
  if (n <= 0) return;
  if (cnt_ + n > maxCnt_) {
    maxCnt_ = 2 * (cnt_ + n);
    xData_.resize(size_t(maxCnt_));
    yData_.resize(size_t(maxCnt_));
  }
  const float dx = px - lx, dy = py - ly;
  for (int k = 1; k < n; ++k) {
    xData_[size_t(cnt_)] = lx + dx * float(k) / float(n);
    yData_[size_t(cnt_)] = ly + dy * float(k) / float(n);
    ++cnt_;
  }
  xData_[size_t(cnt_)] = px;
  yData_[size_t(cnt_)] = py;
  ++cnt_;

  collapse_ -= n;
  if (collapse_ < 0) {
    collapse_ = rate_;
    // Stops once all pending points fit one segment; that run stays open because later points may
    // still lengthen it.
    for (int m = maximumSegmentLength(); m < cnt_; m = maximumSegmentLength()) collapseRun(m);
  }
}

void Tracer::closePath() {
  collapseToSegments();
  path_->closePath();
  cnt_ = 0;
}

void Tracer::endPath() {
  collapseToSegments();
  cnt_ = 0;
}

std::shared_ptr<UserPath> Tracer::completeUserPath() const {
  auto p = path_->copy();
  // Starts at 1 because point 0 is already the end of the path.
  for (int i = 1; i < cnt_; ++i) p->lineTo(pendingPoint(i));
  return p;
}

bool Tracer::canCollapseSegment(int n) {
  if (n < 3) return true;
  const double x0 = xData_[0], y0 = yData_[0];
  const double dx = xData_[size_t(n - 1)] - x0, dy = yData_[size_t(n - 1)] - y0;
  const double len = std::sqrt(dx * dx + dy * dy);
  // Measures each inner point's distance from the chord: with a chord from (0, 0) to (10, 0), the
  // point (5, 2) gives 20 / 10 = 2, above the default tolerance of 1.25, so the run is refused.
  for (int i = 1; i < n - 1; ++i) {
    const double ex = xData_[size_t(i)] - x0, ey = yData_[size_t(i)] - y0;
    // A run returning onto its start has no chord: measure from the start,
    // so that a loop is kept rather than replaced by nothing.
    const double d = len > 0 ? std::fabs(dx * ey - dy * ex) / len : std::sqrt(ex * ex + ey * ey);
    if (d > tolerance_) return false;
  }
  return true;
}

void Tracer::collapseSegment(int n) {
  if (n > 1) path_->lineTo(pendingPoint(n - 1));
}

int Tracer::maximumSegmentLength() {
  if (cnt_ == 0 || canCollapseSegment(cnt_)) return cnt_;
  // Halves the range with lo at a length that can collapse and hi at one that cannot, until they
  // are neighbours.
  int lo = 1, hi = cnt_;
  while (lo + 1 < hi) {
    const int mid = (lo + hi) / 2;
    if (canCollapseSegment(mid))
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

void Tracer::collapseToSegments() {
  while (cnt_ > 1) collapseRun(maximumSegmentLength());
}

void Tracer::collapseRun(int m) {
  // Every run of two points can go as one segment; a shorter answer would
  // remove nothing and never end.
  if (m < 2) m = 2;
  collapseSegment(m);
  // With 10 points pending and m = 4, points 3 to 9 move down to 0 to 6 and 7 remain. Callers must
  // have at least two points pending.
  const int keep = cnt_ - (m - 1);
  for (int i = 0; i < keep; ++i) {
    xData_[size_t(i)] = xData_[size_t(i + m - 1)];
    yData_[size_t(i)] = yData_[size_t(i + m - 1)];
  }
  cnt_ = keep;
}
