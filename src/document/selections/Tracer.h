#pragma once
// Turns a dense stream of points (lasso positions, the corners of a traced
// outline) into a compact path. Points are resampled to steps of at most one
// unit and pending runs are replaced by the longest segment that stays
// within the tolerance; subclasses choose the kind of segment.
#include <QPointF>

#include <memory>
#include <vector>

#include "document/selections/UserPath.h"

class Tracer {
 public:
  Tracer();
  virtual ~Tracer();
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;

  // Collapse every 10 pending points while the stream runs, not every 200.
  void setEarlyCollapse(bool early);
  void setTolerance(double tolerance) { tolerance_ = tolerance; }
  double tolerance() const { return tolerance_; }

  void moveTo(QPointF p);
  // Without a current point the point starts a new subpath.
  void lineTo(QPointF p);
  void closePath();
  void endPath();

  UserPath& userPath() { return *path_; }
  const UserPath& userPath() const { return *path_; }
  // The path as it would be if the stream ended now, the pending points
  // joined by straight segments.
  std::shared_ptr<UserPath> completeUserPath() const;

  int pendingCount() const { return cnt_; }
  QPointF pendingPoint(int i) const { return QPointF(xData_[size_t(i)], yData_[size_t(i)]); }

  virtual bool canCollapseSegment(int n);
  virtual void collapseSegment(int n);
  // The longest collapsible run of pending points from point 0.
  int maximumSegmentLength();
  void collapseToSegments();

 protected:
  std::shared_ptr<UserPath> path_;
  std::vector<float> xData_, yData_;
  double tolerance_ = 1.25;
  int cnt_ = 0;
  int maxCnt_ = 64;
  int rate_ = 200;
  int collapse_ = 200;

 private:
  // Emits a segment over points 0 .. m - 1 and keeps point m - 1 as point 0.
  void collapseRun(int m);
};
