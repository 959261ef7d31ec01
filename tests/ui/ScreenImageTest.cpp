// The screen image of a window on a document opened from a TIFF: pixel for
// pixel the layers composited by the raster code over the checkerboard.
#include <QCheckBox>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "raster/HVAffineTransform.h"
#include "raster/HVDisplayBitmap.h"
#include "raster/OBitmap.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"
#include "WindowFixtures.h"

namespace {

// Checks what a document window paints against an image composed separately from the same layers.
// The fixture opens a two-layer document; expected() builds the wanted picture with
// HVDisplayBitmap, and shown() grabs what the view really paints. Many tests change the paper
// colour without a redraw and then look at single pixels: the old colour proves that the kept
// screen image was reused, the new one that it was composed again. Since grabbing paints the view,
// shown() is also called just to bring the screen image up to date.
class ScreenImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document = uifixtures::openTwoLayerDocument(200, 150);
    ASSERT_TRUE(document);
    view = uifixtures::viewOf(*document);
    ASSERT_TRUE(view);
  }
  void TearDown() override { uifixtures::closeAll(document); }

  // What the window must show: the checkerboard, each layer from the
  // bottom up placed at zoom × (its origin − canvas origin) − visible
  // origin, and the main layer's frame (two layers).
  QImage expected(bool interpolate) const {
    const QRectF v = view->bitmapView()->visibleRect();
    HVDisplayBitmap screen(int(v.width()), int(v.height()));
    screen.clear();
    const double z = view->currentZoom();
    const QPointF c = view->canvas().topLeft();
    const auto layers = document->pureLayerSet();  // top first
    // Walked backwards because the set is top first and each layer must be drawn over those below
    // it.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      const QPointF o = (*it)->boundingBox().topLeft();
      // The offset is already in screen pixels, so the scale is appended to act on the layer's own
      // pixels and not on the offset. At zoom 0.5, a layer 40 units right of the canvas origin
      // with the view scrolled by 10 lands at 0.5 × 40 − 10 = 10.
      HVAffineTransform m = HVAffineTransform::translationTransform(z * (o.x() - c.x()) - v.x(), z * (o.y() - c.y()) - v.y());
      m.appendScaleBy(z);
      if (interpolate)
        screen.interpolateOver(*(*it)->bitmap(), m);
      else
        screen.compositeOver(*(*it)->bitmap(), m);
      // The front layer comes last in this loop, so its frame lies over everything else.
      if (*it == layers.front()) screen.drawFrame(true, false, *(*it)->bitmap(), m);
    }
    // Both images are brought to one format, because QImage's == is false for different formats
    // even when the colours agree.
    return screen.image().convertToFormat(QImage::Format_ARGB32);
  }

  QImage shown() const {
    const QRectF v = view->bitmapView()->visibleRect();
    return view->bitmapView()->grab(QRect(0, 0, int(v.width()), int(v.height()))).toImage().convertToFormat(
        QImage::Format_ARGB32);
  }

  // Declared before the document, so it is destroyed after it.
  uifixtures::WindowScope windows;
  std::shared_ptr<Document> document;
  DocView* view = nullptr;
};

TEST_F(ScreenImageTest, EqualsTheLayersCompositedOverTheCheckerboard) {
  struct Case {
    double zoom;
    bool interpolate;
  };
  for (const Case& k : {Case{1.0, false}, Case{0.5, false}, Case{0.5, true}, Case{2.0, false}}) {
    SCOPED_TRACE(testing::Message() << "zoom " << k.zoom << " interpolate " << k.interpolate);
    view->interpolateSwitch()->setChecked(k.interpolate);
    view->zoomToFactor(k.zoom, false, document->boundingBox().center());
    ASSERT_DOUBLE_EQ(view->currentZoom(), k.zoom);
    const QImage want = expected(k.interpolate), got = shown();
    // Equal sizes are required first, as the loops read both images at the same coordinates.
    // Counting the differences then gives one failure per case instead of one per pixel.
    ASSERT_EQ(got.size(), want.size());
    int differing = 0;
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x)
        if (got.pixel(x, y) != want.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(ScreenImageTest, BackgroundIsPaperColourThenCanvasColoursThenTheBuiltInPattern) {
  // At half size the document leaves canvas free around it, so the top-left pixel shows
  // background.
  view->zoomToFactor(0.5, false, document->boundingBox().center());
  const Color red = Color::calibratedRGB(1, 0, 0, 1), blue = Color::calibratedRGB(0, 0, 1, 1);
  const QRgb builtIn = qRgb(255, 199, 84), builtIn2 = qRgb(255, 149, 0);
  struct Case {
    std::optional<Color> paper, c1, c2;
    QRgb corner;  // the top-left pixel: canvas, off the document
  };
  // A corner of 0 stands for "either built-in colour"; it cannot clash with a real one, since qRgb
  // sets alpha to 255. The third case shows that one canvas colour without the other is not enough
  // to replace the pattern.
  for (const Case& k : {Case{red, blue, blue, qRgb(255, 0, 0)}, Case{{}, blue, blue, qRgb(0, 0, 255)},
                        Case{{}, blue, {}, 0}, Case{{}, {}, {}, 0}}) {
    view->setPaperColor(k.paper);
    DocView::setDefaultCanvasColors(k.c1, k.c2);
    view->displayView();
    const QRgb corner = shown().pixel(0, 0);
    if (k.corner)
      EXPECT_EQ(corner, k.corner);
    else
      EXPECT_TRUE(corner == builtIn || corner == builtIn2);
  }
  // These defaults are static, so they would otherwise carry over into later tests.
  DocView::setDefaultCanvasColors({}, {});
  view->setPaperColor({});
}

TEST_F(ScreenImageTest, KeptCacheIsShownWithoutRecompositing) {
  view->zoomToFactor(0.5, false, document->boundingBox().center());  // (0, 0) shows the canvas
  const QImage before = shown();
  // While the cache is kept, even displayView must leave the old pixel in place; once it is
  // released, the same call brings out the green paper.
  view->setKeepsCache(true);
  view->setPaperColor(Color::calibratedRGB(0, 1, 0, 1));
  view->displayView();
  EXPECT_EQ(shown().pixel(0, 0), before.pixel(0, 0));
  view->setKeepsCache(false);
  view->displayView();
  EXPECT_EQ(shown().pixel(0, 0), qRgb(0, 255, 0));
  view->setPaperColor({});
}

TEST_F(ScreenImageTest, AResizeMakesAScreenImageOfTheNewVisibleSize) {
  shown();
  ASSERT_TRUE(view->screenImage());
  DocWindow* window = view->docWindow();
  window->resize(window->width() + 120, window->height() + 60);
  // The resize drops the old screen image at once, and the next paint makes one of the new size.
  EXPECT_EQ(view->screenImage(), nullptr);
  shown();
  ASSERT_TRUE(view->screenImage());
  const QRectF v = view->bitmapView()->visibleRect();
  EXPECT_EQ(view->screenImage()->pixelsWide(), int(v.width()));
  EXPECT_EQ(view->screenImage()->pixelsHigh(), int(v.height()));
}

}  // namespace

namespace {

TEST_F(ScreenImageTest, ARefreshedRectangleIsRecompositedAlone) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->docWindow()));  // repainting needs a shown window
  view->zoomToFactor(0.5, false, document->boundingBox().center());
  view->setPaperColor(Color::calibratedRGB(1, 0, 0, 1));
  shown();  // composes the whole screen image in red
  QApplication::processEvents();  // no other redraw pending
  view->setPaperColor(Color::calibratedRGB(0, 1, 0, 1));
  // A document rectangle off the layers, left of the bounding box.
  const QRectF box = document->boundingBox();
  // The rectangle spans 40 to 20 units left of the box, so it ends 20 short of the layers and
  // shows paper alone. At zoom 0.5 it covers 10 by 10 pixels.
  const QRectF changed(box.left() - 40, box.top(), 20, 20);
  view->displayRect(changed);
  const HVDisplayBitmap* screen = view->screenImage();
  ASSERT_TRUE(screen);
  // The clip used for the partial redraw must be widened to the whole image again, or later
  // drawing would be cut off.
  EXPECT_EQ(screen->clippingRectangle(), QRectF(0, 0, screen->pixelsWide(), screen->pixelsHigh()));
  const QImage image = screen->image();
  const QRectF p = view->displayTransform().transformRectangle(changed);
  // The transformed rectangle counts y upwards while image rows count down, hence the flip: in an
  // image 300 high, y = 100 is row 199.
  const QPoint inside(int(p.center().x()), image.height() - 1 - int(p.center().y()));
  const QPoint outside(1, 1);
  EXPECT_EQ(QColor(image.pixel(inside)), QColor(0, 255, 0));
  EXPECT_EQ(QColor(image.pixel(outside)), QColor(255, 0, 0));
  view->setPaperColor({});
}

TEST_F(ScreenImageTest, TheSelectionTimerRedrawsTheOutlinesWithoutRecompositing) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->docWindow()));
  view->zoomToFactor(0.5, false, document->boundingBox().center());
  view->setPaperColor(Color::calibratedRGB(1, 0, 0, 1));
  shown();
  QApplication::processEvents();
  view->setPaperColor(Color::calibratedRGB(0, 1, 0, 1));
  // The paper is already green here, so a pixel that stays red shows that drawing the outlines did
  // not compose the layers again.
  view->drawMarquees();
  ASSERT_TRUE(view->screenImage());
  EXPECT_EQ(QColor(view->screenImage()->image().pixel(1, 1)), QColor(255, 0, 0));
  view->displayView();
  QApplication::processEvents();
  EXPECT_EQ(QColor(view->screenImage()->image().pixel(1, 1)), QColor(0, 255, 0));
  view->setPaperColor({});
}

// A layer turned by 30 degrees, shown with interpolation at 1/2 (where
// the screen reads the layer's reduced copy) and at 1: the window shows
// what fresh copies of the layers compose to, before and after an edit of
// the turned layer's pixels.
TEST_F(ScreenImageTest, ATurnedLayerShowsItsEditsAtEveryZoom) {
  const auto layers = document->pureLayerSet();  // top first
  const std::shared_ptr<Layer> top = layers.front();
  uifixtures::turnAboutCentre(*top, M_PI / 6);
  view->interpolateSwitch()->setChecked(true);

  const auto expectedFromFreshCopies = [&] {
    const QRectF v = view->bitmapView()->visibleRect();
    HVDisplayBitmap screen(int(v.width()), int(v.height()));
    screen.clear();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      // The layer's whole transform is used, because the corner of a bounding box cannot place a
      // turned layer.
      HVAffineTransform m = view->displayTransform();
      m.appendTransform((*it)->transform());
      auto fresh = std::make_shared<OBitmap>(*(*it)->bitmap());
      screen.interpolateOver(*fresh, m);
      if (*it == top) screen.drawFrame(true, false, *fresh, m);
    }
    return screen.image().convertToFormat(QImage::Format_ARGB32);
  };
  for (double zoom : {0.5, 1.0}) {
    SCOPED_TRACE(testing::Message() << "zoom " << zoom);
    view->zoomToFactor(zoom, false, document->boundingBox().center());
    ASSERT_EQ(shown(), expectedFromFreshCopies());
    // Red is 100 in the first round and 200 in the second, so the second edit really changes the
    // same 40 by 40 block and a stale picture would show.
    std::vector<RGBAPixel> edit(40, RGBAPixel{uint8_t(zoom * 200), 0, 255, 255});
    for (int y = 20; y < 60; ++y) top->bitmap()->putRGBAPixel(edit.data(), 30, y, 40);
    view->displayView();
    ASSERT_EQ(shown(), expectedFromFreshCopies());
  }
  // One reduced level serves both zooms and both edits: half size needs a single halving, and full
  // size needs none.
  EXPECT_EQ(top->bitmap()->reductions().levelsMade(), 1);
}

}  // namespace
