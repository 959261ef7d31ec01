// The shelf: its grid, the drop decision per box, links, copies and moves
// through its boxes, dragging a box off, the representation round trip and
// the boxes following deletions in their own window only.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>
#include <QUrl>

#include "ActionManagerTestSupport.h"
#include "actionmanager/ActionShelf.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/FileView.h"
#include "actionmanager/ShelfSplitView.h"

using namespace amtest;

namespace {

// gridFor fits as many whole boxes as the size allows, then stretches them to fill it. 240 by 126
// gives 5 by 3 boxes of 48 by 42; 250 by 130 still gives 5 by 3, each now 50 by about 43.33.
TEST(ShelfGrid, BoxesAreNumberedDownTheColumnsFromTheBottom) {
  auto grid = ActionShelf::gridFor({240, 126});
  EXPECT_EQ(grid.columns, 5);
  EXPECT_EQ(grid.rows, 3);
  EXPECT_DOUBLE_EQ(grid.boxWidth, 48);
  EXPECT_DOUBLE_EQ(grid.boxHeight, 42);
  grid = ActionShelf::gridFor({250, 130});
  EXPECT_EQ(grid.columns, 5);
  EXPECT_EQ(grid.rows, 3);
  EXPECT_DOUBLE_EQ(grid.boxWidth, 50);
  EXPECT_NEAR(grid.boxHeight, 43.333, 0.001);
  // One point short of a box in either direction leaves no box at all. The product is checked, so
  // it does not matter which of the two counts is zero.
  EXPECT_EQ(ActionShelf::gridFor({47, 126}).rows * ActionShelf::gridFor({47, 126}).columns, 0);
  EXPECT_EQ(ActionShelf::gridFor({240, 41}).rows * ActionShelf::gridFor({240, 41}).columns, 0);
  // The box number is column times rows, plus the row: x 100 is in column 2 and y 10 in row 0, so
  // 2 * 3 + 0 = 6. The far edge is outside: 239 is still in the last column, 240 gives -1.
  struct Case {
    double x, y;
    int box;
  } cases[] = {{100, 10, 6}, {0, 0, 0}, {47, 43, 1}, {49, 43, 4}, {239, 125, 14}, {240, 10, -1}, {-1, 10, -1}};
  for (const auto& c : cases) EXPECT_EQ(ActionShelf::boxForPoint({c.x, c.y}, {240, 126}), c.box) << c.x << "," << c.y;
  // A shelf too small for one box has no box under a point that lies inside it, so callers must be
  // ready for -1 there too.
  EXPECT_EQ(ActionShelf::boxForPoint({10, 10}, {40, 40}), -1);
  // The width snaps to the nearest whole number of 48-point columns: 263 / 48 is about 5.48 and
  // goes down to 5 columns, 265 / 48 is about 5.52 and goes up to 6.
  EXPECT_DOUBLE_EQ(ActionShelf::tiledWidth(263), 240);
  EXPECT_DOUBLE_EQ(ActionShelf::tiledWidth(265), 288);
}

// Each test gets a fresh set on disk, opened in its own window. Far and Loose lie beside the set,
// to act as a second window's entry and as a plain file from outside.
struct Shelf : ::testing::Test {
  void SetUp() override {
    modules();
    base = testsupport::makeTempDir("shelf");
    set = base / "S.omx3";
    writeAction(set / "Soft.ovaction", "Convolution", "Soft");
    writeAction(set / "Hard.ovaction", "Convolution", "Hard");
    writeAction(set / "Blurs.omx3" / "Wide.ovaction", "Convolution", "Wide");
    writeAction(base / "Other.omx3" / "Far.ovaction", "Convolution", "Far");
    writeAction(base / "Loose.ovaction", "Convolution", "Loose");
    m = open(set);
    shelf = m->shelf();
  }
  // Deferred deletions wait for an event loop that a test does not run, so they are sent by hand.
  // Otherwise objects of one test's windows could live on into the next.
  void TearDown() override {
    ActionManager::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Asks for a shelf three boxes high, so that the box numbers used by the tests exist. QSplitter
  // shares out the room it has, so the sizes are a request and not exact heights.
  ActionManager* open(const fs::path& path) {
    ActionManager* manager = ActionManager::managerWithActionsInPath(path.string());
    manager->window()->resize(720, 480);
    manager->shelfSplitView()->setSizes({3 * ActionShelf::kBoxHeight, 400});
    EXPECT_TRUE(QTest::qWaitForWindowExposed(manager->window()));
    return manager;
  }
  // The owner goes into the mime data along with the entries, which lets a drop tell its own
  // window's entries from another's. The caller owns the result.
  static QMimeData* references(ActionManager* owner, const std::vector<std::string>& paths) {
    ObjMgrEntryList entries;
    for (const auto& path : paths) entries.push_back(owner->entryNamed(path));
    return new EntryMimeData(owner->fileView(), owner, entries, ActionReferenceSource::typesForEntries(entries));
  }
  // Carries URLs only, with no reference to any window, as a drag of plain files would. The caller
  // owns the result.
  static QMimeData* files(const std::vector<fs::path>& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
    data->setUrls(urls);
    return data;
  }
  fs::path base, set;
  // Neither pointer is owned here, and shelf comes from m: a test that closes the window has to
  // set both again before using them.
  ActionManager* m = nullptr;
  ActionShelf* shelf = nullptr;
};

// draggingMask weighs the data, the allowed actions and what the box holds. An empty box takes
// references as links only; a box with a single folder takes a move from its own window and a copy
// from elsewhere.
TEST_F(Shelf, DropDecisionPerBox) {
  // One box of each kind: a lone folder, a lone action and a pair of entries. Box 5 is left alone
  // for the rows that need an empty one.
  shelf->setBox(0, {m->entryNamed("/Blurs")});
  shelf->setBox(1, {m->entryNamed("/Soft")});
  shelf->setBox(2, {m->entryNamed("/Soft"), m->entryNamed("/Hard")});
  ActionManager* other = open(base / "Other.omx3");
  const auto all = Qt::CopyAction | Qt::LinkAction | Qt::MoveAction;
  // Without link among the allowed actions the empty box refuses, and does not fall back to copy
  // or move. Box 0 refuses Blurs because it stands for Blurs itself, and -1 is what boxForPoint
  // gives outside the grid.
  struct Case {
    const char* what;
    QMimeData* data;
    Qt::DropActions allowed;
    int box;
    Qt::DropAction expected;
  } cases[] = {
      {"reference on an empty box", references(m, {"/Soft"}), all, 5, Qt::LinkAction},
      {"reference without link", references(m, {"/Soft"}), Qt::CopyAction | Qt::MoveAction, 5, Qt::IgnoreAction},
      {"files on an empty box", files({base / "Loose.ovaction"}), all, 5, Qt::IgnoreAction},
      {"reference into a folder", references(m, {"/Soft"}), all, 0, Qt::MoveAction},
      {"from another window", references(other, {"/Far"}), all, 0, Qt::CopyAction},
      {"folder into itself", references(m, {"/Blurs"}), all, 0, Qt::IgnoreAction},
      {"files into a folder", files({base / "Loose.ovaction"}), all, 0, Qt::CopyAction},
      {"onto one action", references(m, {"/Hard"}), all, 1, Qt::IgnoreAction},
      {"onto two entries", references(m, {"/Blurs"}), all, 2, Qt::IgnoreAction},
      {"outside the grid", references(m, {"/Soft"}), all, -1, Qt::IgnoreAction},
  };
  // A failed EXPECT lets the loop go on, so each row's data is still deleted.
  for (auto& c : cases) {
    EXPECT_EQ(shelf->draggingMask(c.data, c.allowed, c.box), c.expected) << c.what;
    delete c.data;
  }
}

TEST_F(Shelf, LinksCopiesAndMovesThroughTheBoxes) {
  const auto all = Qt::CopyAction | Qt::LinkAction | Qt::MoveAction;
  // Both entries land in the same box: one drop fills one box, however many entries it carries.
  std::unique_ptr<QMimeData> link(references(m, {"/Soft", "/Hard"}));
  ASSERT_TRUE(shelf->performDrop(link.get(), all, 4));
  ASSERT_EQ(shelf->table().at(4).size(), 2u);
  shelf->setBox(0, {m->entryNamed("/Blurs")});
  // A box holding a folder stands for that folder, so the file arrives in Blurs.omx3 on disk and
  // not as a link on the shelf.
  std::unique_ptr<QMimeData> copy(files({base / "Loose.ovaction"}));
  EXPECT_TRUE(shelf->performDrop(copy.get(), all, 0));
  EXPECT_TRUE(fs::exists(set / "Blurs.omx3" / "Loose.ovaction"));
  // All three actions are offered again, but a reference from the same window onto a folder
  // becomes a move, so the file must be gone from its old place.
  std::unique_ptr<QMimeData> move(references(m, {"/Hard"}));
  EXPECT_TRUE(shelf->performDrop(move.get(), all, 0));
  EXPECT_FALSE(fs::exists(set / "Hard.ovaction"));
  EXPECT_TRUE(fs::exists(set / "Blurs.omx3" / "Hard.ovaction"));
  // The moved entry left its box with its old place.
  EXPECT_EQ(shelf->table().at(4).size(), 1u);
  EXPECT_EQ(shelf->table().at(4).front()->name(), "Soft");
}

// takeBoxForDrag empties the box at once, before any drop, and the mime data it returns is then
// what carries the entries. The caller owns that data.
TEST_F(Shelf, DraggingABoxTakesItOffAndCarriesItsEntries) {
  shelf->setBox(3, {m->entryNamed("/Soft"), m->entryNamed("/Hard")});
  shelf->setBox(6, {m->entryNamed("/Blurs")});
  std::unique_ptr<QMimeData> data(shelf->takeBoxForDrag(3));
  ASSERT_TRUE(data);
  // The box's key is gone from the table, not left with an empty list.
  EXPECT_FALSE(shelf->table().count(3));
  // The same entries travel in three forms: paths in the order of the box, action texts, and file
  // URLs.
  EXPECT_EQ(EntryMimeData::decodeArray(data->data(kOMXReferenceType)), (std::vector<std::string>{"/Soft", "/Hard"}));
  EXPECT_EQ(EntryMimeData::decodeArray(data->data(kActionType))->size(), 2u);
  EXPECT_EQ(data->urls().size(), 2);
  // Dropped on an empty box it comes back there.
  ASSERT_TRUE(shelf->performDrop(data.get(), Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, 7));
  EXPECT_EQ(shelf->table().at(7).size(), 2u);
  // A folder's box offers no action texts.
  std::unique_ptr<QMimeData> folder(shelf->takeBoxForDrag(6));
  // The type decodes to a list with nothing in it, which differs from failing to decode. A second
  // take of the same box gives null.
  EXPECT_TRUE(EntryMimeData::decodeArray(folder->data(kActionType))->empty());
  EXPECT_FALSE(shelf->takeBoxForDrag(6));

  // A click on a box selects its entries in the browser.
  const QPoint at = shelf->boxRect(7).center().toPoint();
  // postEvent takes ownership of the events, so they are made with new and not deleted here. Press
  // and release share one point, which keeps this a click and not a drag.
  QCoreApplication::postEvent(shelf, new QMouseEvent(QEvent::MouseButtonPress, at, shelf->mapToGlobal(at),
                                                     Qt::LeftButton, Qt::LeftButton, {}));
  QCoreApplication::postEvent(shelf, new QMouseEvent(QEvent::MouseButtonRelease, at, shelf->mapToGlobal(at),
                                                     Qt::LeftButton, Qt::NoButton, {}));
  // Delivers the queued press and release before the selection is checked; box 7 holds Soft and
  // Hard, hence two.
  QCoreApplication::processEvents();
  EXPECT_EQ(m->selectedEntries().size(), 2u);
}

// The representation is a dictionary from box number, as a string, to an array of entry paths.
// Loading filters it, so what comes back can be less than what went in.
TEST_F(Shelf, RepresentationRoundTripKeepsSiblingsAndFollowsItsOwnWindow) {
  PlistValue info(PlistValue::Dictionary{});
  // Of the four paths only Soft and Hard stay: Wide lies in another folder than they do, and Gone
  // does not exist.
  PlistValue mixed(PlistValue::Array{});
  mixed.addObject(std::string("/Soft"));
  mixed.addObject(std::string("/Blurs/Wide"));
  mixed.addObject(std::string("/Hard"));
  mixed.addObject(std::string("/Gone"));
  info.setObjectForKey("2", mixed);
  // No path of this box can be found, so the box is dropped whole and only boxes 2 and 9 are
  // counted below.
  PlistValue missing(PlistValue::Array{});
  missing.addObject(std::string("/Nothing"));
  info.setObjectForKey("5", missing);
  PlistValue folder(PlistValue::Array{});
  folder.addObject(std::string("/Blurs"));
  info.setObjectForKey("9", folder);
  shelf->loadRepresentation(info);
  ASSERT_EQ(shelf->table().size(), 2u);
  const PlistValue back = shelf->representation();
  ASSERT_EQ(back.objectForKey("2").asArray().size(), 2u);
  EXPECT_EQ(back.objectForKey("2").asArray()[0].asString(), "/Soft");
  EXPECT_EQ(back.objectForKey("2").asArray()[1].asString(), "/Hard");
  EXPECT_TRUE(back.objectForKey("5").isNil());
  // Saved with the set and read again when it reopens.
  m->close();
  // Finishes off the closed window before the same path is opened again; m and shelf are stale
  // until the next two lines replace them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  m = open(set);
  shelf = m->shelf();
  EXPECT_EQ(shelf->representation().objectForKey("9").asArray().size(), 1u);

  // Another window deleting an entry of the same path changes nothing here.
  fs::copy(set, base / "Twin.omx3", fs::copy_options::recursive);
  // The twin has the same paths inside its set, so a shelf that matched deletions by path alone
  // would lose its own Soft here.
  ActionManager* twin = open(base / "Twin.omx3");
  twin->removeEntries({twin->entryNamed("/Soft")});
  EXPECT_TRUE(shelf->containsEntry(m->entryNamed("/Soft").get()));
  // Its own window deleting a folder takes the folder and what is inside it.
  shelf->setBox(10, {m->entryNamed("/Blurs/Wide")});
  // Box 9 holds the folder and box 10 an entry inside it. Both end up empty, and an emptied box
  // leaves the table.
  m->removeEntries({m->entryNamed("/Blurs")});
  EXPECT_FALSE(shelf->table().count(9));
  EXPECT_FALSE(shelf->table().count(10));
  // A box that still has an entry stays: box 2 goes from Soft and Hard to Hard alone.
  m->removeEntries({m->entryNamed("/Soft")});
  EXPECT_EQ(shelf->table().at(2).size(), 1u);
}

}  // namespace

// The shelf's divider: six points wider than a plain one, a 3-point line
// across its middle in the grid colour with a 31-point gap in the middle.
TEST(ShelfSplit, TheDividerIsWiderAndDrawnAsALineWithAGap) {
  ShelfSplitView split(Qt::Vertical);
  QPalette p = split.palette();
  // Three colours that cannot be confused tell the line (Mid), the gap (Button) and the bare
  // background (Window) apart in the picture.
  p.setColor(QPalette::Mid, Qt::red);
  p.setColor(QPalette::Button, Qt::green);
  p.setColor(QPalette::Window, Qt::blue);
  split.setPalette(p);
  split.addWidget(new QWidget);
  split.addWidget(new QWidget);
  split.resize(300, 200);
  split.show();
  EXPECT_EQ(split.dividerThickness(), 12);
  // QSplitter keeps handle 0 hidden; handle 1 is the one between the two widgets.
  QSplitterHandle* handle = split.handle(1);
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->height(), split.dividerThickness());
  const QImage image = handle->grab().toImage();
  const int middle = image.height() / 2, centre = image.width() / 2;
  // At a width of 300 the centre is 150 and the gap covers 135 to 165, so 136 and 164 show the gap
  // and 130 the line. In the top row the gap's colour is still there at the centre, but the line
  // is not at the side.
  const struct {
    int x, y;
    QColor colour;
  } probes[] = {
      {2, middle, Qt::red},  {image.width() - 3, middle, Qt::red}, {centre - 20, middle, Qt::red},
      {centre, middle, Qt::green}, {centre - 14, middle, Qt::green}, {centre + 14, middle, Qt::green},
      {centre, 0, Qt::green},  {2, 0, Qt::blue},
  };
  for (const auto& probe : probes)
    EXPECT_EQ(image.pixelColor(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
}
