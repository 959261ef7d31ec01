// The main road a user takes: open a TIFF given on the command line, drag a
// rectangle selection on the canvas, run an operation from the action-set
// window, undo and redo it with the keys, save as TIFF and as a document,
// and quit through the review of unsaved changes.
#include <QDateTime>
#include <QFileInfo>

#include "acceptance/PictureFixture.h"

using namespace acceptance;

using MainRoadAcceptance = PictureFixture;

TEST_F(MainRoadAcceptance, SelectRunUndoRedoSaveAndQuitWithTheReview) {
  open();
  select(QRect(50, 40, 101, 81));
  run("Flip");
  // Undone, the picture is as it was; redone, flipped inside the selection.
  ASSERT_TRUE(app.key(doc, "ctrl+z"));
  const QImage undone = saved("undone.tiff");
  ASSERT_EQ(undone.size(), kSize);
  EXPECT_GT(flipShares(undone, QRect(0, 0, 300, 200)).unchanged, 0.95);
  ASSERT_TRUE(app.key(doc, "ctrl+shift+z"));
  const QImage image = saved("out.tiff");
  ASSERT_EQ(image.size(), kSize);
  EXPECT_GT(flipShares(image, QRect(55, 45, 90, 70)).flipped, 0.9);
  for (QRect outside : {QRect(0, 0, 300, 35), QRect(0, 125, 300, 75), QRect(0, 0, 45, 200), QRect(155, 0, 145, 200)})
    EXPECT_GT(flipShares(image, outside).unchanged, 0.95) << outside.x() << "," << outside.y();

  // As the native document: the format chosen in the panel.
  const QString document = app.path("out.ovdoc");
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Document", "Save As..."}));
  ASSERT_TRUE(app.findElement("^Save As$", "text", "File name:"));
  const auto format = app.findElementIf("^Save As$", [](const UiElement& e) {
    return e.role == "combo box" && e.name.startsWith("TIFF");
  });
  ASSERT_TRUE(format);
  ASSERT_TRUE(app.click(format->rect.center()));
  const auto native = app.findElementIf("", [](const UiElement& e) {
    return e.role == "list item" && e.name.startsWith("Orvella3 document");
  });
  ASSERT_TRUE(native);
  ASSERT_TRUE(app.click(native->rect.center()));
  ASSERT_TRUE(app.type(app.waitForWindow("^Save As$"), document));
  ASSERT_TRUE(app.key("Return"));
  ASSERT_TRUE(app.waitForFile(document));
  const QDateTime firstSave = QFileInfo(document).lastModified();
  EXPECT_TRUE(waitUntil([&] { return app.title(doc) == "out.ovdoc"; }, 5000)) << app.title(doc).toStdString();

  // One more change, then Quit: the review offers to save it, and Save
  // writes the document before the application ends.
  run("Flip");
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Orvella3", "Quit"}));
  ASSERT_TRUE(app.clickElement("", "push button", "Save", 10000));
  EXPECT_TRUE(app.waitForExit(20000)) << "the application did not quit after the review";
  EXPECT_GT(QFileInfo(document).lastModified(), firstSave);
}
