// Not a check: a window on a document whose top layer is turned by 30
// degrees and drawn with interpolation, a selection laid exactly along the
// layer's outline, kept up for looking at it on a virtual display. Run with
// --gtest_also_run_disabled_tests; ORVELLA_SHOT_ZOOM sets the zoom.
#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/selections/BezierMarquee.h"
#include "raster/OBitmap.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"
#include "WindowFixtures.h"

TEST(TurnedLayerShot, DISABLED_ShowWindow) {
  uifixtures::WindowScope windows;
  auto document = uifixtures::openTwoLayerDocument(1200, 900);
  ASSERT_TRUE(document);
  DocView* view = uifixtures::viewOf(*document);
  ASSERT_TRUE(view);
  const std::shared_ptr<Layer> top = document->pureLayerSet().front();
  const std::shared_ptr<OBitmap> pixels = top->bitmap();
  // Fine detail: one-pixel lines every 16 pixels over a colour ramp, and a
  // block of single-pixel stripes, where any seam, shift or blur shows.
  const int w = pixels->pixelsWide(), h = pixels->pixelsHigh();
  std::vector<RGBAPixel> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      RGBAPixel p{uint8_t(60 + 180 * x / w), uint8_t(200 - 150 * y / h), 160, 255};
      if (x % 16 == 0 || y % 16 == 0) p = {0, 0, 0, 255};
      if (x > w / 3 && x < w / 2 && y > h / 3 && y < h / 2) p = (x + y) % 2 ? RGBAPixel{255, 255, 255, 255} : RGBAPixel{0, 0, 0, 255};
      row[size_t(x)] = p;
    }
    pixels->putRGBAPixel(row.data(), 0, y, w);
  }
  const QPointF c = top->boundingBox().center();
  uifixtures::turnAboutCentre(*top, M_PI / 6);
  const HVAffineTransform turn = top->transform();
  // The selection: the rectangle path (−1 … 1 both ways) carried onto the layer's outline.
  auto marquee = BezierMarquee::initRectangularMarqueeWithAnchor(c);
  HVAffineTransform outline = turn;
  outline.appendTranslateBy(w / 2.0, h / 2.0);
  outline.appendScaleBy(w / 2.0, h / 2.0);
  marquee->setTransform(outline);
  document->addMarquee(marquee);
  view->interpolateSwitch()->setChecked(true);
  const char* zoom = std::getenv("ORVELLA_SHOT_ZOOM");
  view->zoomToFactor(zoom ? std::atof(zoom) : 1.0, false, c);
  view->displayView();
  QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000);
  uifixtures::closeAll(document);
}
