// The application's menu commands that reach the main window's document:
// which windows become main (panels leave the document window main, so its
// commands still reach it), Clone, the Layer and Selection menus with their
// validation, Minimize Canvas, and the action-set commands that go to the
// action manager. Items are triggered from the application's own menus.
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppTestSupport.h"
#include "app/documents/DocMgr.h"
#include "app/documents/DocMgrPanel.h"
#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Hooks.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"
#include "ui/WindowFixtures.h"
#include "ui/window/DocView.h"

namespace {

Orvella3& app() { return *Orvella3::application(); }

// The application's item of that title in the menu of that title.
QAction* menuItem(const std::string& menuKey, const std::string& itemKey) {
  const QString menuTitle = QString::fromStdString(app().localizedString(menuKey));
  const QString itemTitle = QString::fromStdString(app().localizedString(itemKey));
  for (QAction* top : app().mainMenu()->actions()) {
    if (!top->menu() || top->text() != menuTitle) continue;
    QMenu* menu = top->menu();
    emit menu->aboutToShow();  // validation, as when the menu opens
    for (QAction* item : menu->actions())
      if (item->text() == itemTitle) return item;
  }
  return nullptr;
}

class MenuCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    document = uifixtures::openTwoLayerDocument(80, 60);
    ASSERT_TRUE(document);
    view = uifixtures::viewOf(*document);
    ASSERT_TRUE(view && view->window());
    app().keyWindowChanged(view->window());
    ASSERT_EQ(app().activeContext()->document(), document.get());
  }
  void TearDown() override {
    app().noMain();
    uifixtures::closeAll(document);
  }
  uifixtures::WindowScope windows;
  std::shared_ptr<Document> document;
  DocView* view = nullptr;
};

TEST_F(MenuCommands, PanelsLeaveTheMainWindowMainAndAClosedMainWindowResigns) {
  QWidget panel;  // an inspector, an action set, the menus
  panel.show();
  app().keyWindowChanged(&panel);
  EXPECT_EQ(app().mainWindow(), view->window());
  ASSERT_TRUE(app().activeContext());
  EXPECT_EQ(app().activeContext()->document(), document.get());

  // The document manager's panel becomes main: no context, its rows count.
  DocMgr* manager = DocMgr::sharedInstance();
  ASSERT_TRUE(manager);
  manager->openWindow();
  app().keyWindowChanged(manager->window());
  EXPECT_EQ(app().mainWindow(), manager->window());
  EXPECT_EQ(app().activeContext(), nullptr);
  app().keyWindowChanged(&panel);
  EXPECT_TRUE(manager->isPanelMain()) << "still main while a panel is key";
  manager->window()->hide();
  app().keyWindowChanged(&panel);
  EXPECT_EQ(app().mainWindow(), nullptr) << "a hidden main window resigns";
  EXPECT_FALSE(manager->isPanelMain());

  // A main window that goes away leaves no context behind.
  {
    auto other = uifixtures::openTwoLayerDocument(40, 30);
    app().keyWindowChanged(uifixtures::viewOf(*other)->window());
    ASSERT_TRUE(app().activeContext());
    uifixtures::closeAll(other);
    QApplication::processEvents();
  }
  app().keyWindowChanged(nullptr);
  EXPECT_EQ(app().activeContext(), nullptr);
}

TEST_F(MenuCommands, CloneOpensASecondCascadedWindowOnlyFromADocumentWindow) {
  QAction* clone = menuItem("MenuDocument", "MenuClone");
  ASSERT_TRUE(clone);
  EXPECT_TRUE(clone->isEnabled());
  clone->trigger();
  ASSERT_EQ(document->documentViews().size(), 2u);
  QWidget* second = uifixtures::viewOf(*document, 1)->window();
  EXPECT_NE(second, view->window());
  EXPECT_NE(second->pos(), view->window()->pos()) << "cascaded, not on top";

  // With the document manager's panel main, Clone does nothing.
  DocMgr* manager = DocMgr::sharedInstance();
  manager->openWindow();
  app().keyWindowChanged(manager->window());
  clone = menuItem("MenuDocument", "MenuClone");
  EXPECT_FALSE(clone->isEnabled());
  app().clone();
  EXPECT_EQ(document->documentViews().size(), 2u);
  manager->window()->hide();
}

TEST_F(MenuCommands, LayerMenuItemsFollowTheObjectsPane) {
  const auto layers = document->rootLayer()->layers();
  ASSERT_EQ(layers.size(), 2u);
  struct Case {
    const char* item;
    bool enabledWithNone;
  };
  // Nothing selected: the layer commands and grouping are off.
  for (const Case& c : {Case{"MenuLayerDuplicate", false}, Case{"MenuLayerRemove", false},
                        Case{"MenuLayerGroup", false}, Case{"MenuLayerUngroup", false}}) {
    QAction* item = menuItem("MenuLayer", c.item);
    ASSERT_TRUE(item) << c.item;
    EXPECT_EQ(item->isEnabled(), c.enabledWithNone) << c.item;
  }
  view->selectLayers({layers[0]});
  QAction* duplicate = menuItem("MenuLayer", "MenuLayerDuplicate");
  ASSERT_TRUE(duplicate->isEnabled());
  EXPECT_FALSE(menuItem("MenuLayer", "MenuLayerGroup")->isEnabled()) << "one layer does not group";
  duplicate->trigger();
  EXPECT_EQ(document->rootLayer()->layers().size(), 3u);

  view->selectLayers({layers[0], layers[1]});
  QAction* group = menuItem("MenuLayer", "MenuLayerGroup");
  ASSERT_TRUE(group->isEnabled());
  group->trigger();
  EXPECT_EQ(document->rootLayer()->layers().size(), 2u) << "two of three grouped";

  EXPECT_FALSE(menuItem("MenuSelection", "MenuMarqueeRemove")->isEnabled()) << "no selection marquee";
}

TEST_F(MenuCommands, MinimizeCanvasShrinksTheCanvasToTheLayers) {
  const QRectF before = view->canvas();
  // A layer moved far out and back: the canvas grew and stays grown.
  const auto layer = document->rootLayer()->layers().front();
  const QPointF anchor = layer->anchor();
  layer->setAnchor(anchor + QPointF(3000, 0));
  view->didRearrange();
  layer->setAnchor(anchor);
  view->didRearrange();
  ASSERT_GT(view->canvas().width(), before.width() + 1000);
  QAction* minimize = menuItem("MenuWindows", "MenuMinimizeCanvas");
  ASSERT_TRUE(minimize && minimize->isEnabled());
  minimize->trigger();
  EXPECT_NEAR(view->canvas().width(), before.width(), 1.0);
  app().noMain();
  EXPECT_FALSE(menuItem("MenuWindows", "MenuMinimizeCanvas")->isEnabled());
}

TEST_F(MenuCommands, SaveActionSetAsAndFindGoToTheActionManager) {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  const testsupport::Restore restore([&hooks, saved = hooks] { hooks = saved; });
  const std::string folder = testsupport::makeTempDir("sets");
  std::filesystem::create_directory(folder + "/Mine.omx3");
  std::vector<std::string> calls;
  std::optional<std::string> active;
  hooks.activeActionSetPath = [&] { return active; };
  hooks.saveActiveActionSet = [&](const std::string& path) {
    calls.push_back("save " + path);
    return true;
  };
  hooks.openActionFinder = [&] { calls.push_back("find"); };

  app().saveOAMAs();  // no active action-set window: nothing to ask
  EXPECT_TRUE(calls.empty());

  active = folder + "/Mine.omx3";
  QString startedIn, proposed;
  testsupport::ModalAnswers answers{[&](QDialog& dialog) {
    auto* panel = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_TRUE(panel);
    startedIn = panel->directory().absolutePath();
    proposed = panel->selectedFiles().value(0);
    panel->selectFile(QString::fromStdString(folder + "/Copy"));
    dialog.accept();  // the OK button
  }};
  app().saveOAMAs();
  EXPECT_EQ(answers.asked(), 1);
  EXPECT_EQ(startedIn.toStdString(), folder);
  EXPECT_EQ(QFileInfo(proposed).fileName(), "Mine.omx3");
  EXPECT_EQ(calls, (std::vector<std::string>{"save " + folder + "/Copy.omx3"}));

  menuItem("MenuControl", "MenuFindOAM")->trigger();
  EXPECT_EQ(calls.back(), "find");
}

}  // namespace
