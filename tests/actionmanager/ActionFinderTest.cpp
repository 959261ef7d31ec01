// The action finder: names searched in path order from past the selection,
// one wrap, case-insensitive unless the switch is on, driven through its panel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ActionManagerTestSupport.h"
#include "actionmanager/ActionFinder.h"
#include "app/documents/DocMgr.h"

using namespace amtest;

namespace {

// Drives the action finder in two ways: its name functions on entries made in memory, and its
// panel by typing text and clicking the button. The fixture writes a small set with a nested
// folder and takes the shared finder, whose case switch it turns off because the same object
// carries over between tests. A panel search starts from the selection of the open window, so a
// hit shows in the browser's path and a miss in the beep counter.
struct Finder : ::testing::Test {
  void SetUp() override {
    modules();
    base = testsupport::makeTempDir("find");
    set = base / "Find.omx3";
    writeAction(set / "Soft.ovaction", "Convolution", "Soft");
    writeAction(set / "Soften.ovaction", "Convolution", "Soften");
    writeAction(set / "Hard.ovaction", "Convolution", "Hard");
    writeAction(set / "Softs.omx3" / "Wide.ovaction", "Convolution", "Wide");
    writeAction(set / "Softs.omx3" / "Softest.ovaction", "Convolution", "Softest");
    finder = ActionFinder::sharedInstance();
    finder->sensitive()->setChecked(false);
  }
  void TearDown() override {
    ActionManager::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void search(const QString& text) {
    finder->string()->setText(text);
    QTest::mouseClick(finder->button(), Qt::LeftButton);
  }
  std::string selected(ActionManager* manager) { return manager->browser()->path(); }
  fs::path base, set;
  ActionFinder* finder = nullptr;
};

TEST(ActionFinderNames, FoldersChildrenFirstThenSortedMatchingOfNamesOnly) {
  ActionManager::initialize();
  auto root = folderNamed("");
  auto sub = folderNamed("Blurs");
  root->addEntry(sub);
  root->addEntry(entryNamed("Zed"));
  sub->addEntry(entryNamed("Deep"));
  std::vector<std::string> names;
  ActionFinder::appendEntriesIn(*root, names);
  // The root's own two entries come before the grandchild, so the result is not yet alphabetical.
  // The empty root name adds nothing to the paths.
  EXPECT_EQ(names, (std::vector<std::string>{"/Blurs", "/Zed", "/Blurs/Deep"}));

  const std::vector<std::string> list{"/Blurs", "/Blurs/Deep", "/Soft", "/Zed"};
  struct Case {
    size_t start;
    const char* text;
    bool sensitive;
    int expected;
  } cases[] = {
      {0, "blur", false, 0},  {1, "blur", false, 0},  // the wrap finds the folder again
      {1, "Blur", true, 0},   {0, "blur", true, -1},  {0, "urs/De", false, -1},  // paths are not names
      {3, "o", false, 2},     {2, "e", false, 3},     {0, "zzz", false, -1},
  };
  // The scan begins one past the start index: from 3 nothing is left, so "o" wraps to /Soft at 2,
  // while from 2 the next name, /Zed, matches "e" before /Blurs/Deep is reached.
  for (const auto& c : cases)
    EXPECT_EQ(ActionFinder::findInNames(list, c.start, c.text, c.sensitive), c.expected)
        << c.start << " " << c.text;
}

TEST_F(Finder, StepsThroughMatchesInPathOrderAndWrapsOnce) {
  ActionManager* manager = ActionManager::managerWithActionsInPath(set.string());
  manager->selectEntries({manager->entryNamed("/Hard")});
  // Sorted: /Hard /Soft /Soften /Softs /Softs/Softest /Softs/Wide.
  const char* expected[] = {"/Soft", "/Soften", "/Softs", "/Softs/Softest", "/Soft"};
  // The fifth search passes over /Softs/Wide, where just the folder part matches, and wraps past
  // /Hard to /Soft.
  for (const char* path : expected) {
    search("SOFT");
    EXPECT_EQ(selected(manager), path);
  }
  finder->sensitive()->setChecked(true);
  const int before = DocMgr::beeps();
  search("SOFT");
  EXPECT_EQ(DocMgr::beeps(), before + 1);
  EXPECT_EQ(selected(manager), "/Soft");
  search("Wid");
  EXPECT_EQ(selected(manager), "/Softs/Wide");
  // An empty text beeps too. The total is 2 because "Wid" was found without a beep.
  search("");
  EXPECT_EQ(DocMgr::beeps(), before + 2);
}

TEST_F(Finder, WithoutAWindowBeeps) {
  const int before = DocMgr::beeps();
  search("Soft");
  EXPECT_EQ(DocMgr::beeps(), before + 1);
}

}  // namespace
