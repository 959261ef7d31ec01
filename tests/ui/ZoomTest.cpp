// Zoom, canvas and window fitting; scrolling; coordinates between the
// window, the bitmap view, the rulers and the document.
#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "document/documents/Document.h"
#include "kit/MemoryManagement.h"
#include "platform/NotificationCenter.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"
#include "ui/window/RulerView.h"
#include "WindowFixtures.h"

namespace {

// Opens real document windows from generated TIFF files and checks that zoom, canvas, scroll bars,
// rulers and window placement agree with one another. The fixture opens a 400 × 300 document
// before a test and closes it afterwards; the tests then drive the DocView and compare its answers
// with values worked out from the document's bounding box and the window's size. The tests outside
// the fixture open their own documents, so they hold a WindowScope themselves, which must exist
// before the document is opened. Autozoom and the cascade point belong to DocView as a whole and
// carry over from one test to the next, so a test that changes autozoom has to put it back.
class ZoomTest : public ::testing::Test {
 protected:
  // Replaces both members together, since the view belongs to the document it was taken from. A
  // failed ASSERT here returns from open() only: called from SetUp it keeps the test body from
  // running, called from a body it does not stop the lines after the call.
  void open(int w, int h) {
    document = uifixtures::openTwoLayerDocument(w, h);
    ASSERT_TRUE(document);
    view = uifixtures::viewOf(*document);
    ASSERT_TRUE(view);
  }
  void SetUp() override { open(400, 300); }
  // Runs while the WindowScope member is still alive, so the windows close with the view maker
  // installed. closeAll accepts null, so this also works when open() failed.
  void TearDown() override {
    uifixtures::closeAll(document);
    DocView::setDoesAutozoom(true);
  }
  QStringList popupTitles() const {
    QStringList out;
    for (int i = 0; i < view->zoomPopUp()->count(); ++i) out << view->zoomPopUp()->itemText(i);
    return out;
  }

  // Declared before the document so that it is built first and destroyed last: the view maker is
  // in place when SetUp opens the file and goes only after the fixture's reference to the
  // document.
  uifixtures::WindowScope windows;
  std::shared_ptr<Document> document;
  // Not owned: viewOf hands out a plain pointer into the document's list of views. Fetch it again
  // whenever the document is replaced.
  DocView* view = nullptr;
};

TEST_F(ZoomTest, FactorsBecomeThousandthsBetweenAnEighthAndSixtyFour) {
  struct Case {
    double factor, zoom;
  };
  const double before = 0.75;
  // 0.1 and 100 are pulled to the limits 0.125 and 64. Digits past the thousandth are cut, not
  // rounded: 1.2346 is 1234.6 thousandths and becomes 1.234, not 1.235. The negative factors -1
  // and -0.001 are ignored, unlike -2, which asks for a fit.
  for (const Case& k : {Case{0.1, 0.125}, Case{100, 64}, Case{0.5005, 0.5}, Case{1.2346, 1.234}, Case{0.57, 0.57},
                        Case{64, 64}, Case{0.125, 0.125}, Case{-1, before}, Case{-0.001, before}}) {
    // Starts each case from 0.75, which no valid case gives as its result, so an ignored factor
    // can be told from one that was clamped or applied.
    view->zoomToFactor(before, false);
    view->zoomToFactor(k.factor, false);
    EXPECT_DOUBLE_EQ(view->currentZoom(), k.zoom) << "factor " << k.factor;
  }
}

TEST_F(ZoomTest, MinusTwoFitsTheDocumentIntoTheWindow) {
  view->docWindow()->resize(500, 350);
  view->zoomToFactor(-2.0, false);
  // The window's size includes more than the document's area, so the fit is computed from what
  // docSizeFromFrameSize leaves of it.
  const QSizeF area = view->docWindow()->docSizeFromFrameSize(QSizeF(view->docWindow()->size()));
  const QSizeF box = document->boundingBox().size();
  const double fit = std::min(area.width() / box.width(), area.height() / box.height());
  // The tighter direction decides, and the result is rounded down to a thousandth. A fit of 0.8437
  // gives 0.843; rounding up to 0.844 would make the document larger than the area.
  EXPECT_DOUBLE_EQ(view->currentZoom(), std::floor(fit * 1000) / 1000);
  EXPECT_TRUE(view->visibleRect().adjusted(-1, -1, 1, 1).contains(document->boundingBox()));
}

// Fitting leaves nothing to scroll: the document fills the area in one
// direction and lies inside it in the other, without a pixel over.
TEST_F(ZoomTest, FittingLeavesNoScrollBarRange) {
  int checked = 0;
  // The shapes make either direction the tight one: 1200 × 800 in a 640 × 640 window is bound by
  // its width, 333 × 777 by its height. The odd sizes give fits that are not whole thousandths.
  for (QSize image : {QSize(400, 300), QSize(1200, 800), QSize(3000, 2000), QSize(333, 777), QSize(1001, 999)}) {
    open(image.width(), image.height());
    for (QSize window : {QSize(500, 350), QSize(713, 491), QSize(640, 640), QSize(1003, 601)}) {
      SCOPED_TRACE(testing::Message() << image.width() << "x" << image.height() << " in " << window.width() << "x"
                                      << window.height());
      view->docWindow()->resize(window);
      view->zoomToFactor(-2.0, false);
      // A maximum of 0 means the bar has nowhere to go. Even one pixel of excess from rounding the
      // zoom or the canvas size would show up here.
      EXPECT_EQ(view->scrollView()->horizontalScrollBar()->maximum(), 0);
      EXPECT_EQ(view->scrollView()->verticalScrollBar()->maximum(), 0);
      EXPECT_TRUE(view->visibleRect().contains(document->boundingBox()));
      ++checked;
    }
    uifixtures::closeAll(document);
  }
  // 5 images × 4 windows, so the test cannot pass by having skipped combinations.
  EXPECT_EQ(checked, 20);
}

TEST_F(ZoomTest, ThePopUpShowsTheZoomAndInsertsAnItemForOneItLacks) {
  const QStringList items = popupTitles();
  view->zoomToFactor(1.5, false);
  QStringList with = items;
  // The list is ordered by zoom, so 150% belongs directly before 200%.
  with.insert(items.indexOf("200%"), "150%");
  EXPECT_EQ(popupTitles(), with);
  EXPECT_EQ(view->zoomPopUp()->currentText(), "150%");
  // The value -1 marks an item that was inserted for the current zoom; the 33% item below carries
  // it too.
  EXPECT_EQ(view->zoomPopUp()->currentData().toInt(), -1);
  // Choosing the inserted item in the open pop-up changes nothing.
  view->zoomPopUp()->showPopup();
  // Return picks the current row in the open list, which is the inserted item. Its -1 must not
  // reach the zoom as a factor.
  QTest::keyClick(view->zoomPopUp()->view(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(view->currentZoom(), 1.5);
  EXPECT_EQ(popupTitles(), with);
  // The next zoom change removes it.
  QTest::keyClick(view->zoomPopUp(), Qt::Key_Down);
  // Down moves from the inserted 150% to its neighbour 200%, which is a regular item, so the
  // inserted one is no longer needed.
  EXPECT_DOUBLE_EQ(view->currentZoom(), 2.0);
  EXPECT_EQ(popupTitles(), items);
  view->zoomToFactor(0.333, false);
  // The label shows whole percents only; the zoom behind it is 0.333.
  EXPECT_EQ(view->zoomPopUp()->currentText(), "33%");
  EXPECT_EQ(view->zoomPopUp()->currentData().toInt(), -1);
}

TEST_F(ZoomTest, ChoosingAPopUpItemZoomsAboutTheCentre) {
  const QPointF centre = view->centerPoint();
  view->zoomPopUp()->setFocus();
  QTest::keyClick(view->zoomPopUp(), Qt::Key_Down);  // 100 % → 200 %
  EXPECT_DOUBLE_EQ(view->currentZoom(), 2.0);
  EXPECT_NEAR(view->centerPoint().x(), centre.x(), 1.0);
  EXPECT_NEAR(view->centerPoint().y(), centre.y(), 1.0);
  // lastZoom keeps the zoom that was left, here the opening 100%, and toggleZoom goes back to it.
  EXPECT_DOUBLE_EQ(view->lastZoom(), 1.0);
  view->toggleZoom();
  EXPECT_DOUBLE_EQ(view->currentZoom(), 1.0);
}

TEST_F(ZoomTest, TheCanvasHoldsTheBoundingBoxCentredAndFillsTheWindow) {
  const QRectF box = document->boundingBox();
  // At 0.125 the 400 × 300 box covers only 50 × 37.5 screen pixels, so the canvas has to reach
  // well beyond it; at 3.0 the box takes 1200 × 900 and mostly sets the canvas size itself.
  for (double zoom : {0.125, 0.5, 1.0, 3.0}) {
    view->zoomToFactor(zoom, false, box.center());
    const QRectF canvas = view->canvas();
    EXPECT_TRUE(canvas.contains(box)) << zoom;
    EXPECT_NEAR(canvas.center().x(), box.center().x(), 1e-6) << zoom;
    EXPECT_NEAR(canvas.center().y(), box.center().y(), 1e-6) << zoom;
    const QSizeF area = view->docWindow()->docSizeFromFrameSize(QSizeF(view->docWindow()->size()));
    // The canvas is measured in document units, so it is multiplied by the zoom before it is
    // compared with the window's area in pixels.
    EXPECT_GE(canvas.width() * zoom, area.width() - 1e-6) << zoom;
    EXPECT_GE(canvas.height() * zoom, area.height() - 1e-6) << zoom;
  }
  // A window larger than the document: the canvas grows, the document centred.
  view->zoomToFactor(1.0, false);
  view->docWindow()->resize(900, 700);
  EXPECT_GT(view->canvas().width(), box.width());
  EXPECT_NEAR(view->canvas().center().x(), box.center().x(), 1e-6);
}

TEST_F(ZoomTest, ScrollToCenterClampsAtTheCanvasEdges) {
  view->zoomToFactor(4.0, false);
  const QRectF canvas = view->canvas();
  struct Case {
    QPointF asked;
    QPointF origin;  // where the visible area's corner ends (NaN: the centre is the point)
  };
  // Scrolling does not change the size of the visible area, so one reading at this zoom serves all
  // the cases.
  const QSizeF v = view->visibleRect().size();
  const double nan = std::nan("");
  // The first two cases run into opposite corners. The third clamps x at the left edge while y
  // still centres on 150, which shows that the axes are limited separately; the last one is free
  // in both.
  for (const Case& k : {Case{{-1000, -1000}, canvas.topLeft()},
                        Case{{1e6, 1e6}, QPointF(canvas.right() - v.width(), canvas.bottom() - v.height())},
                        Case{{-1000, 150}, QPointF(canvas.left(), nan)}, Case{{200, 150}, QPointF(nan, nan)}}) {
    view->scrollToCenterAt(k.asked.x(), k.asked.y());
    const QRectF shown = view->visibleRect();
    const double x = std::isnan(k.origin.x()) ? k.asked.x() - v.width() / 2 : k.origin.x();
    const double y = std::isnan(k.origin.y()) ? k.asked.y() - v.height() / 2 : k.origin.y();
    // Scroll bars stop at whole pixels, so the origin may be off by half a pixel, which at zoom 4
    // is 0.125 document units.
    EXPECT_NEAR(shown.x(), x, 0.5 / 4) << k.asked.x() << "," << k.asked.y();
    EXPECT_NEAR(shown.y(), y, 0.5 / 4) << k.asked.x() << "," << k.asked.y();
  }
}

TEST_F(ZoomTest, ZoomingToARectangleFillsTheVisibleAreaAndStopsAtSixtyFour) {
  view->zoomToSelection(QRectF(150, 100, 50, 25));
  const QRectF v = view->visibleRect();
  // Only the tighter direction has to fill the area, hence the larger of the two ratios. If the
  // visible area were 50 × 40, they would be 1 and 0.625.
  EXPECT_NEAR(std::max(50 / v.width(), 25 / v.height()), 1.0, 0.01);
  EXPECT_NEAR(v.center().x(), 175, 1);
  // Filling a 500-pixel area with 0.01 units would take a factor of 50000, so the upper limit
  // applies.
  view->zoomToSelection(QRectF(200, 150, 0.01, 0.01));
  EXPECT_DOUBLE_EQ(view->currentZoom(), 64);
}

TEST_F(ZoomTest, ViewAndDocumentCoordinatesRoundTripThroughScrollingRulersAndZoom) {
  BitmapView* bitmap = view->bitmapView();
  RulerView* hr = view->horizontalRuler();
  RulerView* vr = view->verticalRuler();
  struct Case {
    double zoom;
    QPointF centre, point;
  };
  for (const Case& k : {Case{1, {200, 150}, {10.5, 20.25}}, Case{2, {120, 90}, {120, 90}}, Case{0.5, {200, 150}, {399, 1}},
                        Case{8, {333, 222}, {330.125, 224.5}}, Case{0.125, {0, 0}, {250, 50}}}) {
    SCOPED_TRACE(testing::Message() << "zoom " << k.zoom);
    view->zoomToFactor(k.zoom, false, k.centre);
    // A null view means window coordinates, which is why the same point can be mapped into the
    // rulers from the window below.
    const QPointF inWindow = bitmap->convertPointToView(k.point, nullptr);
    const QPointF back = bitmap->convertPointFromView(inWindow, nullptr);
    EXPECT_NEAR(back.x(), k.point.x(), 1e-3);
    EXPECT_NEAR(back.y(), k.point.y(), 1e-3);
    // In view space the point lies at zoom × (p − canvas origin), which is
    // where the rulers put it.
    const QPointF viewPoint = (k.point - view->canvas().topLeft()) * view->currentZoom();
    const QPointF local = bitmap->convertPointToView(k.point, bitmap);
    // convertPointToView gives a position in the widget, which depends on the scrolling;
    // localToView turns it into one on the whole canvas, which is what the formula yields.
    EXPECT_NEAR(bitmap->localToView(local).x(), viewPoint.x(), 1e-3);
    EXPECT_NEAR(bitmap->localToView(local).y(), viewPoint.y(), 1e-3);
    const QPointF onH = hr->mapFrom(view->docWindow(), inWindow);
    const QPointF onV = vr->mapFrom(view->docWindow(), inWindow);
    EXPECT_NEAR(hr->clientLocation(onH.x()), viewPoint.x(), 1e-3);
    EXPECT_NEAR(vr->clientLocation(onV.y()), viewPoint.y(), 1e-3);
    // Rectangles: there and back.
    const QRectF r(k.point, QSizeF(3, 2));
    const QRectF rb = bitmap->convertViewRectToDoc(bitmap->convertDocRectToView(r));
    EXPECT_NEAR(rb.x(), r.x(), 1e-3);
    EXPECT_NEAR(rb.width(), r.width(), 1e-3);
  }
}

// Each ruler number is the document position under it, in the ruler's
// unit, at every zoom, unit and scroll position; labels stay apart on the
// screen and step evenly.
TEST_F(ZoomTest, RulerNumbersReadTheDocumentPositionUnderThem) {
  // Larger than the window, so that from 100% upwards the visible area lies wholly inside the
  // document. The range check on the labels below relies on this.
  open(1200, 800);
  view->docWindow()->resize(700, 500);
  BitmapView* bitmap = view->bitmapView();
  QWidget* window = view->docWindow();
  const QRectF box = document->boundingBox();
  const QString units[] = {"Inches", "Centimeters", "Points", "Picas"};
  const QPointF centres[] = {box.topLeft(), box.center(), box.bottomRight() - QPointF(10, 10)};
  for (double zoom : {0.25, 0.5, 1.0, 2.0, 4.0, 16.0})
    for (const QPointF& centre : centres)
      for (const QString& unit : units) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom << " unit " << unit.toStdString() << " centre "
                                        << centre.x() << "," << centre.y());
        view->zoomToFactor(zoom, false, centre);
        const double ppu = RulerView::pointsPerUnit(unit);
        for (RulerView* ruler : {view->horizontalRuler(), view->verticalRuler()}) {
          const bool horizontal = ruler->orientation() == RulerView::Orientation::Horizontal;
          ruler->setMeasurementUnits(unit);
          // The document position at a ruler pixel, read through the window.
          const auto under = [&](double pixel) {
            const QPointF inWindow = ruler->mapTo(window, horizontal ? QPointF(pixel, 0) : QPointF(0, pixel));
            // A ruler fixes only one coordinate. The other is taken from the middle of the bitmap
            // view, so the converted point lies over the bitmap and not in the ruler's strip.
            const QPointF inView = bitmap->mapTo(window, QPointF(bitmap->width() / 2.0, bitmap->height() / 2.0));
            const QPointF doc = bitmap->convertPointFromView(
                horizontal ? QPointF(inWindow.x(), inView.y()) : QPointF(inView.x(), inWindow.y()), nullptr);
            return horizontal ? doc.x() : doc.y();
          };
          std::vector<std::pair<double, double>> labels;  // pixel, number
          for (const RulerView::Mark& m : ruler->marks())
            if (!m.label.isEmpty()) labels.push_back({m.pixel, m.label.toDouble()});
          ASSERT_GE(labels.size(), 2u) << (horizontal ? "horizontal" : "vertical");
          for (const auto& [pixel, number] : labels) {
            // Allows half a screen pixel in document units: 2 at zoom 0.25, about 0.03 at zoom 16.
            EXPECT_NEAR(number * ppu, under(pixel), 1e-6 + 0.5 / zoom) << "label " << number << " at " << pixel;
            if (zoom >= 1) {  // the visible area lies inside the document
              EXPECT_GE(number * ppu, box.left() - 1e-6);
              EXPECT_LE(number * ppu, (horizontal ? box.right() : box.bottom()) + 1e-6);
            }
          }
          const double step = labels[1].second - labels[0].second;
          for (size_t i = 1; i < labels.size(); ++i) {
            EXPECT_NEAR(labels[i].second - labels[i - 1].second, step, 1e-9);
            // Labels must be at least 50 screen pixels apart whatever the zoom, so the step
            // between the numbers has to change with it.
            EXPECT_GE(std::fabs(labels[i].first - labels[i - 1].first), 50 - 1e-6);
          }
        }
      }
  // At 200 % one centimetre is 2 × 72 / 2.54 screen pixels.
  view->zoomToFactor(2.0, false, box.center());
  RulerView* h = view->horizontalRuler();
  h->setMeasurementUnits("Centimeters");
  std::vector<double> at;
  for (const RulerView::Mark& m : h->marks())
    if (!m.label.isEmpty()) at.push_back(m.pixel);
  ASSERT_GE(at.size(), 2u);
  // About 56.7 pixels, just over the 50 that labels need, so they step by a single centimetre
  // here.
  EXPECT_NEAR(at[1] - at[0], 2 * 72 / 2.54, 1e-3);
}

TEST_F(ZoomTest, ScrollingIsAnnouncedUnlessTheScrollViewIsQuiet) {
  int scrolled = 0;
  // The callback writes to a local variable, so the observer has to be removed before the test
  // returns.
  NotificationCenter::defaultCenter().addObserver(this, "DocScrolled", view->docWindow(),
                                                  [&](const Notification&) { ++scrolled; });
  view->zoomToFactor(4.0, false);
  // Zooming may scroll as well; the count starts again so that only the bar's own moves are
  // counted.
  scrolled = 0;
  QScrollBar* bar = view->scrollView()->horizontalScrollBar();
  bar->setValue(bar->value() + 10);
  EXPECT_EQ(scrolled, 1);
  view->scrollView()->setQuiet(true);
  bar->setValue(bar->value() + 10);
  EXPECT_EQ(scrolled, 1);
  view->scrollView()->setQuiet(false);
  // The wheel scrolls a window without a tool.
  const int before = view->scrollView()->verticalScrollBar()->value();
  // An angle delta of -120 is one notch of a common wheel, turned towards the user, which scrolls
  // down. The pixel delta stays empty, as with a plain mouse.
  QWheelEvent wheel(QPointF(50, 50), view->bitmapView()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->bitmapView(), &wheel);
  EXPECT_GT(view->scrollView()->verticalScrollBar()->value(), before);
  NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ZoomTest, RulersToggleWithoutChangingTheWindowFrame) {
  const QSize frame = view->docWindow()->size();
  view->toggleRulers();
  EXPECT_FALSE(view->scrollView()->rulersVisible());
  EXPECT_FALSE(view->horizontalRuler()->isVisible());
  EXPECT_EQ(view->docWindow()->size(), frame);
  view->toggleRulers();
  EXPECT_TRUE(view->horizontalRuler()->isVisible());
}

TEST(Autozoom, WindowsOpenAtTheFirstHalvingThatFitsTheScreen) {
  uifixtures::WindowScope windows;
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  struct Case {
    int w, h;
    double zoom;
  };
  // A document a quarter of the screen opens at 100 %, one twice its size
  // at 1/4 (the frame adds rulers and bars), one nine times as wide at
  // the least zoom, cut to the screen.
  for (const Case& k : {Case{screen.width() / 4, screen.height() / 4, 1.0}, Case{screen.width() * 2, screen.height() * 2, 0.25},
                        Case{screen.width() * 9, 100, 0.125}}) {
    auto document = uifixtures::openTwoLayerDocument(k.w, k.h);
    ASSERT_TRUE(document);
    DocView* view = uifixtures::viewOf(*document);
    EXPECT_DOUBLE_EQ(view->currentZoom(), k.zoom) << k.w;
    EXPECT_LE(view->docWindow()->width(), screen.width()) << k.w;
    // A window opened at 100% gets 200% as its other zoom, and one opened smaller gets 100%, so
    // toggleZoom changes something from the start.
    EXPECT_DOUBLE_EQ(view->lastZoom(), k.zoom == 1.0 ? 2.0 : 1.0);
    EXPECT_FALSE(view->isFirstActivation());
    uifixtures::closeAll(document);
  }
  DocView::setDoesAutozoom(false);
  auto document = uifixtures::openTwoLayerDocument(screen.width() * 2, screen.height() * 2);
  EXPECT_DOUBLE_EQ(uifixtures::viewOf(*document)->currentZoom(), 1.0);
  uifixtures::closeAll(document);
  // The setting is shared by all windows, so leaving it off would change how documents open in
  // later tests.
  DocView::setDoesAutozoom(true);
}

TEST(EmptyDocument, FittingNothingLeavesTheZoom) {
  uifixtures::WindowScope windows;
  auto document = allocWithDedicatedZone<Document>();
  // This document does not come from a file, so its window has to be asked for explicitly.
  document->spawnView();
  DocView* view = uifixtures::viewOf(*document);
  ASSERT_TRUE(view);
  view->zoomToFactor(2.0, false);
  // Without layers there is no size to divide the window's area by, so the request to fit must
  // leave the 2.0 set above.
  view->zoomToFactor(-2.0, false);
  EXPECT_DOUBLE_EQ(view->currentZoom(), 2.0);
  EXPECT_EQ(view->toProcessLayer(), nullptr);
  EXPECT_FALSE(view->colorAt(QPointF(0, 0)));
  uifixtures::closeAll(document);
}

TEST(Cascade, EachWindowOpensBesideThePrevious) {
  uifixtures::WindowScope windows;
  auto first = uifixtures::openTwoLayerDocument(100, 80);
  auto second = uifixtures::openTwoLayerDocument(100, 80);
  const QPoint a = uifixtures::viewOf(*first)->docWindow()->pos();
  const QPoint b = uifixtures::viewOf(*second)->docWindow()->pos();
  // Only the distance between the windows is checked, because the cascade point is shared and its
  // start depends on the windows opened before.
  EXPECT_EQ(b - a, QPoint(22, 22));
  // The stored point is where the next window goes, already one step past the second.
  EXPECT_EQ(DocView::cascadePoint(), QPointF(b + QPoint(22, 22)));
  uifixtures::closeAll(first);
  uifixtures::closeAll(second);
}

// Windows too big or cascaded too far for the screen stay inside its free
// area: the cascade goes back to the top left, and no window is larger
// than the area.
TEST(Cascade, EveryWindowLiesInsideTheScreensFreeArea) {
  uifixtures::WindowScope windows;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  std::vector<std::shared_ptr<Document>> documents;
  bool wrapped = false;
  QPoint last(-1, -1);
  // Open until the cascade has gone back once (a few times the height of
  // the area in steps).
  std::vector<QSize> sizes = {QSize(300, 200), QSize(3000, 3000)};
  // Appends 700 × 500 until there are 40 sizes, keeping the first two. The 3000 × 3000 document
  // tests the limit on window size, the rest move the cascade along.
  sizes.resize(40, QSize(700, 500));
  for (QSize size : sizes) {
    if (wrapped) break;
    documents.push_back(uifixtures::openTwoLayerDocument(size.width(), size.height()));
    ASSERT_TRUE(documents.back());
    const QWidget* window = uifixtures::viewOf(*documents.back())->docWindow();
    SCOPED_TRACE(testing::Message() << documents.size() << ": " << window->x() << "," << window->y() << " "
                                    << window->width() << "x" << window->height() << " in " << area.width() << "x"
                                    << area.height());
    // frameGeometry includes the window's frame, so the decoration has to lie inside the area too.
    EXPECT_TRUE(area.contains(window->frameGeometry()));
    // A window further left than the one before means the cascade has gone back. The starting
    // value of -1 keeps the first window from counting, and the comparison has to come before last
    // is updated.
    wrapped = wrapped || (last.x() >= 0 && window->pos().x() < last.x());
    last = window->pos();
  }
  EXPECT_TRUE(wrapped) << "the cascade never went back to the top left";
  for (auto& d : documents) uifixtures::closeAll(d);
  DocView::setDoesAutozoom(true);
}

}  // namespace
