// The main road a user takes: open a TIFF given on the command line, drag a
// rectangle selection on the canvas, run an operation from the action-set
// window, save as TIFF, and read the saved file back.
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>

#include "acceptance/AcceptanceSupport.h"
#include "acceptance/TestPicture.h"

using namespace acceptance;

TEST(MainRoadAcceptance, DraggedSelectionIsFlippedAndSavedAsTiff) {
  constexpr int kW = 300, kH = 200;
  AcceptanceApp app;
  const QString tiff = app.writeTestTiff("a.tif", kW, kH);
  ASSERT_TRUE(app.start({tiff}));
  const WId doc = app.waitForWindow("^a\\.tif$");
  ASSERT_NE(doc, 0u);
  const QRect canvas = app.findImageRect(doc);
  ASSERT_EQ(canvas.size(), QSize(kW, kH)) << "the picture is shown whole at 100%";

  // The rectangle tool, and a drag over the picture's pixels 50..150 x 40..120.
  ASSERT_TRUE(app.clickTool(doc, AcceptanceApp::kMarqueeTools));
  ASSERT_TRUE(app.drag(canvas.topLeft() + QPoint(50, 40), canvas.topLeft() + QPoint(150, 120)));
  ASSERT_TRUE(app.clickElement("^Basic", "list item", "Flip"));
  ASSERT_TRUE(app.clickElement("^Basic", "push button", "Run"));

  const QString saved = app.path("out.tiff");
  ASSERT_TRUE(app.saveAs(saved));

  const QImage image = acceptance::readTiff(saved);
  ASSERT_EQ(image.size(), QSize(kW, kH));
  // Outside the selection the picture is as it was; inside, the layer's
  // mirror image.
  EXPECT_GT(flipShares(image, QRect(55, 45, 90, 70)).flipped, 0.9);
  for (QRect outside : {QRect(0, 0, 300, 35), QRect(0, 125, 300, 75), QRect(0, 0, 45, 200), QRect(155, 0, 145, 200)})
    EXPECT_GT(flipShares(image, outside).unchanged, 0.95) << outside.x() << "," << outside.y();
  EXPECT_TRUE(app.terminate());
}
