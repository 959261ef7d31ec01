// What a user reads in the menus and panels: the Actions menu offers its
// operations only with a document in front and shows their names as they
// are written, an operation's panel is titled once, and the Save As panel
// chooses the format with one pop-up.
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "acceptance/PictureFixture.h"

using namespace acceptance;

TEST(MenusAcceptance, OperationsNeedADocumentAndShowTheirNamesWhole) {
  AcceptanceApp app;
  ASSERT_TRUE(app.start());
  for (const char* name : {"Gaussian Blur...", "Brightness & Contrast...", "Pseudo Color..."}) {
    const auto item = app.menuItem(app.menuWindow(), {"Actions", name});
    ASSERT_TRUE(item) << name;
    EXPECT_FALSE(item->enabled) << name << " is offered without a document";
    app.key("Escape");
    app.mouseMove(QPoint(800, 900));  // off the menu title, so the next press moves onto it
  }
  EXPECT_TRUE(app.terminate());
}

using MenusWithDocumentAcceptance = PictureFixture;

TEST_F(MenusWithDocumentAcceptance, AnOperationOpensItsPanelTitledOnce) {
  open();
  const auto item = app.menuItem(app.menuWindow(), {"Actions", "Gaussian Blur..."});
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->enabled);
  app.key("Escape");
  app.mouseMove(QPoint(800, 900));
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Actions", "Gaussian Blur..."}));
  EXPECT_NE(app.waitForWindow("^Gaussian Blur$"), 0u) << "the panel is not titled \"Gaussian Blur\" alone";
  EXPECT_TRUE(app.windows("\\(Gaussian Blur\\)").empty());
  EXPECT_TRUE(app.terminate());
}

TEST_F(MenusWithDocumentAcceptance, SaveAsChoosesTheFormatWithOnePopUp) {
  open();
  ASSERT_TRUE(app.clickMenu(app.menuWindow(), {"Document", "Save As..."}));
  ASSERT_TRUE(app.findElement("^Save As$", "text", "File name:"));
  // Every pop-up of the panel that names a format; the folder pop-up names none.
  const QRegularExpression format("^(TIFF|JPEG|JFIF|EPS|Encapsulated|Orvella3 document)", QRegularExpression::CaseInsensitiveOption);
  std::set<std::tuple<int, int, int, int>> naming;
  QRect formatPopUp;
  app.findElementIf("^Save As$", [&](const UiElement& e) {
    if (e.role == "combo box" && e.showing && format.match(e.name).hasMatch()) {
      naming.insert({e.rect.x(), e.rect.y(), e.rect.width(), e.rect.height()});
      formatPopUp = e.rect;
    }
    return false;  // look at every element
  }, 1500);
  EXPECT_EQ(naming.size(), 1u) << "the panel asks for the format more than once";
  ASSERT_FALSE(formatPopUp.isEmpty());
  EXPECT_FALSE(app.findElement("^Save As$", "label", "Files of type:", 300));

  // The pop-up chooses the format: the native one, first in the list, and
  // the file is written in it under its extension.
  ASSERT_TRUE(app.click(formatPopUp.center()));
  ASSERT_TRUE(app.key("Home"));
  ASSERT_TRUE(app.key("Return"));
  const QString file = app.path("chosen");
  QFile::remove(file + ".ovdoc");
  ASSERT_TRUE(app.findElement("^Save As$", "text", "File name:"));
  const auto name = app.findElement("^Save As$", "text", "File name:");
  ASSERT_TRUE(app.click(name->rect.center()));
  ASSERT_TRUE(app.key("ctrl+a"));
  ASSERT_TRUE(app.type(file));
  ASSERT_TRUE(app.key("Return"));
  EXPECT_TRUE(app.waitForFile(file + ".ovdoc"));
  EXPECT_FALSE(QFile::exists(file + ".tiff"));
  EXPECT_TRUE(app.terminate());
}
