// The main road a user takes: open a TIFF given on the command line, drag a
// rectangle selection on the canvas, run an operation from the action-set
// window, save as TIFF, and read the saved file back.
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>

#include "acceptance/AcceptanceSupport.h"

namespace {

// The test TIFF's pixel (AcceptanceApp::writeTestTiff).
QRgb original(int x, int y, int w, int h) { return qRgb(255 * x / (w - 1), 0, 255 - 255 * y / (h - 1)); }

bool near(QRgb a, QRgb b, int tolerance = 2) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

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

  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Document", "Save As..."}));
  ASSERT_TRUE(app.findElement("^Save As$", "text", "File name:"));
  const QString saved = app.path("out.tiff");
  ASSERT_TRUE(app.type(saved));
  ASSERT_TRUE(app.key("Return"));
  ASSERT_TRUE(app.waitForFile(saved));

  const QImage image = acceptance::readTiff(saved);
  ASSERT_EQ(image.size(), QSize(kW, kH));
  // Outside the selection the picture is as it was; inside, the layer's
  // mirror image, one way or the other.
  for (QPoint p : {QPoint(10, 10), QPoint(200, 150), QPoint(45, 80), QPoint(155, 80), QPoint(100, 35)})
    EXPECT_TRUE(near(image.pixel(p), original(p.x(), p.y(), kW, kH))) << p.x() << "," << p.y();
  int flippedAcross = 0, flippedDown = 0, unchanged = 0;
  for (int y = 45; y < 115; y += 7)
    for (int x = 55; x < 145; x += 9) {
      const QRgb got = image.pixel(x, y);
      flippedAcross += near(got, original(kW - 1 - x, y, kW, kH), 4);
      flippedDown += near(got, original(x, kH - 1 - y, kW, kH), 4);
      unchanged += near(got, original(x, y, kW, kH));
    }
  EXPECT_GE(std::max(flippedAcross, flippedDown), 90) << "across " << flippedAcross << ", down " << flippedDown;
  EXPECT_LT(unchanged, 20);
  EXPECT_TRUE(app.terminate());
}
