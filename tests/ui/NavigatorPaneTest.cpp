// The navigator pane: the rectangle rule of a new zoom, the rectangle that
// follows scrolling and zoom, dragging to scroll, drawing to zoom, and the
// thumbnail's place in the pane.
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

#include "platform/NotificationCenter.h"
#include "ui/inspectors/Navigator.h"
#include "ui/inspectors/NavigatorView.h"
#include "ui/window/DocView.h"
#include "InspectorFixtures.h"

namespace {

TEST(NavigatorGeometry, AnchorIsTheCornerOppositeThePoint) {
  const QRectF r(10, 10, 20, 10);  // x 10..30, y 10..20
  const struct { QPointF point; QPointF anchor; } cases[] = {
      {{29, 19}, {10, 10}},  // nearer right and top: left and bottom
      {{11, 11}, {30, 20}},
      {{20, 15}, {30, 20}},  // exactly halfway: the right and top edges
      {{40, 0}, {10, 20}}};
  for (const auto& c : cases) EXPECT_EQ(NavigatorView::anchorFromRectangle(r, c.point), c.anchor) << c.point.x();
}

TEST(NavigatorGeometry, RectangleForAnchorKeepsTheAspectInsideTheConstraint) {
  const QRectF paper(0, 0, 100, 80);
  const struct { QPointF anchor, point; double aspect; QRectF expected; } cases[] = {
      {{10, 10}, {50, 50}, 2.0, {10, 10, 40, 20}},    // dx/dy = 1 ≤ 2: width dx
      {{10, 10}, {90, 20}, 2.0, {10, 10, 20, 10}},    // dx/dy = 8: height dy
      {{60, 60}, {20, 40}, 1.0, {40, 40, 20, 20}},    // left and below the anchor
      {{10, 10}, {300, 10}, 1.0, {10, 10, 0, 0}},     // zero dy counts as above the aspect
      {{10, 10}, {300, 300}, 1.0, {10, 10, 70, 70}}}; // clamped into the paper first
  for (const auto& c : cases)
    EXPECT_EQ(NavigatorView::rectangleForAnchor(c.anchor, c.point, c.aspect, paper), c.expected) << c.point.x();
}

class NavigatorPane : public inspectorfixtures::ActiveDocument {
 protected:
  void SetUp() override {
    ActiveDocument::SetUp();
    view->window()->resize(300, 260);
    view->window()->show();
    pane.box()->show();
    pane.activate();
    QApplication::processEvents();
  }
  void TearDown() override {
    pane.deactivate();
    pane.box()->hide();
    ActiveDocument::TearDown();
  }
  NavigatorView& nav() { return *pane.navigator(); }
  // View coordinates are y-up; events are y-down.
  QPoint qt(QPointF p) { return QPoint(int(std::lround(p.x())), int(std::lround(nav().height() - p.y()))); }
  void refresh() {
    QTest::qWait(20);
    QApplication::processEvents();
    QApplication::processEvents();
  }
  Navigator pane;
};

TEST_F(NavigatorPane, RectangleFollowsScrollingAndZoom) {
  refresh();
  ASSERT_TRUE(nav().hasCache());
  const double zoom = nav().zoom();
  ASSERT_GT(zoom, 0);
  view->zoomToFactor(4.0, true, QPointF(20, 20));
  refresh();
  QRectF visible = view->visibleRect();
  QRectF dash = nav().dash();
  EXPECT_NEAR(dash.width(), nav().zoom() * visible.width(), 1e-6);
  EXPECT_NEAR(dash.x(), nav().paper().x() + nav().zoom() * (visible.x() - view->canvas().x()), 1e-6);
  view->scrollToCenterAt(60, 40);
  refresh();
  visible = view->visibleRect();
  dash = nav().dash();
  EXPECT_NEAR(dash.center().x(), nav().paper().x() + nav().zoom() * (visible.center().x() - view->canvas().x()), 1e-6);
  EXPECT_NEAR(dash.center().y(), nav().paper().y() + nav().zoom() * (visible.center().y() - view->canvas().y()), 1e-6);
}

TEST_F(NavigatorPane, DraggingTheRectangleScrollsAndStopsAtTheEdge) {
  view->zoomToFactor(4.0, true, QPointF(20, 20));
  refresh();
  const QRectF dash = nav().dash(), paper = nav().paper();
  const QPointF inside = dash.center();
  QTest::mousePress(&nav(), Qt::LeftButton, {}, qt(inside));
  QTest::mouseMove(&nav(), qt(inside + QPointF(1000, 0)));
  EXPECT_NEAR(nav().dash().right(), paper.right(), 1e-6);  // stopped at the edge
  QTest::mouseMove(&nav(), qt(inside + QPointF(999, 0)));
  EXPECT_NEAR(nav().dash().right(), paper.right(), 1e-6);  // still beyond the point where it stopped
  QTest::mouseRelease(&nav(), Qt::LeftButton, {}, qt(inside + QPointF(999, 0)));
  refresh();
  EXPECT_NEAR(view->visibleRect().right(), view->canvas().right(), 1.0);
}

TEST_F(NavigatorPane, DrawingARectangleZoomsToItsShare) {
  view->zoomToFactor(4.0, true, QPointF(60, 45));  // the rectangle in the upper right
  refresh();
  const QRectF paper = nav().paper(), dash = nav().dash();
  const QPointF press(paper.left() + 2, paper.bottom() + 2);
  ASSERT_FALSE(dash.contains(press));
  const QPointF anchor = NavigatorView::anchorFromRectangle(dash, press);
  QTest::mousePress(&nav(), Qt::LeftButton, {}, qt(press));
  const QPointF to(paper.left() + paper.width() / 4, paper.bottom() + 2);
  QTest::mouseMove(&nav(), qt(to));
  const QRectF drawn = nav().dash();
  EXPECT_EQ(drawn, NavigatorView::rectangleForAnchor(anchor, to, dash.width() / dash.height(), paper));
  QTest::mouseRelease(&nav(), Qt::LeftButton, {}, qt(to));
  const double f = std::min(drawn.width() / paper.width(), drawn.height() / paper.height());
  EXPECT_NEAR(view->currentZoom(), std::clamp(1 / f, 0.125, 64.0), 0.01);
  EXPECT_FALSE(nav().hasCache());  // until the next notice
}

TEST_F(NavigatorPane, WithoutADocumentWindowNothingIsShownOrMoved) {
  env.context = nullptr;
  pane.changedMainWindow();
  refresh();
  EXPECT_FALSE(nav().hasCache());
  QTest::mouseClick(&nav(), Qt::LeftButton, {}, QPoint(50, 50));  // no crash, nothing to scroll
  EXPECT_EQ(nav().context(), nullptr);
}

TEST_F(NavigatorPane, ThumbnailIsCentredInsideThePane) {
  refresh();
  const QRectF paper = nav().paper();
  EXPECT_NEAR(paper.center().x(), nav().width() / 2.0, 0.5);
  EXPECT_NEAR(paper.center().y(), nav().height() / 2.0, 0.5);
  EXPECT_LE(paper.width(), nav().width());
  EXPECT_TRUE(pane.box()->rect().contains(nav().geometry()));
  EXPECT_LE(pane.box()->minimumSizeHint().width(), 260);
}

}  // namespace
