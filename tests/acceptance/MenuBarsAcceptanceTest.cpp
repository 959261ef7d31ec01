// The menus from the windows a user works in: key equivalents from every
// window, the menu bar of each document window, and the commands that have
// menu items of their own (Save To, Free Undo, Redraw, Toggle Rulers, Full
// Window, Select All).
#include <QFile>

#include "acceptance/PictureFixture.h"

using namespace acceptance;

using MenuBarsAcceptance = PictureFixture;

namespace {
// The size of the TIFF image on the clipboard, read as another program would.
QSize clipboardTiffSize(AcceptanceApp& app) {
  const ProgramResult tiff = runProgram("xclip", {"-o", "-selection", "clipboard", "-t", "image/tiff"}, 5000);
  QFile file(app.path("clipboard.tiff"));
  if (!tiff.finished || !file.open(QIODevice::WriteOnly)) return {};
  file.write(tiff.out);
  file.close();
  return readTiff(file.fileName()).size();
}
}  // namespace

TEST_F(MenuBarsAcceptance, CtrlZInTheDocumentWindowUndoesTheSelectionDrag) {
  open();
  select(QRect(50, 40, 101, 81));
  ASSERT_TRUE(app.key(doc, "ctrl+z"));
  expectFlipTakesTheWholeLayer();
}

TEST_F(MenuBarsAcceptance, KeyEquivalentsWorkFromEveryWindow) {
  open();
  const struct {
    const char* window;
    const char* keys;
    const char* panel;
  } cases[] = {{"^a\\.tif$", "ctrl+o", "^Open$"},
               {"^Inspector$", "ctrl+o", "^Open$"},
               {"^Basic\\.omx3", "ctrl+o", "^Open$"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    const WId window = app.waitForWindow(c.window);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(app.key(window, c.keys));
    const WId panel = app.waitForWindow(c.panel, 4000);
    EXPECT_NE(panel, 0u) << c.keys << " did nothing";
    if (!panel) continue;
    ASSERT_TRUE(app.key(panel, "Escape"));
    ASSERT_TRUE(app.waitForNoWindow(c.panel));
  }
  // Close, from the document window itself.
  ASSERT_TRUE(app.key(doc, "ctrl+w"));
  EXPECT_TRUE(app.waitForNoWindow("^a\\.tif$"));
}

TEST_F(MenuBarsAcceptance, CtrlCCopiesFromTheDocumentAndTheLayersListKeepsItsOwn) {
  open();
  select(QRect(50, 40, 101, 81));
  // In the document: the selected pixels.
  ASSERT_TRUE(app.key(doc, "ctrl+c"));
  const QSize selected = clipboardTiffSize(app);
  EXPECT_NEAR(selected.width(), 101, 2);
  EXPECT_NEAR(selected.height(), 81, 2);
  // In the inspector's Layers list, on the layer's row: the list's own
  // copy of the whole layer.
  ASSERT_TRUE(app.showInspectorPane("Objects"));
  const auto below = app.findElement("^Inspector$", "push button", "To Selection");
  ASSERT_TRUE(below);
  const auto list = app.findElementIf("^Inspector$", [&](const UiElement& e) {
    return e.role == "filler" && e.rect.bottom() < below->rect.top() && e.rect.width() > 200 && e.rect.height() > 60;
  });
  ASSERT_TRUE(list);
  ASSERT_TRUE(app.click(list->rect.topLeft() + QPoint(100, 48)));  // the row below "Layers"
  ASSERT_TRUE(app.key(app.waitForWindow("^Inspector$"), "ctrl+c"));
  EXPECT_EQ(clipboardTiffSize(app), kSize);
}

TEST_F(MenuBarsAcceptance, EveryDocumentWindowHasTheMenus) {
  open();
  const auto undo = app.menuItem(doc, {"Edit", "Undo"});
  ASSERT_TRUE(undo) << "the document window has no menu bar";
  EXPECT_FALSE(undo->enabled) << "nothing to undo yet";
  select(QRect(50, 40, 101, 81));
  // The same item, validated: now there is a step to undo.
  ASSERT_TRUE(app.clickMenu(doc, {"Edit", "Undo"}));
  expectFlipTakesTheWholeLayer();
}

TEST_F(MenuBarsAcceptance, SaveToWritesACopyAndTheDocumentKeepsItsName) {
  open();
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Document", "Save To..."}));
  ASSERT_TRUE(app.findElement("^Save To$", "text", "File name:"));
  const QString copy = app.path("copy.tiff");
  ASSERT_TRUE(app.type(copy));
  ASSERT_TRUE(app.key("Return"));
  ASSERT_TRUE(app.waitForFile(copy));
  EXPECT_EQ(acceptance::readTiff(copy).size(), kSize);
  EXPECT_EQ(app.title(doc), "a.tif");
}

TEST_F(MenuBarsAcceptance, SelectAllAndFreeUndo) {
  open();
  select(QRect(50, 40, 101, 81));
  const auto undo = app.menuItem(app.menuWindow(), {"Edit", "Undo"});
  ASSERT_TRUE(undo);
  EXPECT_TRUE(undo->enabled);
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Edit", "Free Undo"}));
  const auto freed = app.menuItem(app.menuWindow(), {"Edit", "Undo"});
  ASSERT_TRUE(freed);
  EXPECT_FALSE(freed->enabled) << "Free Undo left steps to undo";
  // Select All removes the selections, so the operation takes the layer.
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Edit", "Select All"}));
  expectFlipTakesTheWholeLayer();
}

TEST_F(MenuBarsAcceptance, ToggleRulersFullWindowAndRedraw) {
  open();
  // Without rulers the picture moves up and left by the rulers' thickness.
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Document", "Toggle Rulers"}));
  QRect without;
  waitUntil([&] { return (without = app.findImageRect(doc)).topLeft() != canvas.topLeft(); }, 3000, 200);
  EXPECT_LT(without.left(), canvas.left());
  EXPECT_LT(without.top(), canvas.top());
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Document", "Toggle Rulers"}));
  EXPECT_TRUE(waitUntil([&] { return app.findImageRect(doc).topLeft() == canvas.topLeft(); }, 3000, 200));

  // Full Window: sized for the picture and centred on the screen.
  const QRect before = app.geometry(doc);
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Document", "Full Window"}));
  WId window = 0;
  QRect after;
  waitUntil([&] {
    window = app.waitForWindow("^a\\.tif$", 500);
    after = window ? app.geometry(window) : QRect();
    return !after.isEmpty() && after != before;
  }, 5000, 200);
  const QPoint centre = app.screenshot().rect().center();
  EXPECT_NEAR(after.center().x(), centre.x(), 30) << after.x() << "," << after.y();
  EXPECT_NEAR(after.center().y(), centre.y(), 40) << after.x() << "," << after.y();
  EXPECT_EQ(app.findImageRect(window).size(), kSize);

  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Document", "Redraw"}));
  EXPECT_EQ(app.findImageRect(window).size(), kSize);
}
