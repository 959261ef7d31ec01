// Cut from the Edit menu takes the selected pixels away and Paste puts back
// exactly what was cut; Save As keeps an extension of the chosen format
// that the user typed into the panel.
#include <QFile>
#include <gtest/gtest.h>

#include "acceptance/PictureFixture.h"

using namespace acceptance;

using EditAcceptance = PictureFixture;

namespace {

// The share of sample points inside `area` that are the paper's white.
double whiteShare(const QImage& image, const QRect& area) {
  int white = 0, count = 0;
  for (int y = area.top(); y <= area.bottom(); y += 5)
    for (int x = area.left(); x <= area.right(); x += 5) {
      white += near(image.pixel(x, y), qRgb(255, 255, 255));
      ++count;
    }
  return count ? double(white) / count : 0;
}

}  // namespace

// The selection lies round the picture's centre, where Paste places what it
// reads, so that what comes back lands where it was cut from.
TEST_F(EditAcceptance, CutClearsTheSelectedPixelsAndPastePutsThemBack) {
  open();
  select(QRect(100, 50, 101, 101));
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Edit", "Cut"}));
  const QImage cut = saved("cut.tiff");
  ASSERT_EQ(cut.size(), kSize);
  // The picture has no alpha: the cut area is the paper's white.
  EXPECT_GT(whiteShare(cut, QRect(105, 55, 90, 90)), 0.95) << "Cut left the selected pixels in place";
  for (QRect outside : {QRect(0, 0, 300, 45), QRect(0, 155, 300, 45), QRect(0, 0, 95, 200), QRect(205, 0, 95, 200)})
    EXPECT_GT(flipShares(cut, outside).unchanged, 0.95) << outside.x() << "," << outside.y();

  // Paste makes a layer of what was cut, in its old place: the file holds
  // it as its second image, and the window shows the whole picture again.
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Edit", "Paste"}));
  const QString pastedFile = app.path("pasted.tiff");
  ASSERT_TRUE(app.saveAs(pastedFile));
  const QImage layer = readTiff(pastedFile, 1);
  ASSERT_EQ(layer.size(), QSize(100, 100)) << "the pasted layer: the dragged pixels 100..199 x 50..149";
  int exact = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) exact += near(layer.pixel(x, y), testPixel(100 + x, 50 + y, kSize), 0);
  EXPECT_EQ(exact, 100 * 100) << "Paste put back exactly what was cut";
  const QImage shown = app.screenshot(QRect(at(0, 0), kSize));
  EXPECT_GT(flipShares(shown, QRect(0, 0, 300, 200)).unchanged, 0.95) << "the pasted pixels are where they were cut";

  // The cut was one step: undone twice (the paste, the cut) the picture is whole again.
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Edit", "Undo"}));
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Edit", "Undo"}));
  const QImage undone = saved("undone.tiff");
  EXPECT_GT(flipShares(undone, QRect(0, 0, 300, 200)).unchanged, 0.95);
  EXPECT_TRUE(app.terminate());
}

// Without a selection Cut takes the main layer away, as one step; Paste
// brings it back.
TEST_F(EditAcceptance, CutWithoutASelectionRemovesTheLayerAndPasteBringsItBack) {
  open();
  // The arrow tool's click selects the layer.
  ASSERT_TRUE(app.clickTool(doc, AcceptanceApp::kArrowTools));
  ASSERT_TRUE(app.click(at(150, 100)));
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Edit", "Cut"}));
  EXPECT_TRUE(waitUntil([&] { return app.findImageRect(doc, {}, 100).isEmpty(); }, 3000)) << "the picture is still shown";
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Edit", "Paste"}));
  EXPECT_EQ(app.findImageRect(doc).size(), kSize);
  const QImage back = saved();
  ASSERT_EQ(back.size(), kSize);
  EXPECT_GT(flipShares(back, QRect(0, 0, 300, 200)).unchanged, 0.95);
  EXPECT_TRUE(app.terminate());
}

// A name typed with an extension of the chosen format (here TIFF, the
// format of the picture opened) keeps it; any other gets the format's own.
TEST_F(EditAcceptance, SaveAsKeepsATypedExtensionOfTheChosenFormat) {
  open();
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {{"saved.tif", "saved.tif"}, {"saved.TIFF", "saved.TIFF"}, {"saved.png", "saved.png.tiff"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString written = app.path(c.written);
    ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Document", "Save As..."}));
    ASSERT_TRUE(app.findElement("^Save As$", "text", "File name:"));
    ASSERT_TRUE(app.type(app.path(c.typed)) && app.key("Return"));
    EXPECT_TRUE(app.waitForFile(written));
    EXPECT_EQ(readTiff(written).size(), kSize);
    if (QString(c.written) != c.typed) {
      EXPECT_FALSE(QFile::exists(app.path(c.typed)));
    }
    // The document takes the name it was saved under.
    EXPECT_TRUE(app.waitForWindow("^" + QString(c.written).replace(".", "\\.") + "$", 5000)) << c.written;
  }
  EXPECT_TRUE(app.terminate());
}
