// The application object in its own process: the first-time question, the
// files that arrive before and after launching, the menu tags, the active
// context and its notice, a cancelled quit, and the small services.
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/HVAppInfo.h"
#include "app/shell/HVLauncher.h"
#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Hooks.h"
#include "app/shell/PreferencesDefaults.h"
#include "document/documents/DocumentQuery.h"
#include "document/layers/LayerEnvironment.h"
#include "engine/jobs/Scheduler.h"
#include "engine/modules/BundleInfo.h"
#include "engine/modules/BundleManager.h"
#include "kit/StringPaths.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "app/AppTestSupport.h"
#include "support/ModalAnswers.h"
#include "support/TestSupport.h"
#include "ui/window/DocWindow.h"

namespace {

Orvella3& app() { return *Orvella3::application(); }

// Every message Qt logs while it lives.
class LogCapture {
 public:
  LogCapture() {
    lines().clear();
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
      lines() << text;
    });
  }
  ~LogCapture() { qInstallMessageHandler(previous_); }
  static QStringList& lines() {
    static QStringList captured;
    return captured;
  }

 private:
  QtMessageHandler previous_;
};

TEST(Application, IsTheApplicationObject) { ASSERT_NE(Orvella3::application(), nullptr); }

TEST(Application, FirstTimeQuestionSetsTheModeAndTheActionSetOnce) {
  struct Case {
    const char* button;
    bool expert;
    const char* set;
  };
  for (const Case& c : {Case{"Novice", false, "Basic.omx3"}, Case{"Expert", true, "Expert.omx3"}}) {
    SCOPED_TRACE(c.button);
    apptest::freshDefaults({"FirstTimeSetup", "expertMode", "AutoloadOams"});
    testsupport::AlertSeen seen;
    {
      testsupport::ModalAnswers answers{testsupport::clickInAlert(c.button, &seen)};
      app().firstTimeSetup();
      EXPECT_EQ(answers.asked(), 1);
    }
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Welcome to Orvella3");
    EXPECT_EQ(boolForKey("expertMode"), c.expert);
    EXPECT_TRUE(boolForKey("FirstTimeSetup"));
    const std::string tilde = stringByAbbreviatingWithTildeInPath(Orvella3::cataloguePath() + "/" + c.set);
    ASSERT_EQ(tilde.front(), '~');
    auto sets = PropertyList::fromText(stringForKey("AutoloadOams").value_or(""));
    ASSERT_TRUE(sets && sets->isArray());
    EXPECT_EQ(sets->asArray(), PlistValue::Array{PlistValue(tilde)});

    // A second start asks nothing and changes nothing.
    testsupport::ModalAnswers again{testsupport::clickInAlert(c.expert ? "Novice" : "Expert")};
    app().firstTimeSetup();
    EXPECT_EQ(again.asked(), 0);
    EXPECT_EQ(boolForKey("expertMode"), c.expert);
  }
}

TEST(Application, LocalizedStringMissesAreLoggedAndAnswerTheKey) {
  LogCapture log;
  EXPECT_EQ(app().localizedString("NoSuchKeyAnywhere"), "NoSuchKeyAnywhere");
  EXPECT_EQ(LogCapture::lines().count("Unknown localized string NoSuchKeyAnywhere requested"), 1);
  EXPECT_EQ(Orvella3::localizedStringIn({{"Done", "Fertig"}}, "Done"), "Fertig");
}

TEST(Application, BaseFontIsHelveticaAndNeverBelowSixPoints) {
  for (auto [asked, given] : {std::pair{5.9f, 10.0}, {6.0f, 6.0}, {0.0f, 10.0}, {-3.0f, 10.0}, {24.0f, 24.0}}) {
    const QFont font = Orvella3::baseFontOfSize(asked);
    EXPECT_EQ(font.family(), "Helvetica");
    EXPECT_DOUBLE_EQ(font.pointSizeF(), given) << asked;
  }
}

TEST(Application, LibraryPathsAreAnsweredWhetherOrNotTheyExist) {
  const std::string prefix = Orvella3::pathPrefix();
  EXPECT_EQ(prefix, std::string(getenv("XDG_DATA_HOME")) + "/Hollvane/Orvella");
  const std::vector<std::string> names = {"Catalogues", "Brushes", "Gradients", "Marquees",
                                          "Modules",    "Textures", "Images",   "Previews"};
  std::vector<std::string> expected;
  for (const auto& name : names) expected.push_back(prefix + "/" + name);
  EXPECT_EQ(Orvella3::libraryFolders(), expected);
  EXPECT_EQ(Orvella3::brushPath(), prefix + "/Brushes");
}

TEST(Application, MenuTagsEnableByTheSharedRules) {
  QAction item("Item");
  struct Case {
    int tag;
    bool before;
    bool enabled;
  };
  // No active context here: 100 and 200 are off; unknown tags keep their state.
  for (const Case& c : {Case{-1, false, true}, {0, false, true}, {1, true, true}, {5, false, false},
                        {10, true, true}, {13, false, false}, {100, true, false}, {200, true, false},
                        {17, true, false}}) {
    item.setEnabled(c.before);
    item.setProperty("tag", c.tag);
    EXPECT_EQ(app().validateMenuItem(&item), c.enabled) << "tag " << c.tag;
  }
}

// A window that is a document context, as document windows are.
class ContextWindow : public QWidget, public DocumentQuery {
 public:
  Document* document() const override { return nullptr; }
  DocumentQuery* viewController() override { return this; }
  const GroupObjectList& selectedLayers() const override { return none_; }
  void notifyMayChange() override {}
  void makeActive(const GroupObjectList&) override {}

 private:
  GroupObjectList none_;
};

TEST(Application, ABurstOfMainWindowChangesAnnouncesTheLastContextOnce) {
  apptest::runLoop(50);  // what earlier tests left queued is announced first
  std::vector<const void*> announced;
  int observer = 0;
  NotificationCenter::defaultCenter().addObserver(&observer, "ContextSwitch", nullptr,
                                                  [&](const Notification& n) { announced.push_back(n.object); });
  ContextWindow a, b, c;
  QWidget panel;
  app().newMain(&a);
  app().newMain(&b);
  app().newMain(&c);
  EXPECT_EQ(app().activeContext(), static_cast<DocumentQuery*>(&c));
  EXPECT_EQ(LayerEnvironment::current().activeContext(), static_cast<DocumentQuery*>(&c));
  apptest::runLoop(50);
  EXPECT_EQ(announced, std::vector<const void*>{static_cast<DocumentQuery*>(&c)});

  announced.clear();
  app().newMain(&panel);  // not a document window: no context
  EXPECT_EQ(app().activeContext(), nullptr);
  apptest::runLoop(50);
  EXPECT_EQ(announced, std::vector<const void*>{nullptr});
  NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST(Application, AQuitCancelledInTheReviewLeavesEverythingAsItWas) {
  apptest::freshDefaults({"NotFirstLaunch"});
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  const testsupport::Restore restore([&hooks, saved = hooks] { hooks = saved; });
  std::vector<std::string> calls;
  hooks.reviewUnsavedForQuit = [&](const std::string& title) {
    calls.push_back("review " + title);
    EXPECT_FALSE(DocWindow::isReleasing());
    EXPECT_TRUE(terminating);
    return false;
  };
  hooks.closeAllActionManagers = [&] { calls.push_back("close action managers"); };
  hooks.docMgrTerminate = [&] { calls.push_back("document manager terminates"); };
  app().terminate();
  EXPECT_EQ(calls, (std::vector<std::string>{"document manager terminates",
                                             "review " + app().localizedString("QuitUnsaved")}));
  EXPECT_FALSE(terminating);
  EXPECT_TRUE(DocWindow::isReleasing());
  EXPECT_TRUE(boolForKey("NotFirstLaunch"));  // the global state was remembered before the review
}

TEST(Application, AnExceptionInAnEventIsReportedAndTheLoopGoesOn) {
  LogCapture log;
  bool after = false;
  QTimer::singleShot(0, [] { throw std::runtime_error("thrown by a handler"); });
  QTimer::singleShot(20, [&after] { after = true; });
  apptest::runLoop(100);
  EXPECT_TRUE(after);
}

// The main interface file: each menu item, its validation tag and whether
// its command is wired.
TEST(Application, MainMenuItemsCarryTheirTags) {
  std::map<QString, QAction*> items;
  for (QAction* top : app().mainMenu()->actions())
    if (QMenu* menu = top->menu())
      for (QAction* item : menu->actions()) items[top->text() + "/" + item->text()] = item;
  const struct {
    const char* path;
    int tag;
  } expected[] = {
      {"Orvella3/Info...", 0},         {"Orvella3/Preferences...", 0},    {"Orvella3/Quit", 0},
      {"Document/New from Pasteboard", 17}, {"Document/Save", 200},       {"Document/Revert to Saved", 203},
      {"Document/Close", 100},         {"Edit/Undo", 201},                 {"Edit/Redo", 202},
      {"Layer/Group", 11},             {"Layer/Ungroup", 12},              {"Layer/Remove", 13},
      {"Selection/Group", 14},         {"Selection/Ungroup", 15},          {"Selection/Remove", 16},
      {"Windows/Scheduler", 0},        {"Control/Open Action Set...", 0},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.path);
    auto it = items.find(e.path);
    ASSERT_NE(it, items.end());
    const QVariant tag = it->second->property("tag");
    if (!tag.isValid()) continue;  // its command is not in this build: shown disabled
    EXPECT_EQ(tag.toInt(), e.tag);
  }
  // The scheduler's panel comes from the Windows menu.
  items["Windows/Scheduler"]->trigger();
  EXPECT_TRUE(Scheduler::sharedInstance().isPanelOpen());
  Scheduler::sharedInstance().panel()->hide();
  // The info command shows the info panel.
  items["Orvella3/Info..."]->trigger();
  EXPECT_TRUE(HVAppInfo::sharedInstance().panel()->isVisible());
  HVAppInfo::sharedInstance().panel()->hide();
}

// The launch happens once per process. Earlier tests may have chosen the
// sets to load and closed the scheduler: this is a first launch again.
TEST(ApplicationLaunch, FilesThatArriveEarlyOpenAfterLaunchingInArrivalOrder) {
  apptest::freshDefaults({"AutoloadOams", "SchedulerClosed", "NotFirstLaunch"});
  registerBool("FirstTimeSetup", true);
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  const testsupport::Restore restore([&hooks, saved = hooks] { hooks = saved; });
  std::vector<std::string> opened;
  hooks.openDocuments = [&](const std::vector<std::string>& paths) {
    for (const auto& path : paths) opened.push_back("document " + path);
  };
  hooks.openActionSet = [&](const std::string& path) { opened.push_back("action set " + path); };
  // A launch step that throws is skipped, and the launch goes on.
  hooks.docPrefs = []() -> PreferencesClient* { throw std::runtime_error("a client that cannot start"); };
  for (const char* path : {"/pics/a.tiff", "/sets/b.OMX3", "/sets/c.omx3"}) EXPECT_TRUE(app().openFile(path));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(app().filesToOpen().size(), 3u);

  app().finishLaunching();
  EXPECT_TRUE(app().isLaunched());
  EXPECT_EQ(HVLauncher::sharedInstance().step(), 13);
  // The extension in any case: b.OMX3 is an action set too.
  EXPECT_EQ(opened, (std::vector<std::string>{"document /pics/a.tiff", "action set /sets/b.OMX3",
                                              "action set /sets/c.omx3"}));
  EXPECT_TRUE(app().filesToOpen().empty());
  opened.clear();
  app().openFile("/pics/d.png");
  EXPECT_EQ(opened, std::vector<std::string>{"document /pics/d.png"});

  // The launch loaded the build's modules and filled the Actions menu.
  bool edge = false;
  for (const auto& module : BundleManager::sharedInstance().bundles()) edge |= module->description() == "Edge.ovmodule";
  EXPECT_TRUE(edge);
  EXPECT_GT(app().actionsMenu()->actions().size(), 0);
  EXPECT_NE(app().actionsMenu()->actions().first()->text(), "No modules");
  // Each operation needs a document: without one in front its item is
  // disabled when the menu opens. Titles show their own "&" as it is.
  int operations = 0;
  bool ampersand = false;
  std::function<void(QMenu*)> check = [&](QMenu* menu) {
    for (QAction* item : menu->actions()) {
      if (item->menu()) {
        check(item->menu());
        continue;
      }
      const QString shown = QString(item->text()).replace(QStringLiteral("&&"), QString());
      EXPECT_FALSE(shown.contains('&')) << item->text().toStdString() << " marks a mnemonic";
      ampersand |= item->text().contains(QStringLiteral("&&"));
      if (!item->data().isValid()) continue;
      ++operations;
      EXPECT_EQ(item->property("tag").toInt(), 100) << item->text().toStdString();
      EXPECT_FALSE(item->isEnabled()) << item->text().toStdString() << " is enabled without a document";
    }
  };
  ASSERT_EQ(app().activeContext(), nullptr);
  for (QMenu* menu : {app().actionsMenu(), app().toolsMenu()}) {
    emit menu->aboutToShow();
    check(menu);
  }
  EXPECT_GT(operations, 40);
  EXPECT_TRUE(ampersand);  // "Brightness & Contrast"
  // The throwing client cut the preferences step short: the rest of that
  // step (removing the watched-folder command) was skipped, nothing else.
  bool watched = false;
  for (QAction* item : app().controlMenu()->actions()) watched |= item->text() == "Watched Folders...";
  EXPECT_TRUE(watched);
  EXPECT_TRUE(app().menuWindow()->isVisible());
  // The first launch opens the scheduler's panel.
  EXPECT_TRUE(Scheduler::sharedInstance().isPanelOpen());
}

}  // namespace
