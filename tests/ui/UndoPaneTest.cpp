// The undo pane: its rows follow the history newest first, a click goes to
// the clicked level quietly with one redraw, and its layout holds.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>
#include <string>

#include "platform/NotificationCenter.h"
#include "raster/UndoHistory.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/widgets/FloatSwitchPanel.h"
#include "ui/inspectors/SyncInspector.h"
#include "ui/inspectors/UndoInspector.h"
#include "ui/inspectors/UndoMatrix.h"
#include "InspectorFixtures.h"

namespace {

// A step that counts how often it is taken back and done again.
class CountingEntry : public UndoEntry {
 public:
  // The counters are borrowed, not owned: the entry writes through both pointers whenever the
  // history steps over it, so they must outlive the last undo or redo that can reach it.
  CountingEntry(std::string title, int64_t size, int* undos, int* redos)
      : title_(std::move(title)), size_(size), undos_(undos), redos_(redos) {}
  int64_t size() const override { return size_; }
  std::string title() const override { return title_; }
  void performUndo() override { ++*undos_; }
  void performRedo() override { ++*redos_; }

 private:
  std::string title_;
  int64_t size_;
  int* undos_;
  int* redos_;
};

// The pane is one shared instance that outlives each test, so whatever SetUp does to it (show,
// activate) has to be taken back in TearDown, or the next test starts with a pane in the wrong
// state.
class UndoPane : public inspectorfixtures::ActiveDocument {
 protected:
  void SetUp() override {
    ActiveDocument::SetUp();
    pane().box()->show();
    pane().activate();
    // The observer is registered under this fixture's address and its lambda captures the fixture,
    // so it must be removed before the fixture dies.
    NotificationCenter::defaultCenter().addObserver(this, "FullInspectorUpdate", nullptr,
                                                    [this](const Notification&) { ++redraws; });
  }
  void TearDown() override {
    // Goes first, so that notifications sent while the pane and the document are being torn down
    // no longer reach the counter.
    NotificationCenter::defaultCenter().removeObserver(this);
    pane().deactivate();
    pane().box()->hide();
    ActiveDocument::TearDown();
  }
  static UndoInspector& pane() { return UndoInspector::sharedInstance(); }
  // Entry i has size 512 * i, so three entries come to 512 + 1024 + 1536 = 3072 bytes. Numbering
  // restarts at 1 on each call, so a second call can repeat a title.
  void addEntries(int count) {
    for (int i = 1; i <= count; ++i)
      document->undoHistory().addUndoEntry(
          std::make_shared<CountingEntry>("Edit " + std::to_string(i), 512 * i, &undos, &redos));
    document->afterUndo();
    // Reset last, so that redraws caused by the adding itself are not counted and a test sees only
    // those of its own clicks.
    redraws = 0;
  }
  // Row 0 is the newest step, so with n steps row r stands for level n - r. visualItemRect answers
  // in viewport coordinates, which is why the click is sent to the viewport and not to the list.
  void clickRow(int row) {
    UndoMatrix* list = pane().matrix();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  int undos = 0, redos = 0, redraws = 0;
};

TEST_F(UndoPane, AFreshDocumentShowsOnlyTheBottomRowSelected) {
  pane().update();
  ASSERT_EQ(pane().matrix()->count(), 1);
  EXPECT_EQ(pane().matrix()->item(0)->text(), "Original");
  EXPECT_EQ(pane().matrix()->selectedTag(), 0);
  EXPECT_EQ(pane().total()->text(), "0 bytes");
}

TEST_F(UndoPane, RowsRunNewestFirstWithTheirTagsAndTotal) {
  addEntries(3);
  document->undo();  // the total counts redoable steps too
  UndoMatrix* list = pane().matrix();
  ASSERT_EQ(list->count(), 4);
  // The bottom row has no step behind it; its size reads -1, which keeps it apart from a step of
  // size 0.
  const struct { const char* title; int tag; int size; } rows[] = {
      {"Edit 3", 3, 1536}, {"Edit 2", 2, 1024}, {"Edit 1", 1, 512}, {"Original", 0, -1}};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(list->item(row)->text(), rows[row].title);
    EXPECT_EQ(list->tagOfRow(row), rows[row].tag);
    EXPECT_EQ(list->sizeOfRow(row), rows[row].size);
  }
  // One undo from level 3 leaves level 2, so the selection is on the second row while the undone
  // step stays listed above it.
  EXPECT_EQ(list->selectedTag(), 2);
  // 3072 / 1024 = 3.00. Leaving out the undone step would give 1536 bytes, or 1.50 KB.
  EXPECT_EQ(pane().total()->text(), "3.00 KB");
}

TEST_F(UndoPane, ClickingARowGoesQuietlyToItsLevelWithOneRedraw) {
  addEntries(3);
  clickRow(3);  // "Original"
  EXPECT_EQ(undos, 3);
  EXPECT_EQ(redos, 0);
  // Three steps were taken back but only one redraw is sent: the notification belongs to the whole
  // jump, not to each step.
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(document->undoHistory().currentLevel(), 0);
  EXPECT_EQ(pane().matrix()->selectedTag(), 0);  // rebuilt by the redraw's notification
  redraws = 0;
  // The undone steps are still listed, so row 0 is "Edit 3" and the click takes the redo path from
  // level 0 to level 3.
  clickRow(0);
  EXPECT_EQ(redos, 3);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(document->undoHistory().currentLevel(), 3);
  redraws = 0;
  clickRow(0);  // already current: nothing undone, still one redraw
  EXPECT_EQ(undos, 3);
  EXPECT_EQ(redos, 3);
  EXPECT_EQ(redraws, 1);
}

TEST_F(UndoPane, ANewEditAfterUndoingDropsTheUndoneRows) {
  addEntries(3);
  clickRow(2);  // "Edit 1"
  // From level 1 the new entry replaces "Edit 2" and "Edit 3", leaving the new step, "Edit 1" and
  // "Original": three rows, with level 2 current.
  addEntries(1);
  EXPECT_EQ(pane().matrix()->count(), 3);
  EXPECT_EQ(pane().matrix()->selectedTag(), 2);
}

TEST_F(UndoPane, WithoutADocumentTheListIsEmptyAndAClickDoesNothing) {
  addEntries(2);
  // Only the context is cleared; the fixture still holds the document, so its level can be checked
  // after the click.
  env.context = nullptr;
  pane().update();
  ASSERT_EQ(pane().matrix()->count(), 1);
  // One row remains in the list, but the selected tag is -1 and not the 0 of a fresh document, so
  // the two states can be told apart.
  EXPECT_EQ(pane().matrix()->selectedTag(), -1);
  EXPECT_EQ(pane().total()->text(), "0 bytes");
  clickRow(0);
  EXPECT_EQ(undos, 0);
  EXPECT_EQ(redraws, 0);
  EXPECT_EQ(document->undoHistory().currentLevel(), 2);
}

TEST_F(UndoPane, LayoutKeepsListAndTotalApartInsideThePane) {
  addEntries(3);
  QWidget* box = pane().box();
  box->resize(260, 420);
  // Lets pending layout work run, since the geometries read next would otherwise be those from
  // before the resize.
  QApplication::processEvents();
  const QRect list = pane().matrix()->geometry(), total = pane().total()->geometry();
  EXPECT_TRUE(box->rect().contains(list));
  EXPECT_TRUE(box->rect().contains(total));
  EXPECT_FALSE(list.intersects(total));
  EXPECT_GT(list.height(), 200);
  EXPECT_GT(total.width(), 40);
  // Each row is tall enough for its text and the rows do not overlap.
  const QRect first = pane().matrix()->visualItemRect(pane().matrix()->item(0));
  const QRect second = pane().matrix()->visualItemRect(pane().matrix()->item(1));
  EXPECT_GE(first.height(), QFontMetrics(pane().matrix()->font()).height());
  // QRect::bottom() is top + height - 1, so rows that touch without overlapping still pass.
  EXPECT_LE(first.bottom(), second.top());
}

TEST_F(UndoPane, IsReachableThroughAnInspectorPanel) {
  InspectorSynchronizer sync;
  pane().registerWithInspector(&sync);
  // Must hold before front() is called below, which needs at least one open panel.
  ASSERT_TRUE(sync.detachInspector());
  SyncInspector* panel = sync.openPanels().front();
  EXPECT_EQ(panel->popup()->itemText(0), "Undo");
  // window() gives the topmost ancestor, so equality shows that the box now sits inside the
  // panel's widget tree.
  EXPECT_EQ(pane().box()->window(), static_cast<QWidget*>(panel->panel()));
}

}  // namespace
