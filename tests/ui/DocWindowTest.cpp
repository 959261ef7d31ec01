// The document window: sizes from the frame and document size maths, the
// rulers and scroll bars around the document area, the controls below it.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "document/documents/Document.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"
#include "ui/window/RulerView.h"
#include "WindowFixtures.h"

namespace {

// Opens a two-layer document of 400 by 300 for each fixture test and checks the window built
// around it. SetUp walks from the document to its view, then from the view to the window and
// scroll view, so both ASSERTs must pass before the next step follows a pointer. The tests then
// resize the window, switch the rulers or cache a rectangle, and read back the geometry or state
// that results. The last test needs no document: it works on a static flag of DocWindow and has to
// leave it as it found it.
class DocWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document = uifixtures::openTwoLayerDocument(400, 300);
    ASSERT_TRUE(document);
    view = uifixtures::viewOf(*document);
    ASSERT_TRUE(view);
    window = view->docWindow();
    scroll = view->scrollView();
  }
  void TearDown() override {
    // This default is static and outlives the window, so it is switched back on for the next test;
    // the ruler geometry test expects a window that opens with its rulers showing.
    BitmapScroll::setHasRulersByDefault(true);
    uifixtures::closeAll(document);
  }

  // Declared first and therefore destroyed last, after the shared pointer to the document has been
  // released.
  uifixtures::WindowScope windows;
  std::shared_ptr<Document> document;
  // Borrowed pointers, filled in by SetUp in this order; the fixture deletes none of them.
  DocView* view = nullptr;
  DocWindow* window = nullptr;
  BitmapScroll* scroll = nullptr;
};

TEST_F(DocWindowTest, OpensShowingTheWholeDocumentAtOneHundredPercent) {
  EXPECT_TRUE(window->isVisible());
  EXPECT_DOUBLE_EQ(view->currentZoom(), 1.0);
  EXPECT_EQ(view->zoomPopUp()->currentText(), "100%");
  // The document area is exactly the viewport, which shows the whole bounding box.
  const QSizeF area = window->docSizeFromFrameSize(QSizeF(window->size()));
  EXPECT_EQ(QSizeF(scroll->viewport()->size()), area);
  EXPECT_EQ(area, document->boundingBox().size());
  EXPECT_TRUE(view->visibleRect().contains(document->boundingBox()));
  // The "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it as it stands,
  // and Qt draws a mark there only while isWindowModified() is true.
  EXPECT_EQ(window->windowTitle(), "two.tiff[*]");
  EXPECT_FALSE(window->isWindowModified());
}

TEST_F(DocWindowTest, RulersAndScrollBarsSurroundTheDocumentArea) {
  RulerView* h = view->horizontalRuler();
  RulerView* v = view->verticalRuler();
  ASSERT_TRUE(h && v);
  EXPECT_TRUE(h->isVisible() && v->isVisible());
  const QRect vp = scroll->viewport()->geometry();
  // The rulers lie outside the viewport and touch it: 46 high above it, 31 wide to its left. Each
  // is as long as the viewport side it measures, so neither covers the corner where they would
  // meet.
  EXPECT_EQ(h->geometry(), QRect(vp.x(), vp.y() - 46, vp.width(), 46));
  EXPECT_EQ(v->geometry(), QRect(vp.x() - 31, vp.y(), 31, vp.height()));
  EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
  // mapTo gives the bar's position in the scroll view's coordinates, whatever container holds the
  // bar. QRect::bottom() is the last row inside, y + height - 1, so the bar may begin on that row
  // at the earliest.
  EXPECT_GE(scroll->horizontalScrollBar()->mapTo(scroll, QPoint(0, 0)).y(), vp.bottom());
  EXPECT_GE(scroll->verticalScrollBar()->mapTo(scroll, QPoint(0, 0)).x(), vp.right());
  // The controls sit below the scroll view, none clipped.
  EXPECT_EQ(scroll->geometry().bottom() + 1, window->controlBar()->geometry().top());
  for (QWidget* control : {static_cast<QWidget*>(view->zoomPopUp()), static_cast<QWidget*>(view->killButton())}) {
    EXPECT_TRUE(window->controlBar()->rect().contains(control->geometry())) << control->objectName().toStdString();
    EXPECT_GE(control->width(), control->minimumSizeHint().width()) << control->objectName().toStdString();
  }
  EXPECT_FALSE(view->killButton()->isEnabled());
}

TEST_F(DocWindowTest, FrameAndDocumentSizesInvertEachOtherWithAndWithoutRulers) {
  for (bool rulers : {true, false}) {
    scroll->setRulersVisible(rulers);
    // The size of 1 by 1 shows that the conversions do not clamp to the window's minimum, and the
    // fractional one that they do not round.
    for (QSizeF doc : {QSizeF(400, 300), QSizeF(1, 1), QSizeF(1234.5, 77.25)}) {
      const QSizeF frame = window->frameSizeForDocSize(doc);
      EXPECT_EQ(window->docSizeFromFrameSize(frame), doc);
      EXPECT_EQ(scroll->contentSizeForFrameSize(scroll->frameSizeForContentSize(doc)), doc);
    }
  }
  scroll->setRulersVisible(true);
  // The same 500 by 400 frame is measured both ways, so the difference is just what the rulers
  // take: 31 in width and 46 in height.
  const QSizeF with = scroll->contentSizeForFrameSize(QSizeF(500, 400));
  scroll->setRulersVisible(false);
  const QSizeF without = scroll->contentSizeForFrameSize(QSizeF(500, 400));
  EXPECT_EQ(without - with, QSizeF(31, 46));
  // Hidden rulers take no room: the viewport follows.
  window->resize(window->width() + 1, window->height());
  // The resize above adds a pixel because Qt sends no resize event for an unchanged size.
  EXPECT_EQ(QSizeF(scroll->viewport()->size()), window->docSizeFromFrameSize(QSizeF(window->size())));
  EXPECT_FALSE(view->horizontalRuler()->isVisible());
}

TEST_F(DocWindowTest, SizeFrameFromDocRaisesEachDimensionToTheMinimum) {
  // The dimensions are treated separately: 10 is raised to the minimum width while 900 stays. The
  // size given becomes the window's own size, with nothing added for rulers or controls.
  window->sizeFrameFromDoc(QSizeF(10, 900));
  EXPECT_EQ(window->size(), QSize(window->minimumWidth(), 900));
  EXPECT_GE(window->minimumWidth(), DocWindow::kMinimumWidth);
  window->sizeFrameFromDoc(QSizeF(700, 12));
  EXPECT_EQ(window->size(), QSize(700, DocWindow::kMinimumHeight));
}

TEST_F(DocWindowTest, AtItsMinimumWidthTheControlsBelowKeepTheirWidth) {
  window->sizeFrameFromDoc(QSizeF(10, 300));
  // Lets pending layout work finish before the geometry is read.
  QApplication::processEvents();
  int right = 0;
  for (auto* control : window->controlBar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_GE(control->width(), control->minimumSizeHint().width());
    EXPECT_GE(control->x(), right);  // no overlap, left to right
    right = control->geometry().right();
  }
  EXPECT_LE(right, window->controlBar()->width());
}

TEST_F(DocWindowTest, CachesOnlyRectanglesWithAnAreaRounded) {
  window->cacheImageInRect(QRectF(10, 10, 50, 0));
  EXPECT_TRUE(window->cachedRect().isNull());
  window->cacheImageInRect(QRectF(10.7, 20.2, 30.4, 40.6));
  // The size goes to the nearest whole number, 30.4 to 30 and 40.6 to 41, and the left edge 10.7
  // goes down to 10. The top of 19 equals the bottom edge, 20.2 + 40.6 = 60.8, cut to 60, less the
  // 41 rows.
  EXPECT_EQ(window->cachedRect(), QRect(10, 19, 30, 41));
  EXPECT_EQ(window->cachedImage().size(), QSize(30, 41));
  window->discardCachedImage();
  EXPECT_TRUE(window->cachedRect().isNull());
}

TEST_F(DocWindowTest, ADisabledWindowNeverConsultsItsOwnerOnAFrameChange) {
  const QRectF canvas = view->canvas();
  window->enableDisplay(false);
  window->setFrame(QRect(window->pos(), QSize(900, 700)), true);
  EXPECT_EQ(view->canvas(), canvas);
  window->enableDisplay(true);
  // The same frame as before is set again: it has to take effect now although the size is not new,
  // since the disabled window left the canvas alone the first time.
  window->setFrame(QRect(window->pos(), QSize(900, 700)), true);
  EXPECT_GT(view->canvas().width(), canvas.width());
}

TEST_F(DocWindowTest, TheWindowForwardsTheContextQueriesToItsView) {
  DocumentQuery* context = window;
  EXPECT_EQ(context->viewController(), view);
  EXPECT_EQ(context->document(), document.get());
  EXPECT_EQ(window->toProcessLayer(), view->toProcessLayer());
  // Compares addresses: the window hands out the view's own list, not a copy of it.
  EXPECT_EQ(&window->activeLayers(), &view->activeLayers());
  EXPECT_EQ(window->visibleRect(), view->visibleRect());
}

TEST(DocWindowReleasing, StopAndResumeReleasing) {
  EXPECT_TRUE(DocWindow::isReleasing());
  DocWindow::stopReleasing();
  EXPECT_FALSE(DocWindow::isReleasing());
  DocWindow::resumeReleasing();  // a cancelled quit
  EXPECT_TRUE(DocWindow::isReleasing());
}

}  // namespace
