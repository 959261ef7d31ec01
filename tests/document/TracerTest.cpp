/*
 * Feeds known strokes to Tracer and BezierTracer and compares the reduced path with the input.
 * moveTo() and lineTo() resample the stroke into pending points, which are later collapsed into
 * the segments of userPath(). endPath() or closePath() must come last to turn the remaining points
 * into segments, while completeUserPath() shows the path with its pending points during a stroke.
 * Two tests at the end check the cubic helper functions against direct evaluation of the curve.
 */
#include "document/selections/BezierFunctions.h"
#include "document/selections/BezierTracer.h"
#include "document/selections/Tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Dense points along the path's segments (lines and cubic curves).
std::vector<QPointF> samplePath(const UserPath& path) {
  std::vector<QPointF> out;
  const auto& ops = path.operators();
  const auto& c = path.coordinates();
  // k counts points, not coordinates: a moveto or lineto uses one, a curveto three and a closepath
  // none.
  size_t k = 0;
  QPointF cur, start;
  auto pt = [&](size_t i) { return QPointF(c[2 * i], c[2 * i + 1]); };
  for (uint8_t op : ops) {
    if (op == UserPath::kMoveTo) {
      cur = start = pt(k++);
      out.push_back(cur);
    } else if (op == UserPath::kLineTo || op == UserPath::kClosePath) {
      // A closepath stores no point and draws a line back to the start of its subpath.
      const QPointF e = op == UserPath::kLineTo ? pt(k++) : start;
      // Sampling begins at s = 1 because the current point was already added by the operator
      // before.
      for (int s = 1; s <= 200; ++s) out.push_back(cur + (e - cur) * (s / 200.0));
      cur = e;
    } else if (op == UserPath::kCurveTo) {
      const QPointF a = pt(k), b = pt(k + 1), e = pt(k + 2);
      k += 3;
      for (int s = 1; s <= 400; ++s) {
        const double t = s / 400.0, u = 1 - t;
        out.push_back(u * u * u * cur + 3 * t * u * u * a + 3 * t * t * u * b + t * t * t * e);
      }
      cur = e;
    }
  }
  return out;
}

// The result is the distance to the nearest sample, which can be slightly more than the distance
// to the path itself. Without samples it stays at 1e300, so a comparison with a tolerance fails.
double distanceTo(const std::vector<QPointF>& samples, QPointF p) {
  double best = 1e300;
  for (QPointF q : samples) best = std::fmin(best, std::hypot(q.x() - p.x(), q.y() - p.y()));
  return best;
}

std::unique_ptr<Tracer> makeTracer(bool bezier) {
  if (bezier) return std::make_unique<BezierTracer>();
  return std::make_unique<Tracer>();
}

}  // namespace

TEST(TracerTest, LineToResamplesToUnitSteps) {
  Tracer t;
  t.moveTo(QPointF(0, 0));
  t.lineTo(QPointF(3.5, 1));
  // The longer axis decides the number of steps: ceil(3.5) = 4 equal steps of (0.875, 0.25), plus
  // the start point.
  ASSERT_EQ(t.pendingCount(), 5);
  const QPointF expected[] = {{0, 0}, {0.875, 0.25}, {1.75, 0.5}, {2.625, 0.75}, {3.5, 1}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(float(t.pendingPoint(i).x()), float(expected[i].x())) << i;
    EXPECT_FLOAT_EQ(float(t.pendingPoint(i).y()), float(expected[i].y())) << i;
  }
  t.lineTo(QPointF(3.5, 1));  // the same point adds nothing
  EXPECT_EQ(t.pendingCount(), 5);
  // Growing past the first capacity keeps every point.
  t.lineTo(QPointF(3.5, 151));
  // The line is 150 long in y and adds 150 points to the 5 already there.
  EXPECT_EQ(t.pendingCount(), 155);
  EXPECT_EQ(t.pendingPoint(154), QPointF(3.5, 151));
}

TEST(TracerTest, StraightStrokeIsOneSegment) {
  for (bool bezier : {false, true})
    for (bool early : {false, true})
      for (double len : {2.0, 7.0, 40.0, 333.0}) {
        auto t = makeTracer(bezier);
        // Early collapse may reduce points while the stroke is still being drawn. For a straight
        // stroke the result must be the same with and without it.
        t->setEarlyCollapse(early);
        t->moveTo(QPointF(5, 5));
        // Many mouse steps along one direction.
        for (double s = 1.3; s < len; s += 1.3) t->lineTo(QPointF(5 + s * 0.8, 5 + s * 0.6));
        // (0.8, 0.6) has length 1, so len is the true length of the stroke. This call adds the
        // exact end, which the steps of 1.3 usually miss.
        t->lineTo(QPointF(5 + len * 0.8, 5 + len * 0.6));
        t->endPath();
        const UserPath& p = t->userPath();
        SCOPED_TRACE(testing::Message() << "bezier " << bezier << " early " << early << " len " << len);
        // A moveto and one segment are expected however long the stroke is. BezierTracer writes
        // that segment as a curve even though it is straight.
        ASSERT_EQ(p.operatorCount(), 2);
        EXPECT_EQ(p.operators()[1], bezier ? UserPath::kCurveTo : UserPath::kLineTo);
        const QPointF end = p.pointAtIndex(p.pointCount() - 1);
        EXPECT_NEAR(end.x(), 5 + len * 0.8, 1e-4);
        EXPECT_NEAR(end.y(), 5 + len * 0.6, 1e-4);
      }
}

TEST(TracerTest, RightAngleKeepsItsCorner) {
  for (double arm : {3.0, 10.0, 60.0}) {
    Tracer t;
    t.moveTo(QPointF(0, 0));
    t.lineTo(QPointF(arm, 0));
    t.lineTo(QPointF(arm, arm));
    t.endPath();
    const UserPath& p = t.userPath();
    // The vertex may slide along an arm, but stays within the tolerance.
    ASSERT_EQ(p.operatorCount(), 3) << arm;
    const QPointF v = p.pointAtIndex(1);
    EXPECT_LE(std::hypot(v.x() - arm, v.y()), 1.25) << arm;
    EXPECT_EQ(p.pointAtIndex(2), QPointF(arm, arm));
  }
  // Arms shorter than the tolerance reach are cut across.
  Tracer t;
  t.moveTo(QPointF(0, 0));
  t.lineTo(QPointF(1.5, 0));
  t.lineTo(QPointF(1.5, 1.5));
  t.endPath();
  // The corner lies 1.5 / √2 = 1.06 from the straight line between the ends, which is under 1.25,
  // so one segment is enough. With arms of 3 the distance is 2.12 and the corner has to stay.
  EXPECT_EQ(t.userPath().operatorCount(), 2);
}

TEST(TracerTest, SegmentsStayWithinToleranceOfTheStream) {
  struct Case {
    const char* name;
    std::function<QPointF(double)> curve;  // over 0 .. 1
    double tolerance;
  };
  const Case cases[] = {
      {"circle", [](double u) { return QPointF(50 + 40 * std::cos(6.2 * u), 50 + 40 * std::sin(6.2 * u)); }, 1.25},
      {"wave", [](double u) { return QPointF(200 * u, 30 * std::sin(12 * u)); }, 1.25},
      {"spiral", [](double u) { return QPointF(80 * u * std::cos(20 * u), 80 * u * std::sin(20 * u)); }, 0.5},
  };
  for (const Case& c : cases)
    for (bool bezier : {false, true})
      for (bool early : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.name << " bezier " << bezier << " early " << early);
        auto t = makeTracer(bezier);
        t->setTolerance(c.tolerance);
        t->setEarlyCollapse(early);
        // Record the resampled stream as the tracer sees it, before collapses.
        std::vector<QPointF> stream;
        t->moveTo(c.curve(0));
        stream.push_back(c.curve(0));
        for (int i = 1; i <= 300; ++i) {
          // The last pending point must be read before lineTo(), since that call may collapse
          // points and change the pending list.
          const int before = t->pendingCount();
          const QPointF last = t->pendingPoint(before - 1);
          t->lineTo(c.curve(i / 300.0));
          const QPointF p = c.curve(i / 300.0);
          // Repeats the tracer's step count from float coordinates, because rounding near a whole
          // number could otherwise give one step more or less. A repeated point gives n = 0 and
          // adds nothing.
          const int n = int(std::ceil(std::fmax(std::fabs(float(p.x()) - float(last.x())),
                                                std::fabs(float(p.y()) - float(last.y())))));
          for (int k = 1; k <= n; ++k) stream.push_back(last + (p - last) * (double(k) / n));
        }
        t->endPath();
        const UserPath& path = t->userPath();
        // Keeping each stream point would satisfy the distance check trivially, so the path must
        // also have fewer than a third as many operators.
        EXPECT_LT(path.operatorCount(), int(stream.size()) / 3);
        const auto samples = samplePath(path);
        // The extra 0.01 allows for the gaps between samples, as distanceTo() does not measure to
        // the curve itself.
        for (QPointF q : stream) ASSERT_LE(distanceTo(samples, q), c.tolerance + 0.01) << q.x() << "," << q.y();
      }
}

TEST(TracerTest, CompleteUserPathJoinsPendingPoints) {
  Tracer t;
  t.moveTo(QPointF(0, 0));
  t.lineTo(QPointF(3, 0));
  t.lineTo(QPointF(3, 3));
  auto live = t.completeUserPath();
  // The finished path still holds only its moveto, so building the live path did not change it.
  EXPECT_EQ(t.userPath().operatorCount(), 1);  // nothing collapsed yet
  // Three unit steps along each arm plus the start make 7 pending points, joined by one moveto and
  // six linetos.
  ASSERT_EQ(live->operatorCount(), 7);
  EXPECT_EQ(live->pointAtIndex(6), QPointF(3, 3));
  t.closePath();
  // Closing uses up the pending points before it writes the closepath operator.
  EXPECT_EQ(t.pendingCount(), 0);
  EXPECT_EQ(t.userPath().operators().back(), UserPath::kClosePath);
}

TEST(TracerTest, LoopBackOntoItsStartIsKept) {
  Tracer t;
  t.moveTo(QPointF(0, 0));
  t.lineTo(QPointF(0, 1.5));
  t.lineTo(QPointF(1.5, 1.5));
  t.lineTo(QPointF(1.5, 0));
  t.lineTo(QPointF(0, 0));
  t.endPath();
  // Start and end coincide, so a single segment between them would have no length and the loop
  // would vanish. Its far corner is 2.12 away from the start, beyond the tolerance.
  EXPECT_GT(t.userPath().operatorCount(), 2);
}

TEST(BezierFunctionsTest, ExtremesAndEvaluation) {
  // The values 0, 1, 2, 0 give 3t - 3t³, whose slope is zero at t = 1/√3. The value there is 2/√3,
  // about 1.155.
  EXPECT_NEAR(bezierMax(0, 1, 2, 0), 2 / std::sqrt(3.0), 1e-9);
  EXPECT_DOUBLE_EQ(bezierMin(0, 1, 2, 0), 0);
  EXPECT_DOUBLE_EQ(bezierMax(0, 1, 2, 3), 3);  // no cubic term: the ends
  // The constant seed gives the same curves in each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(-10, 10);
  for (int k = 0; k < 200; ++k) {
    const double p[4] = {d(rng), d(rng), d(rng), d(rng)};
    double hi = -1e300, lo = 1e300;
    for (int s = 0; s <= 2000; ++s) {
      const double t = s / 2000.0, u = 1 - t;
      const double v = u * u * u * p[0] + 3 * t * u * u * p[1] + 3 * t * t * u * p[2] + t * t * t * p[3];
      ASSERT_NEAR(bezierEval(t, p[0], p[1], p[2], p[3]), v, 1e-9);
      hi = std::fmax(hi, v);
      lo = std::fmin(lo, v);
    }
    // The sampled extreme can fall short of the true one by about 1e-5 at this step and range,
    // hence a wider tolerance than for single values.
    EXPECT_NEAR(bezierMax(p[0], p[1], p[2], p[3]), hi, 1e-4);
    EXPECT_NEAR(bezierMin(p[0], p[1], p[2], p[3]), lo, 1e-4);
  }
}

TEST(BezierFunctionsTest, CutsReparametrise) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> d(-10, 10);
  for (double t : {1.0, 0.5, 0.25, 0.8}) {
    const double p[4] = {d(rng), d(rng), d(rng), d(rng)};
    double b[4] = {p[0], p[1], p[2], p[3]}, e[4] = {p[0], p[1], p[2], p[3]};
    bezierCutBegin(t, &b[0], &b[1], &b[2], &b[3]);
    bezierCutEnd(t, &e[0], &e[1], &e[2], &e[3]);
    for (double u = 0; u <= 1; u += 0.125) {
      const double old = bezierEval(u, p[0], p[1], p[2], p[3]);
      // After bezierCutBegin the old curve fills the range 0 to t of the new one. For t = 0.5 the
      // old end lies at the middle, and the new curve runs on past it.
      EXPECT_NEAR(bezierEval(t * u, b[0], b[1], b[2], b[3]), old, 1e-9) << t;
      // bezierCutEnd puts the old curve in the range t to 1 instead. At t = 1 that range has no
      // length, so there is nothing to compare.
      if (t < 1) {
        EXPECT_NEAR(bezierEval(t + (1 - t) * u, e[0], e[1], e[2], e[3]), old, 1e-9) << t;
      }
    }
    if (t == 1.0) {
      // At t = 1 the old curve already fills the whole range, so bezierCutBegin must leave the
      // control values as they are.
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], p[i], 1e-12);
    }
  }
  // A cut of zero length cannot stretch; the segment stays as it was.
  double z[4] = {1, 2, 3, 4};
  bezierCutBegin(0, &z[0], &z[1], &z[2], &z[3]);
  EXPECT_EQ(z[3], 4);
}
