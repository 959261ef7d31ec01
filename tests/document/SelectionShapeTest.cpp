// User paths, Bezier editing and shapes, the selection base, text outlines.
#include <gtest/gtest.h>

#include <QPainter>

#include "SelectionFixtures.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/MarqueeQuery.h"
#include "document/selections/TextMarquee.h"
#include "platform/Graphics.h"

using namespace selfix;

// frame() spans the stored points, control points included, while boundingBoxForTransform()
// follows the drawn curve after the transform, so the second box can be smaller than the first.
TEST(UserPath, FramesAndTightBoxes) {
  UserPath p;
  // An empty path has no points to measure, so both calls must give a zero rectangle at the
  // origin.
  EXPECT_EQ(p.frame(), QRectF());
  EXPECT_EQ(p.boundingBoxForTransform(HVAffineTransform()), QRectF(0, 0, 0, 0));
  p.moveTo({0, 0});
  p.curveTo({0, 10}, {10, 10}, {10, 0});
  EXPECT_EQ(p.frame(), QRectF(0, 0, 10, 10));
  const QRectF box = p.boundingBoxForTransform(HVAffineTransform());
  // With y values 0, 10, 10, 0 the curve peaks at t = 0.5, where y = 3/8 * 10 + 3/8 * 10 = 7.5.
  // The control points at 10 count only in frame().
  EXPECT_FLOAT_EQ(box.height(), 7.5f);  // the stationary point of a curve with a = 0
  EXPECT_FLOAT_EQ(box.width(), 10.0f);
  // Through a rotation by 90 degrees the curve's height becomes its width.
  const QRectF turned = p.boundingBoxForTransform(HVAffineTransform::rotationTransform(2 * std::atan(1.0)));
  EXPECT_NEAR(turned.width(), 7.5, 1e-5);
  // A quarter turn sends (x, y) to (-y, x), so heights 0 to 7.5 become x values -7.5 to 0.
  EXPECT_NEAR(turned.x(), -7.5, 1e-5);

  UserPath one;
  one.moveTo({3, 4});
  // A lone moveto has no size but keeps its place: the box sits at (3, 4), not at the origin as
  // for an empty path.
  EXPECT_EQ(one.frame(), QRectF(3, 4, 0, 0));
  EXPECT_EQ(one.boundingBoxForTransform(HVAffineTransform()), QRectF(3, 4, 0, 0));
}

TEST(UserPath, PointsAnchorsAndEditing) {
  UserPath p;
  p.moveTo({0, 0});
  p.curveTo({1, 1}, {2, 1}, {3, 0});
  p.curveTo({4, -1}, {5, -1}, {6, 0});
  // One start and two curves give 7 points, with anchors at the multiples of 3. Indices 7 and -1
  // lie outside the path and count as no anchor.
  const struct { int i; bool anchor; } cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {6, true}, {7, false}, {-1, false}};
  for (auto c : cases) EXPECT_EQ(p.isAnchorPoint(c.i), c.anchor) << c.i;
  // Reading past the last point gives (0, 0) and does not fail.
  EXPECT_EQ(p.pointAtIndex(9), QPointF(0, 0));
  p.setPoint({4, 2}, 3);  // the anchor drags both neighbours by (1, 2)
  EXPECT_EQ(p.pointAtIndex(2), QPointF(3, 3));
  EXPECT_EQ(p.pointAtIndex(4), QPointF(5, 1));
  p.setPoint({9, 9}, 2);  // a control point moves alone
  EXPECT_EQ(p.pointAtIndex(3), QPointF(4, 2));
  // The moved control point (9, 9) sets the right and top edges, and the untouched point 5 at (5,
  // -1) sets the bottom, so the height is 9 - (-1) = 10.
  EXPECT_EQ(p.frame(), QRectF(0, -1, 9, 10));
  p.setPoint({1, 1}, 12);  // outside: nothing

  UserPath small;
  small.moveTo({0, 0});
  small.lineTo({1, 0});
  small.lineTo({1, 1});
  small.lineTo({0, 1});
  small.closePath();
  small.closePath();
  // Four points take 8 bytes each and six operators one byte each, which leaves 32 bytes that do
  // not depend on the path. The count of six includes the second closePath, so a repeated close is
  // stored again.
  EXPECT_EQ(small.memorySize() - 4 * 8 - 6, 32);
}

// The path has 1000 subpaths of one moveto and four linetos: 5 operators and 10 coordinates each,
// 5000 and 10000 in total.
TEST(UserPath, LongPathsGoOutInPiecesEndingBeforeAMoveto) {
  UserPath p;
  for (int s = 0; s < 1000; ++s) {
    p.moveTo({float(s), 0});
    for (int k = 0; k < 4; ++k) p.lineTo({float(s), float(k + 1)});
  }
  const auto pieces = p.pieces();
  ASSERT_GT(pieces.size(), 1u);
  int ops = 0, coords = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // A piece starts at the operator where the previous one ended, so the pieces join without gap
    // or overlap. It must also start with a moveto, as a lineto needs a current point.
    EXPECT_EQ(pieces[i].op, ops);
    EXPECT_EQ(p.operators()[pieces[i].op], UserPath::kMoveTo);
    if (i + 1 < pieces.size()) {
      EXPECT_GT(pieces[i].coordCount, UserPath::kPieceCoordinates);
      // A piece may end only before a moveto, so it can pass the limit by at most one subpath,
      // which is 10 coordinates here. The last piece is exempt because it takes whatever is left.
      EXPECT_LE(pieces[i].coordCount, UserPath::kPieceCoordinates + 10);
    }
    ops += pieces[i].opCount;
    coords += pieces[i].coordCount;
  }
  EXPECT_EQ(ops, 5000);
  EXPECT_EQ(coords, 10000);
  Graphics g;
  p.uappend(g);
  QRectF box;
  ASSERT_TRUE(g.pathBBox(box));
  // Subpaths stand at x = 0 to 999 and rise to y = 4, so this box shows that both the first and
  // the last piece reached the graphics path.
  EXPECT_EQ(box, QRectF(0, 0, 999, 4));
}

TEST(BezierMarquee, AddingAndMovingKnobs) {
  // Knob positions are passed in document coordinates, while the path stores them relative to the
  // anchor (10, 20): a knob at (14, 24) is stored as (4, 4).
  BezierMarquee m(QPointF(10, 20));
  EXPECT_EQ(m.name(), "Bezier path");
  EXPECT_EQ(m.userPath().pointCount(), 0);
  EXPECT_EQ(m.anchor(), QPointF(10, 20));
  // The first knob only starts the path, so there is no handle to drag yet and the result is -1.
  EXPECT_EQ(m.addKnobAtPoint({10, 20}), -1);
  // The second knob completes a curve with points 0 to 3. The result 4 is one past them and names
  // the outgoing handle of the new anchor, which has no stored point until another curve follows.
  EXPECT_EQ(m.addKnobAtPoint({14, 24}), 4);
  EXPECT_EQ(m.selectedKnob(), 3);
  m.moveKnob(2, {13, 26});  // the incoming control point of the curve
  EXPECT_EQ(m.addKnobAtPoint({20, 20}), 7);
  // The new first control point mirrors point 2 about point 3.
  EXPECT_EQ(m.userPath().pointAtIndex(4), QPointF(5, 2));
  m.moveKnob(7, {22, 22});  // the unstored outgoing handle of the last anchor
  // The handle goes to (12, 2) in path coordinates. Its mirror image about the anchor (10, 0) is
  // (8, -2), which becomes the incoming control point.
  EXPECT_EQ(m.userPath().pointAtIndex(5), QPointF(8, -2));
  m.moveKnob(3, {15, 25});  // an anchor and both its control points
  EXPECT_EQ(m.userPath().pointAtIndex(2), QPointF(4, 7));
  EXPECT_EQ(m.userPath().pointAtIndex(4), QPointF(6, 3));
  // The reach shrinks as the zoom grows. Point 5 is 2.5 units away in x, which is near enough at
  // zoom 1 but not at zoom 2, where the anchor 0.5 away is found instead.
  EXPECT_EQ(m.knobAtPoint({20.5, 19.5}, 1), 5);  // the handle at (18, 18) comes first
  EXPECT_EQ(m.knobAtPoint({20.5, 19.5}, 2), 6);
  EXPECT_EQ(m.selectedKnob(), 6);
  EXPECT_EQ(m.knobAtPoint({40, 40}, 1), -1);
}

TEST(BezierMarquee, ShapesAndTheirParameters) {
  auto e = BezierMarquee::initEllipticMarqueeWithAnchor({0, 0});
  // One start point and four curves of three points each make 13. The round radius, inner radius
  // and point count belong to other shapes and read as 0 for an ellipse.
  EXPECT_EQ(e->userPath().pointCount(), 13);
  EXPECT_EQ(e->pointCount(), 0);
  EXPECT_EQ(e->roundRadius(), 0);
  EXPECT_EQ(e->innerRadius(), 0);
  EXPECT_EQ(e->name(), "Ellipse");
  BezierMarquee r;
  // A radius above 0.5 is cut to 0.5, where the corners from both ends of a side meet. Zero or
  // less gives the plain rectangle type 2 instead of the rounded type 3.
  const struct { double r; int type; double round; } rounds[] = {{0.25, 3, 0.25}, {0.75, 3, 0.5}, {0, 2, 0}, {-1, 2, 0}};
  for (auto c : rounds) {
    r.buildRoundRectangularPathWithRadius(c.r);
    EXPECT_EQ(r.bezierType(), c.type) << c.r;
    EXPECT_NEAR(r.roundRadius(), c.round, 1e-6) << c.r;
  }
  r.buildStarPathWithInnerRadius(0.3, 14);
  // The 43 points are one start plus 3 * 14.
  EXPECT_EQ(r.userPath().pointCount(), 43);
  EXPECT_NEAR(r.innerRadius(), 0.3, 1e-6);
  EXPECT_EQ(r.pointCount(), 14);
  r.buildStarPathWithInnerRadius(0.3, 0);
  // A star of 0 points is raised to 1.
  EXPECT_EQ(r.pointCount(), 1);
  r.buildStarPathWithInnerRadius(0.3, 14);
  r.moveKnob(0, {0, 2});
  // Moving a knob by hand turns the star into a free path of type 0, so its shape parameters no
  // longer apply and read as 0.
  EXPECT_EQ(r.bezierType(), 0);
  EXPECT_EQ(r.innerRadius(), 0);
  // A flat path has a box one unit beyond the line on each side.
  BezierMarquee line;
  line.userPath().moveTo({0, 5});
  line.userPath().lineTo({10, 5});
  EXPECT_EQ(line.untransformedBoundingBox(), QRectF(-1, 4, 12, 2));
}

TEST(Marquee, DefaultsPhaseAntsAndHitTolerance) {
  Marquee m(QPointF(3, 4));
  EXPECT_EQ(m.marqueeType(), 0);
  EXPECT_EQ(m.intensity(), 1.0);
  EXPECT_FALSE(m.isOutline());
  EXPECT_EQ(m.smoothstep(), 0.0);
  EXPECT_EQ(m.anchor(), QPointF(3, 4));
  auto whole = weights(m.maskForLayer(layer72(5, 5)), 5, 5);
  // A marquee without a shape selects the whole layer at full weight.
  EXPECT_EQ(whole, std::vector<int>(25, 255));

  while (Marquee::phase() % 8 != 5) Marquee::incPhase();
  // The phase is shared by all marquees and may stand anywhere when this test starts, so the loop
  // steps it to 5 in a cycle of 8, giving 5 / 8 = 0.625.
  EXPECT_EQ(Marquee::phaseFraction(), 0.625);

  auto a = ellipse({20, 20}, 10, 10);
  auto s = ellipse({20, 20}, 10, 10);
  auto i = ellipse({20, 20}, 10, 10);
  s->setMarqueeType(1);
  i->setMarqueeType(2);
  EXPECT_EQ(a->antPhase(0.25), 0.25);
  // Ants of a subtracting marquee run the other way, so the phase becomes 1 - 0.25. Intersecting
  // marquees are told apart by dashes of half the length.
  EXPECT_EQ(s->antPhase(0.25), 0.75);
  EXPECT_EQ(i->antDashLength(2), a->antDashLength(2) / 2);
  place(*s, {20, 20}, -10, 10);  // mirrored: back to the add direction
  EXPECT_EQ(s->antPhase(0.25), 0.25);

  // The tolerance is a constant distance on screen, between 5.4 and 5.6 pixels. At zoom 4 that is
  // about 1.4 document units beyond the right edge at x = 30, at zoom 0.5 about 11.
  for (double zoom : {0.5, 1.0, 4.0}) {
    EXPECT_TRUE(a->isPointOnObject({30 + 5.4 / zoom, 20}, zoom)) << zoom;
    EXPECT_FALSE(a->isPointOnObject({30 + 5.6 / zoom, 20}, zoom)) << zoom;
  }
  EXPECT_TRUE(a->isPointInObject({20, 20}, 1));
  // This point lies inside the bounding box but outside the ellipse, as 0.95² + 0.95² is greater
  // than 1.
  EXPECT_FALSE(a->isPointInObject({29.5, 29.5}, 1));
}

TEST(Marquee, CombinedIcons) {
  const QRectF frame(0, 0, 40, 40);
  auto add = rectangle({10, 20}, 10, 20);   // left half
  auto sub = rectangle({10, 10}, 10, 10);   // lower-left quarter
  auto inter = rectangle({20, 30}, 20, 10);  // upper half
  sub->setMarqueeType(1);
  inter->setMarqueeType(2);
  // Image rows count down from the top while the test points use y upwards, so y = 35 in a 40
  // pixel icon is row 4.
  auto alpha = [](const QImage& im, int x, int y) { return qAlpha(im.pixel(x, im.height() - 1 - y)); };
  const QImage icon = Marquee::iconWithSizeForMarquees({40, 40}, {sub, add, inter}, frame);
  EXPECT_EQ(alpha(icon, 5, 35), 255);   // added and in the upper half
  EXPECT_EQ(alpha(icon, 5, 5), 0);      // subtracted
  EXPECT_EQ(alpha(icon, 5, 25), 255);
  EXPECT_EQ(alpha(icon, 30, 35), 0);    // never added
  const QImage holes = Marquee::iconWithSizeForMarquees({40, 40}, {sub}, frame);
  EXPECT_EQ(alpha(holes, 5, 5), 0);
  // Without an adding shape the combination starts from the full frame, and the subtracting shape
  // cuts a hole in it.
  EXPECT_EQ(alpha(holes, 30, 30), 255);
  // A shape twice as wide as high fills the width and sits in the middle.
  const QImage wide = rectangle({0, 0}, 20, 10)->iconWithSize({40, 40});
  EXPECT_EQ(alpha(wide, 1, 20), 255);
  EXPECT_EQ(alpha(wide, 38, 20), 255);
  // The 40 by 20 shape covers y = 10 to 30 of the icon, so rows 5 and 34 fall in the empty bands.
  EXPECT_EQ(alpha(wide, 20, 5), 0);
  EXPECT_EQ(alpha(wide, 20, 34), 0);
}

namespace {
// Stands in for a document view: it answers both query interfaces itself and lets a test set the
// active list directly. The selected list serves for layers and marquees alike.
struct View : DocumentQuery, MarqueeQuery {
  GroupObjectList active, selected;
  int tool = 0;
  Document* document() const override { return nullptr; }
  DocumentQuery* viewController() override { return this; }
  const GroupObjectList& selectedLayers() const override { return selected; }
  void notifyMayChange() override {}
  void makeActive(const GroupObjectList&) override {}
  const GroupObjectList& activeMarquees() const override { return active; }
  const GroupObjectList& selectedMarquees() const override { return selected; }
  int selectedTool() const override { return tool; }
};
// Draws onto a transparent image, so a single pixel with alpha above 0 proves that the marquee
// painted something.
bool drawsSomething(Marquee& m, View* view) {
  QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  m.drawAtZoom(painter, 1, QRectF(0, 0, 60, 60), view);
  painter.end();
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (qAlpha(image.pixel(x, y))) return true;
  return false;
}
}  // namespace

TEST(Marquee, DrawsOnlyWhenShownAndLongPathsStillOnTimerPasses) {
  auto m = ellipse({30, 30}, 20, 20);
  View view;
  EXPECT_FALSE(drawsSomething(*m, &view));  // not among the view's active selections
  view.active = {m};
  EXPECT_TRUE(drawsSomething(*m, &view));
  // Being in the view's active list is not enough, as the marquee's own active flag must be set
  // too.
  m->setIsActive(false);
  EXPECT_FALSE(drawsSomething(*m, &view));
  m->setIsActive(true);

  auto longPath = std::make_shared<BezierMarquee>();
  longPath->userPath().moveTo({5, 5});
  // With the moveto this makes kLongPathPoints + 1 points, zigzagging between x = 5 and 55 so that
  // the outline is well inside the image.
  for (int i = 0; i < PathMarquee::kLongPathPoints; ++i) longPath->userPath().lineTo({5 + 50.0f * (i % 2), 5 + i * 0.005f});
  view.active = {longPath};
  Marquee::setTimerRedraw(true);
  Marquee::setAnimatesBitmapAnts(false);
  // A long path is skipped only when a timer pass meets switched-off bitmap ants. Turning on the
  // animation or leaving the timer pass makes it appear again.
  EXPECT_FALSE(drawsSomething(*longPath, &view));
  Marquee::setAnimatesBitmapAnts(true);
  EXPECT_TRUE(drawsSomething(*longPath, &view));
  // Both switches are static, so they are left off here for tests that run later in the same
  // process.
  Marquee::setTimerRedraw(false);
  Marquee::setAnimatesBitmapAnts(false);
  EXPECT_TRUE(drawsSomething(*longPath, &view));
}

TEST(TextMarquee, OutlinesOfAPostScriptFont) {
  // rfind with position 0 tests for a prefix, so a longer family name that begins this way also
  // passes.
  EXPECT_EQ(Graphics::resolvedFamilyForFont("Times-Roman").rfind("Nimbus Roman", 0), 0u);
  EXPECT_EQ(Graphics::resolvedFamilyForFont("Helvetica-Bold").rfind("Nimbus Sans", 0), 0u);
  TextMarquee t(QPointF(10, 10));
  EXPECT_EQ(t.stringValue(), "Text");
  EXPECT_EQ(t.name(), "Text");
  EXPECT_EQ(t.fontName(), "Times-Roman");
  EXPECT_EQ(t.fontSize(), 24);
  const QRectF box = t.untransformedBoundingBox();
  EXPECT_NEAR(box.width(), 44, 3);  // "Text" in Times at 24 points
  EXPECT_NEAR(box.height(), 16, 2);
  EXPECT_NEAR(box.y(), 0, 0.5);     // the baseline; overshoots only, no descenders
  t.setFont("", 12);
  // An empty font name keeps the current font.
  EXPECT_EQ(t.fontName(), "Times-Roman");

  t.setStringValue("abc");
  const double w0 = t.untransformedBoundingBox().width();
  t.setCharacterSpacing(10);
  // Three letters have two gaps between them, so a spacing of 10 widens the outline by 20. Space
  // after the last letter does not count.
  EXPECT_NEAR(t.untransformedBoundingBox().width() - w0, 20, 1e-3);

  t.setStringValue("");
  EXPECT_EQ(t.untransformedBoundingBox(), QRectF(0, 0, 0, 0));
  // Empty text selects nothing and gives a null mask, so callers must check the pointer before
  // using it.
  EXPECT_EQ(t.maskForLayer(layer72(40, 40)), nullptr);

  t.setStringValue("I");
  t.setFont("Helvetica", 40);
  auto mask = t.maskForLayer(layer72(60, 60));
  ASSERT_TRUE(mask);
  const auto w = weights(mask, 60, 60);
  // The index is row * width + column. The text starts at x = 10, so column 15 is 5 units into the
  // letter and column 30 lies beyond it.
  EXPECT_EQ(w[25 * 60 + 10 + 5], 255);  // inside the stem of the I
  EXPECT_EQ(w[25 * 60 + 10 + 20], 0);
}

#include "document/masks/MutableIntensityMap.h"

TEST(MarqueeGroup, ShrinkMapTrimsToTheNonZeroArea) {
  auto m = MutableIntensityMap::initWithSize(10, 10);
  const unsigned char one = 200;
  m->compositeMax(&one, 3, 7, 1, 1);
  // shrinkMap may make this pointer refer to another map, so it gets its own variable of the base
  // type.
  std::shared_ptr<IntensityMap> map = m;
  int x = -1, y = -1;
  shrinkMap(map, x, y);
  EXPECT_EQ(map->width(), 1);
  EXPECT_EQ(map->height(), 1);
  // The offsets tell where the trimmed map lay in the larger one; without them its position would
  // be lost.
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 7);
  unsigned char v = 0;
  map->getRow(&v, 0, 0, 1);
  EXPECT_EQ(v, 200);

  std::shared_ptr<IntensityMap> zero = MutableIntensityMap::initWithSize(6, 4);
  shrinkMap(zero, x, y);
  // A map of zeros shrinks to a single cell, so the result still has a width and height of at
  // least 1.
  EXPECT_EQ(zero->width() * zero->height(), 1);

  auto full = MutableIntensityMap::initWithSize(3, 2);
  const unsigned char block[6] = {1, 1, 1, 1, 1, 1};
  full->compositeMax(block, 0, 0, 3, 2);
  std::shared_ptr<IntensityMap> same = full;
  shrinkMap(same, x, y);
  // When there is nothing to trim the same map object stays in place, and the offsets are set to 0
  // over the values of the call before.
  EXPECT_EQ(same.get(), full.get());
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}
