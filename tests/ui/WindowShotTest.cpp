// Not a check: opens a window on a two-layer document with a selection and
// keeps it up, for looking at it on a virtual display. Run with
// --gtest_also_run_disabled_tests; ORVELLA_SHOT_ZOOM sets the zoom.
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/selections/BezierMarquee.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"
#include "WindowFixtures.h"

TEST(WindowShot, DISABLED_ShowWindow) {
  uifixtures::WindowScope windows;
  auto document = uifixtures::openTwoLayerDocument(640, 480);
  ASSERT_TRUE(document);
  DocView* view = uifixtures::viewOf(*document);
  ASSERT_TRUE(view);
  auto marquee = BezierMarquee::initRectangularMarqueeWithAnchor(QPointF(320, 240));
  HVAffineTransform t = HVAffineTransform::translationTransform(300, 220);
  t.appendScaleBy(120, 80);
  marquee->setTransform(t);
  document->addMarquee(marquee);
  view->selectLayer(document->pureLayerSet().front());
  const char* zoom = std::getenv("ORVELLA_SHOT_ZOOM");
  if (zoom) view->zoomToFactor(std::atof(zoom), false, QPointF(320, 240));
  view->displayView();
  QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000);
  uifixtures::closeAll(document);
}
