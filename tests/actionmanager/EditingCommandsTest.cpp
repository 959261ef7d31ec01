// The editing commands of a window against set folders on disk: new actions
// and their module lists, picking a module, renaming, duplicating,
// deleting, copying with each merge scheme and moving.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ActionManagerTestSupport.h"
#include "actionmanager/AMBrowserMatrix.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/BundleEntry.h"
#include "actionmanager/OAMPrefs.h"
#include "app/documents/DocMgr.h"
#include "support/MouseClicks.h"

using namespace amtest;

namespace {

// Runs the editing commands of an action manager window against a small set folder written afresh
// for each test. Commands are given through the window's buttons, name field and browser rows, or
// by calling the manager directly. Each test then compares up to three views of the result: the
// entry tree, the files on disk and the browser's path. The nesting of new actions and the merge
// scheme are settings shared by all windows, so they are put back to their defaults around each
// test.
struct Editing : ::testing::Test {
  void SetUp() override {
    modules();
    base = testsupport::makeTempDir("edit");
    set = base / "Edit.omx3";
    writeAction(set / "Soft.ovaction", "Convolution", "Soft");
    writeAction(set / "Soft-1.ovaction", "Convolution", "Soft-1");
    writeAction(set / "Hard.ovaction", "Convolution", "Hard");
    writeAction(set / "Blurs.omx3" / "Wide.ovaction", "Convolution", "Wide");
    fs::create_directories(set / "Blurs.omx3" / "Inner.omx3");
    ActionManager::setCreatesNested(true);
    setMerge(0);
  }
  void TearDown() override {
    // The inspectors go first because they show entries that belong to the windows closed next.
    closeInspectors();
    ActionManager::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ActionManager::setCreatesNested(true);
    setMerge(0);
  }
  // The scheme is the id of a button in the preferences group. The group returns null for an
  // unknown id, so only ids that exist there may be passed.
  static void setMerge(int scheme) { OAMPrefs::sharedInstance()->copySelector()->button(scheme)->setChecked(true); }
  ActionManager* open(const fs::path& path) {
    ActionManager* m = ActionManager::managerWithActionsInPath(path.string());
    m->window()->resize(720, 480);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m->window()));
    return m;
  }
  static void select(ActionManager* m, const std::string& path) { m->selectEntries({m->entryNamed(path)}); }
  // A click (or double click) on the row of that name in a column.
  static void clickRow(ActionManager* m, int column, const std::string& name, bool twice = false) {
    AMBrowserMatrix* matrix = m->browser()->matrixInColumn(column);
    // A fatal check inside this helper ends only the helper. The calling test goes on and has to
    // notice through its own checks.
    ASSERT_TRUE(matrix);
    // cellAt gives null past the last row, which ends the search. The row number found here is
    // also used as the model row, so cells and model must keep the same order.
    for (int row = 0; const AMBrowser::Cell* cell = m->browser()->cellAt(column, row); ++row)
      if (cell->name == name) {
        // visualRect is in viewport coordinates, so the clicks have to be sent to the viewport and
        // not to the matrix.
        const QPoint at = matrix->visualRect(matrix->model()->index(row, 0)).center();
        if (twice)
          testsupport::doubleClick(matrix->viewport(), at);
        else
          QTest::mouseClick(matrix->viewport(), Qt::LeftButton, {}, at);
        return;
      }
    FAIL() << "no row " << name << " in column " << column;
  }
  fs::path base, set;
};

TEST_F(Editing, NewActionListsTheModulesNestedByCategoryWithAll) {
  BundleManager& bundles = modules();
  const auto roots = bundles.actionClassRootNames();
  ASSERT_FALSE(roots.empty());
  ActionManager* m = open(set);
  QTest::mouseClick(m->newActionButton(), Qt::LeftButton);
  auto pseudo = std::dynamic_pointer_cast<BundleEntry>(m->entryNamed("/Untitled"));
  ASSERT_TRUE(pseudo);
  EXPECT_EQ(m->browser()->path(), "/Untitled");
  // Until a module is picked the new action exists only in the tree.
  EXPECT_FALSE(fs::exists(set / "Untitled.ovaction"));
  auto all = std::dynamic_pointer_cast<ObjMgrDirectory>(pseudo->entryNamed("All"));
  ASSERT_TRUE(all);
  // All holds one leaf for each action module, whatever its category, so the counts must agree.
  EXPECT_EQ(all->entries().size(), roots.size());
  for (const auto& root : roots) {
    const std::string category = bundles.categoryNameForRootName(root);
    const std::string display = bundles.displayNameForRootName(root);
    // A module without a category has its leaf directly in the new action, not in a subfolder.
    auto holder = category.empty() ? std::static_pointer_cast<ObjMgrDirectory>(pseudo)
                                   : std::dynamic_pointer_cast<ObjMgrDirectory>(pseudo->entryNamed(category));
    ASSERT_TRUE(holder) << category;
    auto leaf = std::dynamic_pointer_cast<BundleEntry>(holder->entryNamed(display));
    ASSERT_TRUE(leaf) << display;
    // The leaf is found by its display name but keeps the module's root name.
    EXPECT_EQ(leaf->bundleClassName(), root);
  }
  // No neighbouring pair out of order means the whole list is sorted. Starting at 1 also lets a
  // list of one entry pass.
  for (size_t i = 1; i < pseudo->entries().size(); ++i)
    EXPECT_LE(pseudo->entries()[i - 1]->compare(*pseudo->entries()[i]), 0);

  // A second one in the same folder is numbered; flat lists hold leaves only.
  select(m, "/");
  ActionManager::setCreatesNested(false);
  m->newAction();
  auto flat = std::dynamic_pointer_cast<BundleEntry>(m->entryNamed("/Untitled-1"));
  ASSERT_TRUE(flat);
  // The count equals the modules exactly, so the flat list has neither an All folder nor category
  // folders.
  EXPECT_EQ(flat->entries().size(), roots.size());
  for (const auto& leaf : flat->entries()) EXPECT_TRUE(leaf->isLeaf());
}

TEST_F(Editing, PickingAModuleTwoLevelsDownReplacesTheWholeNewAction) {
  BundleManager& bundles = modules();
  std::string root, category;
  // Takes the first module that has a category, since only such a module sits two levels below the
  // new action.
  for (const auto& r : bundles.actionClassRootNames())
    if (!bundles.categoryNameForRootName(r).empty()) {
      root = r;
      category = bundles.categoryNameForRootName(r);
      break;
    }
  ASSERT_FALSE(root.empty()) << "a module with a category";
  ActionManager* m = open(set);
  select(m, "/Blurs");
  m->newActionNamed("Mine");
  ASSERT_TRUE(m->entryNamed("/Blurs/Mine"));
  // Columns 0 and 1 show the root and Blurs, column 2 the list inside Mine, and column 3 the
  // chosen category.
  clickRow(m, 2, category);
  clickRow(m, 3, bundles.displayNameForRootName(root), true);
  auto entry = std::dynamic_pointer_cast<ActionEntry>(m->entryNamed("/Blurs/Mine"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(m->browser()->path(), "/Blurs/Mine");
  ASSERT_TRUE(fs::exists(set / "Blurs.omx3" / "Mine.ovaction"));
  auto data = EngineData::engineDataFromFile((set / "Blurs.omx3" / "Mine.ovaction").string());
  ASSERT_TRUE(data);
  EXPECT_EQ(data->title(), "Mine");
  auto defaults = ActionData::engineDataForRootName(root);
  defaults->setTitle("Mine");
  // Apart from the title, the file must hold exactly the module's defaults, so both descriptions
  // are compared under the same title.
  EXPECT_EQ(data->description(), defaults->description());
  // Inner, Wide and Mine make three. A placeholder left beside the real action would make four.
  EXPECT_EQ(std::dynamic_pointer_cast<ObjMgrDirectory>(m->entryNamed("/Blurs"))->entries().size(), 3u);
}

TEST_F(Editing, RenameThroughTheNameFieldBeepsOnAConflictOrAnEmptyName) {
  ActionManager* m = open(set);
  int modified = 0;
  // The address of the counter serves as the observer's key, and the same address removes it again
  // below.
  NotificationCenter::defaultCenter().addObserver(&modified, "AMTreeModified", m,
                                                  [&](const Notification&) { ++modified; });
  struct Case {
    const char* from;
    const char* to;
    bool renamed;
  } cases[] = {{"/Hard", "Firm", true}, {"/Soft", "Firm", false}, {"/Soft", "", false}, {"/Blurs", "Wides", true}};
  // The order of the cases matters: the first one creates Firm, which is what makes renaming Soft
  // to Firm a conflict.
  for (const auto& c : cases) {
    select(m, c.from);
    // The beep count keeps running across tests, so only the difference from here is compared.
    const int beeps = DocMgr::beeps();
    const auto before = snapshot(set);
    m->actionName()->setText(c.to);
    QTest::keyClick(m->actionName(), Qt::Key_Return);
    EXPECT_EQ(DocMgr::beeps(), beeps + (c.renamed ? 0 : 1)) << c.from << " " << c.to;
    if (!c.renamed) {
      EXPECT_EQ(snapshot(set), before) << c.from << " " << c.to;
    }
  }
  NotificationCenter::defaultCenter().removeObserver(&modified);
  // Two of the four cases rename something, and the refused ones must not report a change to the
  // tree.
  EXPECT_EQ(modified, 2);
  EXPECT_FALSE(fs::exists(set / "Hard.ovaction"));
  auto firm = EngineData::engineDataFromFile((set / "Firm.ovaction").string());
  ASSERT_TRUE(firm);
  // Renaming an action also rewrites the title stored inside its file.
  EXPECT_EQ(firm->title(), "Firm");
  EXPECT_TRUE(fs::exists(set / "Wides.omx3" / "Wide.ovaction"));
  EXPECT_EQ(m->browser()->path(), "/Wides");
}

TEST_F(Editing, DuplicateCopiesTheFileUnderTheNextFreeName) {
  ActionManager* m = open(set);
  select(m, "/Soft");
  QTest::mouseClick(m->duplicateButton(), Qt::LeftButton);
  // Soft and Soft-1 are taken, so the copy becomes Soft-2. The file is copied as it stands, so its
  // text stays the same as the source's.
  EXPECT_EQ(readText(set / "Soft-2.ovaction"), readText(set / "Soft.ovaction"));
  EXPECT_EQ(m->browser()->path(), "/Soft-2");
  ASSERT_TRUE(std::dynamic_pointer_cast<ActionEntry>(m->entryNamed("/Soft-2")));
  // A folder is copied with what it holds.
  select(m, "/Blurs");
  m->duplicate();
  EXPECT_TRUE(fs::exists(set / "Blurs-1.omx3" / "Wide.ovaction"));
  EXPECT_TRUE(m->entryNamed("/Blurs-1/Wide"));
}

TEST_F(Editing, DeletePostsTheEntriesWhileTheirFilesStillExist) {
  ActionManager* m = open(set);
  m->selectEntries({m->entryNamed("/Soft"), m->entryNamed("/Hard")});
  bool filesThen = false;
  const ActionManager* sender = nullptr;
  size_t count = 0;
  NotificationCenter::defaultCenter().addObserver(&count, "DeleteAction", nullptr, [&](const Notification& n) {
    // The files have to be looked at inside the observer, because they are gone once the click
    // returns.
    filesThen = fs::exists(set / "Soft.ovaction") && fs::exists(set / "Hard.ovaction");
    // any_cast throws unless the stored type matches exactly, so the sender must put in a plain
    // ActionManager pointer and an ObjMgrEntryList.
    sender = std::any_cast<ActionManager*>(n.userInfo.at("ActionMgrID"));
    count = std::any_cast<ObjMgrEntryList>(n.userInfo.at("Entries")).size();
  });
  QTest::mouseClick(m->recycleButton(), Qt::LeftButton);
  NotificationCenter::defaultCenter().removeObserver(&count);
  EXPECT_TRUE(filesThen);
  EXPECT_EQ(sender, m);
  EXPECT_EQ(count, 2u);
  EXPECT_FALSE(fs::exists(set / "Soft.ovaction"));
  EXPECT_FALSE(fs::exists(set / "Hard.ovaction"));
  EXPECT_FALSE(m->entryNamed("/Soft"));
  // Removing an empty list counts as success.
  EXPECT_TRUE(m->removeEntries({}));
}

TEST_F(Editing, CopyingEntriesFollowsTheMergeScheme) {
  struct Case {
    // When the name is taken, scheme 0 finds a free one, 2 replaces the old entry, and 3 skips it
    // and makes copyEntries return false.
    int scheme;
    bool answer;
    std::vector<std::string> names;  // in the folder afterwards
  } cases[] = {
      {0, true, {"Inner", "Soft", "Wide"}},       // Soft is new there
      {0, true, {"Inner", "Wide", "Wide-1"}},     // unique name
      {2, true, {"Inner", "Wide"}},               // replaced
      {3, false, {"Inner", "Wide"}},              // skipped
  };
  // Goes with cases by index, so both lists need the same length and order. Wide is copied into
  // the folder it is already in, which makes it clash with itself.
  const char* sources[] = {"/Soft", "/Blurs/Wide", "/Blurs/Wide", "/Blurs/Wide"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each case changes the folder, so each begins with a fresh copy of the set.
    fs::remove_all(base / "Copy.omx3");
    fs::copy(set, base / "Copy.omx3", fs::copy_options::recursive);
    ActionManager* m = open(base / "Copy.omx3");
    setMerge(cases[i].scheme);
    auto blurs = std::dynamic_pointer_cast<ObjMgrDirectory>(m->entryNamed("/Blurs"));
    EXPECT_EQ(m->copyEntries({m->entryNamed(sources[i])}, blurs, true), cases[i].answer) << i;
    std::vector<std::string> names;
    for (const auto& e : blurs->entries()) names.push_back(e->name());
    // The names are compared in tree order, so the expected lists must be in that order too.
    EXPECT_EQ(names, cases[i].names) << i;
    for (const auto& name : names)
      if (name != "Inner") {
        EXPECT_TRUE(fs::exists(base / "Copy.omx3" / "Blurs.omx3" / (name + ".ovaction"))) << name;
      }
    // The window has to be gone before the next round deletes its folder and opens a new copy at
    // the same path.
    m->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(Editing, MovingCopiesFirstAndKeepsASourceWhoseCopyFailed) {
  ActionManager* m = open(set);
  auto blurs = std::dynamic_pointer_cast<ObjMgrDirectory>(m->entryNamed("/Blurs"));
  // A file the tree does not know sits where Hard's copy would go.
  writeText(set / "Blurs.omx3" / "Hard.ovaction", "somebody's");
  // One entry moved is enough for true: Soft goes, while Hard stays because its copy failed.
  EXPECT_TRUE(m->moveEntries({"/Soft", "/Hard"}, blurs, m));
  EXPECT_FALSE(fs::exists(set / "Soft.ovaction"));
  EXPECT_TRUE(fs::exists(set / "Blurs.omx3" / "Soft.ovaction"));
  EXPECT_TRUE(fs::exists(set / "Hard.ovaction"));
  EXPECT_TRUE(m->entryNamed("/Hard"));
  EXPECT_EQ(readText(set / "Blurs.omx3" / "Hard.ovaction"), "somebody's");
  // Nothing copied: nothing deleted.
  EXPECT_FALSE(m->moveEntries({"/Hard"}, blurs, m));
  EXPECT_TRUE(fs::exists(set / "Hard.ovaction"));
  // Into the folder that holds it: the next free name.
  EXPECT_TRUE(m->moveEntries({"/Soft-1"}, m->tree().rootEntry(), m));
  // The copy is made while Soft-1 still exists, so it gets the suffix and becomes Soft-1-1. Only
  // then is the source deleted.
  EXPECT_TRUE(m->entryNamed("/Soft-1-1"));
  EXPECT_FALSE(m->entryNamed("/Soft-1"));
  EXPECT_FALSE(fs::exists(set / "Soft-1.ovaction"));

  // Between windows: the owner loses the entry.
  writeAction(base / "Other.omx3" / "Far.ovaction", "Convolution", "Far");
  ActionManager* other = open(base / "Other.omx3");
  // The paths are looked up in the last argument, the window that owns them, and the target folder
  // belongs to m.
  EXPECT_TRUE(m->moveEntries({"/Far"}, m->tree().rootEntry(), other));
  EXPECT_TRUE(fs::exists(set / "Far.ovaction"));
  EXPECT_FALSE(fs::exists(base / "Other.omx3" / "Far.ovaction"));
  EXPECT_FALSE(other->entryNamed("/Far"));
}

TEST_F(Editing, MoveCheckAndCopiedFilesStayOutOfTheirOwnFolders) {
  ActionManager* m = open(set);
  auto inner = m->entryNamed("/Blurs/Inner");
  EXPECT_FALSE(m->canMoveEntries({"/Blurs"}, inner.get()));
  EXPECT_FALSE(m->canMoveEntries({"/Blurs/Inner"}, inner.get()));
  // Moving Inner into Blurs is allowed although it is already there. Only a folder going into
  // itself or into something below it is refused.
  EXPECT_TRUE(m->canMoveEntries({"/Soft", "/Blurs/Inner"}, m->entryNamed("/Blurs").get()));
  // The folder's own folder among the files is dropped; unregistered files too.
  writeText(base / "notes.txt", "x");
  auto innerFolder = std::dynamic_pointer_cast<ObjMgrDirectory>(inner);
  // Both files are left out, so nothing remains to copy and the answer is false.
  EXPECT_FALSE(m->copyFiles({(set / "Blurs.omx3").string(), (base / "notes.txt").string()}, innerFolder));
  EXPECT_TRUE(innerFolder->entries().empty());
  writeAction(base / "Outside.ovaction", "Convolution", "Outside");
  EXPECT_TRUE(m->copyFiles({(base / "Outside.ovaction").string()}, innerFolder));
  EXPECT_TRUE(fs::exists(set / "Blurs.omx3" / "Inner.omx3" / "Outside.ovaction"));
  // The copied entry ends up selected, even inside a folder that was not open before.
  EXPECT_EQ(m->browser()->path(), "/Blurs/Inner/Outside");
}

}  // namespace
