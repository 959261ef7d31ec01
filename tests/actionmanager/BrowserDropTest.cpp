// The browser as a drop target and the file view as a drag source: the
// decision table, drops delivered as real drop events, and the data the
// file view's drag carries.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "ActionManagerTestSupport.h"
#include "actionmanager/AMBrowserMatrix.h"
#include "actionmanager/ActionReferenceSource.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/BundleEntry.h"
#include "actionmanager/FileView.h"
#include "app/shell/Orvella3Hooks.h"

using namespace amtest;

namespace {

// Checks what a window's browser does with files, entry references and engine texts dropped on it,
// and what the file view puts into a drag of its own. Every test starts with two set folders on
// disk, each open in its own window, and loose files beside them. The helpers build the mime data;
// drop() then sends it to the browser as a move and a drop, while the decision table asks
// dropOperation directly and changes nothing on disk. Results are read back from the folders, from
// the tree and from the paths collected in opened.
struct Drops : ::testing::Test {
  void SetUp() override {
    modules();
    base = testsupport::makeTempDir("drop");
    set = base / "Drop.omx3";
    writeAction(set / "Soft.ovaction", "Convolution", "Soft");
    writeAction(set / "Blurs.omx3" / "Wide.ovaction", "Convolution", "Wide");
    writeAction(base / "Other.omx3" / "Far.ovaction", "Convolution", "Far");
    writeAction(base / "Loose.ovaction", "Convolution", "Loose");
    writeText(base / "picture.tiff", "not read here");
    writeText(base / "notes.txt", "x");
    m = open(set);
    other = open(base / "Other.omx3");
    opened.clear();
    Orvella3Hooks::shared().openDocuments = [this](const std::vector<std::string>& paths) {
      opened.insert(opened.end(), paths.begin(), paths.end());
    };
  }
  void TearDown() override {
    // The hook is shared by the whole process and its lambda captures this fixture, so it must go
    // before the fixture does.
    Orvella3Hooks::shared().openDocuments = nullptr;
    ActionManager::closeAll();
    // Windows released with deleteLater go only when their deferred delete events run. Flushing
    // them here keeps them out of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ActionManager* open(const fs::path& path) {
    ActionManager* manager = ActionManager::managerWithActionsInPath(path.string());
    manager->window()->resize(720, 480);
    // Column geometry is needed to aim a drop, so the window gets a fixed size and must be on
    // screen before a test uses it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(manager->window()));
    return manager;
  }
  // The caller owns the result: drop() deletes what it is given, and the decision table frees its
  // own rows.
  static QMimeData* files(const std::vector<fs::path>& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
    data->setUrls(urls);
    return data;
  }
  static QMimeData* texts(const char* type, const std::vector<std::string>& items) {
    auto* data = new QMimeData;
    // The format is set even for an empty list, which gives the table its case of a known type
    // that holds no texts.
    data->setData(type, EntryMimeData::encodeArray(items));
    return data;
  }
  // The file view's drag of these entries of a window.
  static QMimeData* references(ActionManager* owner, const std::vector<std::string>& paths) {
    ObjMgrEntryList entries;
    // A path that names nothing would put a null entry into the list, so callers pass only paths
    // SetUp has written.
    for (const auto& path : paths) entries.push_back(owner->entryNamed(path));
    return new EntryMimeData(owner->fileView(), owner, entries, ActionReferenceSource::typesForEntries(entries));
  }
  // A drop as the platform delivers it, over the middle of a column.
  bool drop(QMimeData* data, int column, Qt::DropActions allowed = Qt::CopyAction | Qt::LinkAction | Qt::MoveAction) {
    AMBrowser* browser = m->browser();
    QWidget* box = browser->matrixInColumn(column)->parentWidget();
    // The events go to the browser itself, so the middle of the column's box has to be mapped into
    // the browser's coordinates.
    const QPointF at = box->mapTo(browser, box->rect().center());
    QDragMoveEvent move(at.toPoint(), allowed, data, Qt::LeftButton, {});
    // Offscreen there is no drag in progress, so the application would not
    // route these; the browser's own event dispatch takes them.
    static_cast<QObject*>(browser)->event(&move);
    QDropEvent dropped(at, allowed, data, Qt::LeftButton, {});
    static_cast<QObject*>(browser)->event(&dropped);
    // The events only point at the data and both have been handled by now. The accepted flag lives
    // in the event, so it can still be read.
    delete data;
    return dropped.isAccepted();
  }
  fs::path base, set;
  ActionManager* m = nullptr;
  ActionManager* other = nullptr;
  std::vector<std::string> opened;
};

TEST_F(Drops, DecisionTable) {
  // Opens two columns: 0 shows the root and 1 shows the contents of Blurs. The column numbers in
  // the table rely on this.
  m->selectEntries({m->entryNamed("/Blurs/Wide")});
  const auto all = Qt::CopyAction | Qt::LinkAction | Qt::MoveAction;
  auto action = ActionData::engineDataForRootName("Convolution");
  action->setTitle("Dropped");
  struct Case {
    const char* what;
    QMimeData* data;
    Qt::DropActions allowed;
    int column;
    // A reference moves inside its own window but copies from another one. The allowed actions can
    // override that: with only a move allowed the foreign reference moves, and with only a copy
    // allowed the local one copies.
    Qt::DropAction expected;
  } cases[] = {
      {"reference in its window", references(m, {"/Soft"}), all, 1, Qt::MoveAction},
      {"reference from another window", references(other, {"/Far"}), all, 0, Qt::CopyAction},
      {"another window, no copy allowed", references(other, {"/Far"}), Qt::MoveAction, 0, Qt::MoveAction},
      {"reference without generic", references(m, {"/Soft"}), Qt::CopyAction, 0, Qt::CopyAction},
      {"folder into itself", references(m, {"/Blurs"}), all, 1, Qt::IgnoreAction},
      {"outside any column", references(m, {"/Soft"}), all, -1, Qt::IgnoreAction},
      {"an entry file", files({base / "Loose.ovaction"}), all, 0, Qt::CopyAction},
      {"the set folder itself", files({set}), all, 0, Qt::IgnoreAction},
      {"a document", files({base / "picture.tiff"}), all, 0, Qt::LinkAction},
      {"entry file before document", files({base / "picture.tiff", base / "Loose.ovaction"}), all, 0, Qt::CopyAction},
      {"an unknown file", files({base / "notes.txt"}), all, 0, Qt::IgnoreAction},
      {"action texts", texts(kActionType, {action->description()}), all, 0, Qt::CopyAction},
      {"engine texts", texts(kEngineType, {action->description()}), all, 0, Qt::CopyAction},
      {"empty texts", texts(kEngineType, {}), all, 0, Qt::IgnoreAction},
      {"plain text", new QMimeData, all, 0, Qt::IgnoreAction},
  };
  for (auto& c : cases) {
    EXPECT_EQ(m->browser()->dropOperation(c.data, c.allowed, c.column), c.expected) << c.what;
    // No drag object takes over the data here, so each row's data is freed after its check.
    delete c.data;
  }
}

// The steps share one window and one set, so each starts from the files the earlier drops left
// behind.
TEST_F(Drops, DropsCopyMoveOpenAndMakeEntries) {
  m->selectEntries({m->entryNamed("/Blurs/Wide")});
  // Column 1 is used right below, so the test stops here if selecting Wide did not open it.
  ASSERT_EQ(m->browser()->numberOfColumns(), 2);
  // An entry file over column 1 goes into Blurs.
  EXPECT_TRUE(drop(files({base / "Loose.ovaction"}), 1));
  EXPECT_TRUE(fs::exists(set / "Blurs.omx3" / "Loose.ovaction"));
  EXPECT_TRUE(fs::exists(base / "Loose.ovaction"));
  // A document is opened, not copied.
  EXPECT_TRUE(drop(files({base / "picture.tiff"}), 0));
  // Comparing the whole list also shows that the entry file dropped earlier did not go through the
  // hook.
  EXPECT_EQ(opened, std::vector<std::string>{(base / "picture.tiff").string()});
  EXPECT_FALSE(fs::exists(set / "picture.tiff"));
  // The set's own folder is refused.
  EXPECT_FALSE(drop(files({set}), 0));
  // A reference within the window moves.
  m->selectEntries({m->entryNamed("/Blurs/Wide")});
  // Wide was selected again first so that column 1 surely shows Blurs, the folder the reference
  // has to land in.
  EXPECT_TRUE(drop(references(m, {"/Soft"}), 1));
  EXPECT_FALSE(fs::exists(set / "Soft.ovaction"));
  EXPECT_TRUE(fs::exists(set / "Blurs.omx3" / "Soft.ovaction"));
  // From another window it copies.
  EXPECT_TRUE(drop(references(other, {"/Far"}), 0));
  EXPECT_TRUE(fs::exists(set / "Far.ovaction"));
  EXPECT_TRUE(fs::exists(base / "Other.omx3" / "Far.ovaction"));
  // Dragged engine data becomes an entry named after its title.
  auto action = ActionData::engineDataForRootName("Convolution");
  action->setTitle("Dropped");
  EXPECT_TRUE(drop(texts(kActionType, {action->description()}), 0));
  // The cast gives null for a missing entry as well as for one of another kind, so one check
  // covers both.
  EXPECT_TRUE(std::dynamic_pointer_cast<ActionEntry>(m->entryNamed("/Dropped")));
  EXPECT_TRUE(fs::exists(set / "Dropped.ovaction"));
  // A title that could not be a file name makes nothing.
  action->setTitle("../Escape");
  EXPECT_FALSE(drop(texts(kActionType, {action->description()}), 0));
  // Joined to the set folder, this title would lead one level up, to Escape.ovaction beside
  // Drop.omx3.
  EXPECT_FALSE(fs::exists(base / "Escape.ovaction"));
}

TEST_F(Drops, FileViewOffersTheSelectionAndItsData) {
  FileView* view = m->fileView();
  m->selectEntries({m->entryNamed("/Soft")});
  EXPECT_TRUE(view->isEditable());
  EXPECT_TRUE(m->actionName()->isEnabled());
  std::unique_ptr<QMimeData> data(view->dragData());
  EXPECT_TRUE(data->hasFormat(kActionType));
  EXPECT_TRUE(data->hasFormat(kEngineType));
  // References carry the entry's path in the tree, while the URL checked below carries its path on
  // disk.
  EXPECT_EQ(EntryMimeData::decodeArray(data->data(kOMXReferenceType)), std::vector<std::string>{"/Soft"});
  ASSERT_EQ(data->urls().size(), 1);
  EXPECT_EQ(data->urls().front().toLocalFile().toStdString(), (set / "Soft.ovaction").string());
  const auto actions = EntryMimeData::decodeArray(data->data(kActionType));
  ASSERT_TRUE(actions && actions->size() == 1u);
  auto copy = EngineData::engineDataFromDescription(actions->front());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->title(), "Soft");
  EXPECT_EQ(view->absoluteRoot(), m->tree().rootEntry());

  // A folder offers references and files only; several entries show no name.
  m->selectEntries({m->entryNamed("/Blurs"), m->entryNamed("/Soft")});
  // The action in the mixed selection adds types: four are offered here against two for the folder
  // alone below.
  EXPECT_EQ(view->types().size(), 4u);
  EXPECT_TRUE(m->actionName()->text().isEmpty());
  EXPECT_FALSE(m->actionName()->isEnabled());
  m->selectEntries({m->entryNamed("/Blurs")});
  EXPECT_EQ(view->types(), (std::vector<std::string>{kOMXReferenceType, kFilenamesType}));
  // A module entry has no file: no drag, no editing.
  m->newAction();
  // The new entry is already the selected one, so no selectEntries call is needed before these
  // checks.
  EXPECT_FALSE(view->isEditable());
  EXPECT_FALSE(m->actionName()->isEnabled());
}

}  // namespace
