// Transform objects: points, angle and size written into the transform,
// resizing and rotating by handles, hit tests in local coordinates, archive.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "TreeTestSupport.h"
#include "document/objects/TransformObject.h"
#include "platform/Archiver.h"

using namespace treetest;

namespace {

// The six values are two rows, x' = m0 * x + m1 * y + m2 and y' = m3 * x + m4 * y + m5. The scales
// of an unturned object are therefore at 0 and 4, its position at 2 and 5.
void expectMatrix(const TransformObject& o, std::array<double, 6> want, double tolerance = 1e-4) {
  double m[6];
  o.transform().getMatrix(m);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], want[i], tolerance) << "a" << i;
}

void expectRect(const QRectF& got, const QRectF& want, double tolerance = 1e-3) {
  EXPECT_NEAR(got.x(), want.x(), tolerance);
  EXPECT_NEAR(got.y(), want.y(), tolerance);
  EXPECT_NEAR(got.width(), want.width(), tolerance);
  EXPECT_NEAR(got.height(), want.height(), tolerance);
}

void expectPoint(QPointF got, QPointF want, double tolerance = 1e-3) {
  EXPECT_NEAR(got.x(), want.x(), tolerance);
  EXPECT_NEAR(got.y(), want.y(), tolerance);
}

}  // namespace

TEST(TransformObject, NewObject) {
  TransformObject o;
  EXPECT_EQ(o.anchor(), QPointF(0, 0));
  // The local box is the unit square. Size, place and angle all come from the transform, so a new
  // object with the identity measures 1 by 1 at the origin.
  EXPECT_EQ(o.untransformedBoundingBox(), QRectF(0, 0, 1, 1));
  EXPECT_EQ(o.boundingBox(), QRectF(0, 0, 1, 1));
  EXPECT_EQ(o.size(), QSizeF(1, 1));
  EXPECT_EQ(o.angle(), 0.0);
  EXPECT_EQ(o.memorySize(), 52);
  EXPECT_TRUE(o.isActive());
}

TEST(TransformObject, PointsMoveTheObject) {
  TransformObject o;
  o.setCenterPoint(QPointF(100, 50));
  // The local centre (0.5, 0.5) has to land on (100, 50), so the translation is (99.5, 49.5). The
  // anchor follows it, being the image of the local origin.
  expectMatrix(o, {1, 0, 99.5, 0, 1, 49.5});
  EXPECT_EQ(o.anchor(), QPointF(99.5, 49.5));

  auto p = placed("p", 10, 20, 40, 20);  // box (10, 20, 40, 20)
  EXPECT_EQ(p->lowerLeftPoint(), QPointF(10, 20));
  EXPECT_EQ(p->centerPoint(), QPointF(30, 30));
  p->setLowerLeftPoint(QPointF(0, 0));
  EXPECT_EQ(p->boundingBox(), QRectF(0, 0, 40, 20));
  p->setAnchor(QPointF(-5, 5));
  EXPECT_EQ(p->boundingBox(), QRectF(-5, 5, 40, 20));
  EXPECT_EQ(p->size(), QSizeF(40, 20));
  p->centerForDocSize(QSizeF(200, 100));  // through the anchor
  // The anchor goes to the middle of the document, so the 40 by 20 box extends from there to the
  // upper right and is not itself centred.
  EXPECT_EQ(p->anchor(), QPointF(100, 50));
}

TEST(TransformObject, SetAngleTurnsAboutTheCentreKeepingTheSize) {
  auto o = placed("o", 10, 10, 4, 1);
  const QPointF centre = o->centerPoint();
  o->setAngle(90);
  EXPECT_NEAR(o->angle(), 90, 1e-4);
  EXPECT_NEAR(o->size().width(), 4, 1e-4);
  EXPECT_NEAR(o->size().height(), 1, 1e-4);
  expectPoint(o->centerPoint(), centre);
  // The 4 by 1 box about (12, 10.5) becomes 1 by 4: x starts at 12 - 0.5 and y at 10.5 - 2.
  expectRect(o->boundingBox(), QRectF(11.5, 8.5, 1, 4));
  // The angle is absolute: going from 90 to -45 must give -45, not the sum. Size is measured along
  // the object's own axes, so it stays 4 by 1.
  o->setAngle(-45);
  EXPECT_NEAR(o->angle(), -45, 1e-4);
  EXPECT_NEAR(o->size().width(), 4, 1e-4);
  expectPoint(o->centerPoint(), centre);

  auto tall = placed("tall", 0, 0, 1, 3);  // the other ratio branch
  tall->setAngle(30);
  EXPECT_NEAR(tall->angle(), 30, 1e-4);
  EXPECT_NEAR(tall->size().height(), 3, 1e-4);

  // A flattened object turns without dividing by its missing axis.
  auto flat = placed("flat", 0, 0, 5, 0);
  flat->setAngle(90);
  double m[6];
  flat->transform().getMatrix(m);
  // A height of 0 leaves the y axis without direction. One division by its length would put
  // infinities or NaN into the transform.
  for (double v : m) EXPECT_TRUE(std::isfinite(v));

  TransformObject degenerate;
  degenerate.setTransform(HVAffineTransform::scaleTransform(0, 1));
  // The x axis has length 0 and so no direction, and the angle is reported as 0.
  EXPECT_EQ(degenerate.angle(), 0.0);
}

TEST(TransformObject, SetSizeTable) {
  struct Case {
    QSizeF size;
    // When set, the centre (30, 30) stays in place instead of the lower-left corner: 80 by 10 then
    // starts at (30 - 40, 30 - 5) = (-10, 25).
    bool centered;
    QRectF box;
  } cases[] = {
      {{80, 10}, false, {10, 20, 80, 10}},
      {{80, 10}, true, {-10, 25, 80, 10}},
      {{0, 40}, false, {10, 20, 40, 40}},  // a width of 0 keeps the width
      {{0.01, 0.01}, false, {10, 20, 40, 20}},
      {{-40, 20}, false, {-30, 20, 40, 20}},  // mirrored about the lower-left corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " " << c.centered);
    auto o = placed("o", 10, 20, 40, 20);
    // A size close to 0 is treated like 0 and keeps the current extent, so resizing cannot flatten
    // an object for good. A negative size is accepted and mirrors it.
    o->setSize(c.size, c.centered);
    expectRect(o->boundingBox(), c.box);
  }
  auto empty = placed("empty", 3, 4, 0, 0);  // no size to scale from
  empty->setSize(QSizeF(10, 10), false);
  double m[6];
  empty->transform().getMatrix(m);
  // The new size is reached by scaling the current one, and no factor can turn 0 into 10. The
  // transform must at least stay finite.
  for (double v : m) EXPECT_TRUE(std::isfinite(v));
}

TEST(TransformObject, ScaleByHandleTable) {
  // The object's box is (10, 20, 40, 20) in document points.
  struct Case {
    // Handles are numbered by rows from the lower left: 0 to 2 along the bottom, 3 to 5 across the
    // middle, 6 to 8 along the top. Number 4 is the centre and cannot be dragged.
    int handle;
    QPointF point;
    // The point opposite the handle stays in place, or the centre when centered is set. Handle 8
    // dragged to (70, 60) keeps (10, 20), so the factors are 60 / 40 = 1.5 and 40 / 20 = 2.
    bool centered, proportional;
    QRectF box;
  } cases[] = {
      {8, {70, 60}, false, false, {10, 20, 60, 40}},
      {0, {0, 10}, false, false, {0, 10, 50, 30}},
      {5, {90, 999}, false, false, {10, 20, 80, 20}},  // a middle handle keeps the other axis
      {1, {-50, 10}, false, false, {10, 10, 40, 30}},
      {7, {30, 60}, false, true, {0, 20, 60, 30}},  // both by (1 + 2) / 2
      {2, {60, 10}, true, false, {0, 10, 60, 40}},
      {8, {50, 40}, false, false, {10, 20, 40, 20}},  // where the handle is
      {8, {10, 20}, false, false, {10, 20, 40, 20}},  // on the fixed point: nothing
      {8, {10, 60}, false, false, {10, 20, 40, 20}},  // one factor of 0: nothing
      {4, {99, 99}, false, false, {10, 20, 40, 20}},
      {-1, {99, 99}, false, false, {10, 20, 40, 20}},
      {9, {99, 99}, false, false, {10, 20, 40, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "handle " << c.handle << " to " << c.point.x() << "," << c.point.y());
    auto o = placed("o", 10, 20, 40, 20);
    o->scaleBoundsKnob(c.handle, c.point, c.centered, c.proportional);
    // A factor of 0 on either axis cancels the whole drag, because an object flattened this way
    // could not be scaled back.
    expectRect(o->boundingBox(), c.box);
  }
}

TEST(TransformObject, DraggingAHandleAcrossTheFixedPointMirrors) {
  auto o = placed("o", 10, 20, 40, 20);
  o->scaleBoundsKnob(8, QPointF(0, 10), false, false);
  // Measured from (10, 20) the pointer is at (-10, -10), so the factors are -10 / 40 and -10 / 20,
  // giving a 10 by 10 box on the other side of the corner.
  expectRect(o->boundingBox(), QRectF(0, 10, 10, 10));
  double m[6];
  o->transform().getMatrix(m);
  EXPECT_LT(m[0], 0);
  EXPECT_LT(m[4], 0);
  // lowerLeftPoint() follows the local corner, not the box: after mirroring both axes it lies at
  // the upper right of boundingBox().
  expectPoint(o->lowerLeftPoint(), QPointF(10, 20));  // the corner stayed

  auto one = placed("one", 10, 20, 40, 20);
  one->scaleBoundsKnob(5, QPointF(0, 0), false, false);
  // Mirroring one axis reverses the object's handedness. Mirroring both, as above, amounts to a
  // half turn.
  EXPECT_TRUE(one->transform().isFlipped());
  expectRect(one->boundingBox(), QRectF(0, 20, 10, 20));
}

TEST(TransformObject, ScalingARotatedObjectWorksInItsOwnAxes) {
  auto o = placed("o", 0, 0, 10, 10);
  o->setAngle(90);  // about (5, 5): the local x axis now points up
  // Handle 5 (local right middle) is now at the top middle.
  o->scaleBoundsKnob(5, QPointF(5, 20), false, false);
  expectRect(o->boundingBox(), QRectF(0, 0, 10, 20));
  // The box is upright, 10 wide and 20 high, but size() measures along the turned axes: the local
  // width was doubled and now runs upwards.
  EXPECT_NEAR(o->size().width(), 20, 1e-4);
  EXPECT_NEAR(o->size().height(), 10, 1e-4);
}

TEST(TransformObject, RotateByHandle) {
  auto o = placed("o", 10, 10, 4, 1);  // centre (12, 10.5)
  o->rotateBoundsKnob(5, QPointF(12, 30));  // right middle towards straight above the centre
  // The object turns by the angle between the handle and the pointer as seen from the centre. Only
  // the pointer's direction counts, so its distance does not change the size.
  EXPECT_NEAR(o->angle(), 90, 1e-3);
  EXPECT_NEAR(o->size().width(), 4, 1e-4);
  EXPECT_NEAR(o->size().height(), 1, 1e-4);
  expectPoint(o->centerPoint(), QPointF(12, 10.5));

  auto d = placed("d", 0, 0, 10, 10);
  d->rotateBoundsKnob(8, QPointF(5, 50));  // the upper-right corner turned to the top
  // The corner starts in the direction of 45 degrees and is pulled to 90, so the turn is the
  // difference of 45, not the pointer's own angle.
  EXPECT_NEAR(d->angle(), 45, 1e-3);

  for (int handle : {4, -1, 9}) {
    auto same = placed("same", 0, 0, 10, 10);
    same->rotateBoundsKnob(handle, QPointF(50, 3));
    // The centre handle and numbers outside 0 to 8 have no direction to turn from, so the
    // transform stays as it was.
    expectMatrix(*same, {10, 0, 0, 0, 10, 0});
  }
  auto centred = placed("centred", 0, 0, 10, 10);
  centred->rotateBoundsKnob(2, QPointF(5, 5));  // the pointer on the centre
  // A pointer exactly on the centre gives no direction either, and the drag is ignored.
  expectMatrix(*centred, {10, 0, 0, 0, 10, 0});
}

TEST(TransformObject, HandleHitTable) {
  struct Case {
    double angle;  // degrees, about the centre
    QPointF point;
    // The reach is a little over 3.8 screen pixels on each axis separately. At zoom 2, (51.9,
    // 41.9) is 3.8 pixels off in both x and y and still hits, though it is 5.4 away diagonally. A
    // zoom of 0 hits nothing.
    double zoom;
    int handle;
  } cases[] = {
      {0, {10, 20}, 1, 0},    {0, {30, 20}, 1, 1},    {0, {50, 20}, 1, 2},   {0, {10, 30}, 1, 3},
      {0, {50, 30}, 1, 5},    {0, {10, 40}, 1, 6},    {0, {30, 40}, 1, 7},   {0, {50, 40}, 1, 8},
      {0, {30, 30}, 1, -1},   {0, {53, 43}, 1, 8},    {0, {53, 43}, 2, -1},  {0, {51.9, 41.9}, 2, 8},
      {0, {57, 47}, 0.5, 8},  {0, {59, 40}, 0.5, -1}, {0, {54.5, 40}, 1, -1},
      {90, {20, 50}, 1, 8},  // turned a quarter: the upper-right handle is at the upper left
      {90, {40, 10}, 1, 0},   {90, {50, 40}, 1, -1},  {0, {50, 40}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " deg, point " << c.point.x() << "," << c.point.y() << " zoom "
                                    << c.zoom);
    auto o = placed("o", 10, 20, 40, 20);
    if (c.angle) o->setAngle(c.angle);
    // After a quarter turn about (30, 30) the upper-right offset (20, 10) becomes (-10, 20), so
    // handle 8 is found at (20, 50). Handle numbers stay with the local corners, not with the
    // screen.
    EXPECT_EQ(o->boundsKnobAtPoint(c.point, c.zoom), c.handle);
  }
}

TEST(TransformObject, InsideAndOnTheOutlineTable) {
  struct Case {
    // The outline band is 2 / zoom wide in local units, so it grows with the object. At zoom 10 it
    // is 0.2 local units, or 20 points at scale 100, which is why 19 hits and 21 does not.
    double scale;
    QPointF point;
    double zoom;
    // The band lies inside the edge only, so a point outside is never on the outline, however
    // near. With a zoom of 0 the inside test still works but the outline test fails.
    bool in, on;
  } cases[] = {
      {10, {0, 5}, 1, true, true},      {10, {10, 10}, 1, true, true},  // edges included
      {10, {5, 5}, 1, true, true},  // the band is 2 local units, 20 / zoom document points: all of it
      {10, {-0.1, 5}, 1, false, false}, {10, {10.01, 5}, 1, false, false},
      {10, {5, 5}, 8, true, false},     {10, {2.4, 5}, 8, true, true},    {10, {2.6, 5}, 8, true, false},
      {10, {7.6, 5}, 8, true, true},    {100, {19, 50}, 10, true, true},  {100, {21, 50}, 10, true, false},
      {100, {50, 50}, 10, true, false},  {1, {0.5, 0.5}, 1, true, true},   {10, {0, 5}, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " point " << c.point.x() << "," << c.point.y()
                                    << " zoom " << c.zoom);
    auto o = placed("o", 0, 0, c.scale, c.scale);
    EXPECT_EQ(o->isPointInObject(c.point, c.zoom), c.in);
    EXPECT_EQ(o->isPointOnObject(c.point, c.zoom), c.on);
  }
  // Turned objects test in their own axes.
  auto turned = placed("turned", 0, 0, 10, 10);
  turned->setAngle(45);
  // Half the diagonal is 7.07, so the lower tip reaches y = -2.07. The old corner at (0.2, 0.2) is
  // now outside, as 4.8 + 4.8 is more than 7.07.
  EXPECT_TRUE(turned->isPointInObject(QPointF(5, -1.5), 1));  // inside the diamond, outside the old square
  EXPECT_FALSE(turned->isPointInObject(QPointF(0.2, 0.2), 1));
}

TEST(TransformObject, CopyHasItsOwnTransform) {
  auto o = placed("o", 1, 2, 3, 4);
  auto parent = group("p", {o});
  auto copy = std::dynamic_pointer_cast<TransformObject>(o->copy());
  ASSERT_TRUE(copy);
  // The object belongs to a group, but its copy starts without one, so it can be added elsewhere
  // without touching the first parent.
  EXPECT_EQ(copy->supergroup(), nullptr);
  EXPECT_EQ(copy->name(), "o");
  EXPECT_EQ(copy->boundingBox(), o->boundingBox());
  EXPECT_NE(&copy->transform(), &o->transform());
  copy->setCenterPoint(QPointF(100, 100));
  EXPECT_EQ(o->boundingBox(), QRectF(1, 2, 3, 4));
  const HVAffineTransform* own = &o->transform();
  o->setTransform(HVAffineTransform::rotationTransform(1.0));
  // setTransform() writes into the transform the object already has, so a reference obtained from
  // transform() stays valid and shows the new values.
  EXPECT_EQ(&o->transform(), own);
}

TEST(TransformObject, ArchiveRoundTripAndDamage) {
  auto o = placed("layer", 10, 20, 40, 20);
  o->setAngle(30);
  // The flag is cleared before archiving to show that it is not stored: the object that comes back
  // is active again.
  o->setIsActive(false);
  const auto data = Archiver::archivedDataWithRootObject(o);
  auto back = Unarchiver::unarchiveObjectWithData<TransformObject>(data);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name(), "layer");
  EXPECT_EQ(back->transform().description(), o->transform().description());
  EXPECT_TRUE(back->isActive());
  // Each shorter prefix, down to no bytes at all, must give null and not a half-read object.
  for (size_t n = 0; n < data.size(); ++n)
    ASSERT_EQ(Unarchiver::unarchiveObjectWithData<TransformObject>({data.begin(), data.begin() + n}), nullptr) << n;
  // A plain node is no transform object.
  EXPECT_EQ(Unarchiver::unarchiveObjectWithData<TransformObject>(
                Archiver::archivedDataWithRootObject(std::make_shared<GroupObject>())),
            nullptr);
}
