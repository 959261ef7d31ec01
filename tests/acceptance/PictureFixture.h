#pragma once
// A check that starts the application on the 300 x 200 test picture given
// on the command line and finds its window and the picture on the screen.
#include <QRect>
#include <gtest/gtest.h>

#include "acceptance/AcceptanceSupport.h"
#include "acceptance/TestPicture.h"

class PictureFixture : public ::testing::Test {
 protected:
  static constexpr QSize kSize{300, 200};

  // `defaults` as AcceptanceApp::start takes them.
  void open(const QString& defaults = {}) {
    const QString tiff = app.writeTestTiff("a.tif", kSize.width(), kSize.height());
    ASSERT_TRUE(app.start({tiff}, defaults));
    doc = app.waitForWindow("^a\\.tif$");
    ASSERT_NE(doc, 0u);
    canvas = app.findImageRect(doc);
    ASSERT_EQ(canvas.size(), kSize) << "the picture is shown whole at 100%";
  }

  // Screen point of a picture pixel (at 100%, the picture's top row up).
  QPoint at(int x, int y) const { return canvas.topLeft() + QPoint(x, y); }

  // A rectangle selection dragged with the rectangle tool, in picture pixels.
  void select(const QRect& area) {
    ASSERT_TRUE(app.clickTool(doc, AcceptanceApp::kMarqueeTools));
    ASSERT_TRUE(app.drag(at(area.left(), area.top()), at(area.right(), area.bottom())));
  }

  // The operation chosen in the action-set window and run with its button.
  void run(const QString& operation) {
    ASSERT_TRUE(app.clickElement("^Basic", "list item", operation));
    ASSERT_TRUE(app.clickElement("^Basic", "push button", "Run"));
  }

  // Saved as TIFF (Save As from the menu window) and read back.
  QImage saved(const QString& name = "out.tiff") {
    const QString file = app.path(name);
    if (!app.saveAs(file)) return {};
    return acceptance::readTiff(file);
  }

  // Runs Flip and saves: with no selection left, the whole layer is flipped.
  void expectFlipTakesTheWholeLayer() {
    run("Flip");
    const QImage image = saved();
    ASSERT_EQ(image.size(), kSize);
    EXPECT_GT(acceptance::flipShares(image, QRect(QPoint(0, 0), kSize)).flipped, 0.9) << "a selection is left";
  }

  AcceptanceApp app;
  WId doc = 0;
  QRect canvas;
};
