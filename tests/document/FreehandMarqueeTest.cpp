#include "document/selections/FreehandMarquee.h"
#include "document/selections/BezierTracer.h"
#include "document/selections/Tracer.h"
#include "platform/Archiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A lasso around an ellipse, from the anchor, counter-clockwise when ccw.
std::shared_ptr<FreehandMarquee> lasso(QPointF anchor, bool ccw, double rx = 20, double ry = 10) {
  auto m = std::make_shared<FreehandMarquee>(anchor);
  for (int i = 1; i <= 60; ++i) {
    const double a = (ccw ? 1 : -1) * 6.0 * i / 60;
    m->addPoint(anchor + QPointF(rx * (std::cos(a) - 1), ry * std::sin(a)));
  }
  return m;
}

}  // namespace

TEST(FreehandMarquee, OrientationFollowsTheDirectionOfTheLasso) {
  for (bool ccw : {true, false}) {
    auto m = lasso(QPointF(50, 40), ccw);
    m->endTrace();
    EXPECT_EQ(m->positiveOrientation(), ccw);
    // Six radians of arc and the turn back home.
    EXPECT_NEAR(std::fabs(m->orientation()), 2 * M_PI, 0.5);
  }
  // Straight there and back: turns of plus and minus a right angle count.
  FreehandMarquee m(QPointF(0, 0));
  m.addOrientationPoint(QPointF(1, 0));
  m.addOrientationPoint(QPointF(1, 0));  // no step: nothing changes
  m.addOrientationPoint(QPointF(1, 1));
  EXPECT_NEAR(m.orientation(), 3.141592654 / 2, 1e-9);
  m.addOrientationPoint(QPointF(2, 1));
  EXPECT_NEAR(m.orientation(), 0, 1e-9);
}

TEST(FreehandMarquee, PointsAreTracedInLocalCoordinates) {
  auto m = lasso(QPointF(50, 40), true);
  EXPECT_EQ(m->name(), "Freehand");
  ASSERT_TRUE(m->tracer());
  const UserPath& p = m->userPath();
  ASSERT_GT(p.pointCount(), 2);
  EXPECT_EQ(p.pointAtIndex(0), QPointF(0, 0));
  // The live path ends on the last lasso point, in local coordinates.
  const QPointF last = p.pointAtIndex(p.pointCount() - 1);
  EXPECT_NEAR(last.x(), 20 * (std::cos(6.0) - 1), 1e-4);
  EXPECT_NEAR(last.y(), 10 * std::sin(6.0), 1e-4);
}

TEST(FreehandMarquee, EndTraceCentresThePathAndKeepsItsPlace) {
  const std::vector<QPointF> local = {{10, 10}, {30, 10}, {30, 20}, {10, 20}, {10, 11}};
  for (double angle : {0.0, 30.0}) {
    auto m = std::make_shared<FreehandMarquee>(QPointF(100, 100));
    const HVAffineTransform placed = m->transform().rotateBy(angle);
    m->setTransform(placed);
    for (QPointF q : local) m->addPoint(placed.transformPoint(q));
    m->endTrace();
    // The same stream through a tracer of its own gives the uncentred path.
    BezierTracer ref;
    ref.setEarlyCollapse(true);
    ref.moveTo(QPointF(0, 0));
    // The points as the marquee maps them back, rounding and all.
    for (QPointF q : local) ref.lineTo(placed.inverseTransform().transformPoint(placed.transformPoint(q)));
    ref.endPath();
    const UserPath& p = m->userPath();
    ASSERT_EQ(p.pointCount(), ref.userPath().pointCount());
    EXPECT_NEAR(p.center().x(), 0, 1e-4);
    EXPECT_NEAR(p.center().y(), 0, 1e-4);
    EXPECT_EQ(p.operators(), ref.userPath().operators());
    // Every point keeps its document position.
    for (int i = 0; i < p.pointCount(); ++i) {
      const QPointF now = m->transform().transformPoint(p.pointAtIndex(i));
      const QPointF was = placed.transformPoint(ref.userPath().pointAtIndex(i));
      EXPECT_NEAR(now.x(), was.x(), 1e-3) << i;
      EXPECT_NEAR(now.y(), was.y(), 1e-3) << i;
    }
    EXPECT_FALSE(m->tracer());
    const QRectF f = p.frame();
    m->addPoint(QPointF(0, 0));  // finished: ignored
    EXPECT_EQ(m->userPath().frame(), f);
  }
}

TEST(FreehandMarquee, CopySharesTheTracer) {
  auto m = lasso(QPointF(5, 5), true);
  auto c = std::dynamic_pointer_cast<FreehandMarquee>(m->copy());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->tracer(), m->tracer());
  EXPECT_EQ(c->orientation(), m->orientation());
}

TEST(FreehandMarquee, ArchiveRoundTripAndTruncation) {
  auto m = lasso(QPointF(50, 40), false);
  m->endTrace();
  const auto data = Archiver::archivedDataWithRootObject(m);
  auto back = Unarchiver::unarchiveObjectWithData<Marquee>(data);
  ASSERT_TRUE(back);
  auto f = std::dynamic_pointer_cast<FreehandMarquee>(back);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->orientation(), m->orientation());
  EXPECT_FALSE(f->positiveOrientation());
  EXPECT_FALSE(f->tracer());
  EXPECT_EQ(f->name(), m->name());
  EXPECT_EQ(f->anchor(), m->anchor());
  EXPECT_EQ(f->userPath().coordinates(), m->userPath().coordinates());
  EXPECT_EQ(f->userPath().operators(), m->userPath().operators());
  for (size_t cut : {data.size() - 1, data.size() - 8, data.size() / 2, size_t(1)}) {
    std::vector<uint8_t> shortData(data.begin(), data.begin() + long(cut));
    EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<Marquee>(shortData)) << cut;
  }
}
