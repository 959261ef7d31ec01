// The zoom, hand and crop tools driven by real mouse events on a document
// window, and the crop frame's edge hits and flips.
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "raster/OBitmap.h"
#include "support/ModuleTestSupport.h"
#include "ui/tools/CropFrame.h"
#include "ui/tools/ToolEvents.h"
#include "ToolFixtures.h"

namespace {

using toolfixtures::paletteOf;
using ViewToolsTest = toolfixtures::ToolsTest;

// The distance to an edge is multiplied by the zoom before it is held against the ten points: 8
// units away at zoom 2 is 16 and misses, 4 units is 8 and hits. Document y grows upwards, so the
// bottom edge is the one at y 100. Corner hits are two edge flags joined with a bitwise or.
TEST(CropFrame, EdgesWithinTenScreenPointsAreHitTheNearerOfEachAxisWinning) {
  const CropFrame frame(QRectF(100, 100, 200, 100));  // x 100-300, y 100-200
  struct Case {
    QPointF at;
    double zoom;
    int index;
  } cases[] = {
      {{200, 150}, 1, CropFrame::kInside},
      {{105, 150}, 1, CropFrame::kLeft},
      {{295, 150}, 1, CropFrame::kRight},
      {{200, 108}, 1, CropFrame::kBottom},
      {{200, 192}, 1, CropFrame::kTop},
      {{104, 104}, 1, CropFrame::kLeft | CropFrame::kBottom},
      {{297, 196}, 1, CropFrame::kRight | CropFrame::kTop},
      {{111, 150}, 1, CropFrame::kInside},  // 11 points away
      {{108, 150}, 2, CropFrame::kInside},  // 16 screen points at 200 %
      {{104, 150}, 2, CropFrame::kLeft},
      {{90, 150}, 1, CropFrame::kLeft},     // outside but near: still the edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y() << " @" << c.zoom);
    EXPECT_EQ(frame.indexForPoint(c.at, c.zoom), c.index);
  }
  // A frame narrower than the tolerance: at equal distances right and top win.
  EXPECT_EQ(CropFrame(QRectF(0, 0, 4, 4)).indexForPoint({2, 2}, 1), CropFrame::kRight | CropFrame::kTop);
  // Unlike the edge hits, this test has no tolerance: a point on the border counts as inside, and
  // one 0.1 to the left of it does not.
  EXPECT_TRUE(frame.pointIsInside({100, 200}, 1));
  EXPECT_FALSE(frame.pointIsInside({99.9, 150}, 1));
}

// dragIndex moves only the edges named in the index and ignores the other coordinate, as with y 0
// for the left edge. It returns the index to use from then on: the left edge taken to 350, past
// the right edge at 300, gives a frame from 300 to 350 whose dragged edge is now the right one. A
// corner can flip on both axes at once.
TEST(CropFrame, DraggingAnEdgePastItsOppositeFlipsTheFrame) {
  struct Case {
    int index;
    QPointF to;
    QRectF frame;
    int after;
  } cases[] = {
      {CropFrame::kLeft, {150, 0}, {150, 100, 150, 100}, CropFrame::kLeft},
      {CropFrame::kLeft, {350, 0}, {300, 100, 50, 100}, CropFrame::kRight},
      {CropFrame::kTop, {0, 50}, {100, 50, 200, 50}, CropFrame::kBottom},
      {CropFrame::kLeft | CropFrame::kBottom, {320, 220}, {300, 200, 20, 20}, CropFrame::kRight | CropFrame::kTop},
      {CropFrame::kRight | CropFrame::kTop, {250, 150}, {100, 100, 150, 50}, CropFrame::kRight | CropFrame::kTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Built anew for each case, because dragIndex changes the frame it is called on.
    CropFrame frame(QRectF(100, 100, 200, 100));
    EXPECT_EQ(frame.dragIndex(c.index, c.to), c.after);
    EXPECT_EQ(frame.frame(), c.frame);
  }
  // A new frame opens from its lower-left corner in any direction.
  CropFrame opening(QRectF(50, 50, 1, 1));
  // The point is 0 away from left and bottom but 1 away from right and top, so the nearer pair
  // wins although all four are within tolerance.
  int index = opening.indexForPoint({50, 50}, 1);
  EXPECT_EQ(index, CropFrame::kLeft | CropFrame::kBottom);
  // The left edge goes to 20 while the right stays at 51, a width of 31. The bottom goes to 80,
  // past the top at 51, so the frame runs from 51 to 80, a height of 29, and the dragged edge
  // becomes the top.
  index = opening.dragIndex(index, {20, 80});
  EXPECT_EQ(opening.frame(), QRectF(20, 51, 31, 29));
  EXPECT_EQ(index, CropFrame::kLeft | CropFrame::kTop);
}

TEST_F(ViewToolsTest, AZoomClickDoublesAltHalvesAndADragZoomsToItsRectangle) {
  paletteOf(view)->selectTool(ToolPalette::kZoom);
  const QPoint at(120, 90);
  // Converted before the click, since zooming changes which document point lies under the same
  // widget position.
  const QPointF docAt = docOf(at);
  click(at);
  EXPECT_DOUBLE_EQ(view->currentZoom(), 2.0);
  EXPECT_NEAR(view->visibleRect().center().x(), docAt.x(), 1.0);  // centred at the press
  click(at, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(view->currentZoom(), 1.0);
  click(at, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(view->currentZoom(), 0.5);
  // Back to 1.0, so that the 2.0 expected after the tiny drag can only come from one doubling.
  view->zoomToFactor(1.0, true);
  QApplication::processEvents();
  // Two points are a click.
  drag(at, {at + QPoint(2, 2)});
  EXPECT_DOUBLE_EQ(view->currentZoom(), 2.0);
  view->zoomToFactor(1.0, true);
  QApplication::processEvents();
  const QPoint a(60, 50), b(120, 100);
  // Document y runs against widget y, so the rectangle between the two converted corners has a
  // negative height until it is normalized.
  const QRectF target = QRectF(docOf(a), docOf(b)).normalized();
  drag(a, {QPoint(90, 70), b});
  // A plain click would stop at exactly 2.0, so a larger zoom shows that the drag was taken as a
  // rectangle.
  EXPECT_GT(view->currentZoom(), 2.0);
  EXPECT_TRUE(view->visibleRect().contains(target.center()));
  EXPECT_NEAR(view->visibleRect().center().x(), target.center().x(), 2.0);
}

TEST_F(ViewToolsTest, TheHandKeepsTheDocumentPointUnderTheMouse) {
  view->zoomToFactor(3.0, true);
  QApplication::processEvents();
  paletteOf(view)->selectTool(ToolPalette::kHand);
  const QPoint from(150, 120), to(110, 90);
  // Read before the drag; afterwards the same document point must lie under the new mouse
  // position. Without scrolling, the x at the end position would be off by 40 / 3, about 13 units,
  // far beyond the 0.5 allowed.
  const QPointF grabbed = docOf(from);
  const QPointF centre = view->visibleRect().center();
  drag(from, {QPoint(130, 100), to});
  EXPECT_NEAR(docOf(to).x(), grabbed.x(), 0.5);
  EXPECT_NEAR(docOf(to).y(), grabbed.y(), 0.5);
  EXPECT_NE(view->visibleRect().center(), centre);
}

// A new crop frame spans the drag exactly, whichever way it opens, at every
// zoom, also when the button is released before the tracking loop's first tick.
TEST_F(ViewToolsTest, ACropDragFromAToBFramesExactlyAToBEvenReleasedAtOnce) {
  paletteOf(view)->selectTool(ToolPalette::kCrop);
  // One drag opens to the right and the other to the left, so a result that depends on the
  // direction shows up.
  const std::pair<QPoint, QPoint> drags[] = {{QPoint(30, 40), QPoint(230, 190)}, {QPoint(230, 30), QPoint(40, 180)}};
  for (double zoom : {1.0, 2.0, 0.5})
    for (const auto& [a, b] : drags)
      for (bool quick : {true, false}) {
        if (!quick && zoom != 1.0) continue;  // slow drags take long
        SCOPED_TRACE(testing::Message() << "zoom " << zoom << " from " << a.x() << "," << a.y() << (quick ? " quick" : ""));
        view->zoomToFactor(zoom, false);
        QApplication::processEvents();
        // A frame left from the previous round could be hit by the press and then be moved or
        // reshaped instead of a new one being drawn.
        bitmap()->resetCropFrame();
        if (quick)
          quickDrag(a, b);
        else
          drag(a, {b});
        const QRectF frame = bitmap()->cropFrame();
        EXPECT_EQ(frame, QRectF(docOf(a), docOf(b)).normalized());
        // At zoom 2 the 200-pixel drag must give a width of 100 units, at zoom 0.5 a width of 400.
        EXPECT_DOUBLE_EQ(frame.width(), std::abs(b.x() - a.x()) / zoom);
        EXPECT_DOUBLE_EQ(frame.height(), std::abs(b.y() - a.y()) / zoom);
      }
}

TEST_F(ViewToolsTest, CropDragsDrawMoveAndReshapeTheFrameAndTheCropButtonCrops) {
  ToolPalette* p = paletteOf(view);
  p->selectTool(ToolPalette::kCrop);
  const QPoint a(60, 160), b(200, 60);
  drag(a, {QPoint(100, 120), b});
  const QRectF drawn = bitmap()->cropFrame();
  EXPECT_EQ(drawn, QRectF(docOf(a), docOf(b)).normalized());
  EXPECT_EQ(view->selectedTool(), ToolPalette::kCrop);
  EXPECT_TRUE(p->cropButton()->isEnabled());

  // Inside, away from the edges: the whole frame moves.
  const QPoint inside = localOf(drawn.center());
  drag(inside, {inside + QPoint(10, 5), inside + QPoint(20, 10)});
  const QRectF moved = bitmap()->cropFrame();
  EXPECT_NEAR(moved.width(), drawn.width(), 1e-6);
  EXPECT_NEAR(moved.left() - drawn.left(), 20, 1.0);
  // The mouse went down by 10 pixels, which is -10 in document y.
  EXPECT_NEAR(moved.top() - drawn.top(), -10, 1.0);
  // Near the left edge: only that edge moves.
  const QPoint edge = localOf(QPointF(moved.left() + 3, moved.center().y()));
  // The press is 3 units inside the edge and the mouse ends 30 to the left of it. The edge lands
  // under the mouse and does not keep the 3-unit offset, so the frame grows by 30 - 3 = 27.
  drag(edge, {edge + QPoint(-10, 0), edge + QPoint(-30, 0)});
  const QRectF widened = bitmap()->cropFrame();
  EXPECT_NEAR(widened.right(), moved.right(), 1e-6);
  EXPECT_NEAR(widened.width(), moved.width() + 27, 1.0);  // the edge jumps to the mouse
  EXPECT_EQ(widened.height(), moved.height());
  // Outside: a new frame.
  const QPoint outside = localOf(QPointF(widened.right() + 30, widened.top() - 30));
  drag(outside, {outside + QPoint(10, 10), outside + QPoint(20, 20)});
  EXPECT_NEAR(bitmap()->cropFrame().width(), 20, 1.0);

  // The checks above need no module and have already run; only the crop itself is skipped when it
  // can't be loaded.
  if (!testsupport::loadBuiltModule("Resample")) GTEST_SKIP() << "no crop engine";
  auto layer = view->toProcessLayer();
  ASSERT_TRUE(layer);
  const QRectF box = layer->boundingBox();
  const QRectF cut(box.left() + 20, box.top() + 10, 60, 40);
  bitmap()->setCropFrame(std::make_shared<CropFrame>(cut));
  // The frame was set directly and not drawn with the tool, so the button is brought up to date by
  // hand; a disabled button would swallow the click.
  p->updateButtons();
  QTest::mouseClick(p->cropButton(), Qt::LeftButton);
  // The frame is gone as soon as the click returns, while the new pixels may arrive later, which
  // is why the size is waited for below.
  EXPECT_FALSE(bitmap()->hasCropFrame());
  // Both conditions are polled for up to five seconds, and the bitmap is asked of the layer on
  // each poll, so a replaced bitmap is seen too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return document->isIdle() && layer->bitmap()->pixelsWide() == 60; }, 5000));
  EXPECT_EQ(layer->bitmap()->pixelsHigh(), 40);
}

}  // namespace
