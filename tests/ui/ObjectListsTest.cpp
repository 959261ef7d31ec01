// The nested object lists of the objects pane: rows from the trees, clicks
// by zone and modifier, renaming, the Delete key, and drag and drop inside
// the lists, driven through real mouse, key and drag events.
#include <gtest/gtest.h>

#include <tuple>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/layers/LayerGroupPasteboard.h"
#include "document/objects/GOUndoEntry.h"
#include "document/selections/BezierMarquee.h"
#include "engine/JobTestSupport.h"
#include "platform/NotificationCenter.h"
#include "raster/UndoHistory.h"
#include "support/MouseClicks.h"
#include "ui/inspectors/LayerSelIns.h"
#include "ui/inspectors/LayerSelInsCell.h"
#include "ui/inspectors/MarqueeSelIns.h"
#include "ui/inspectors/NestCell.h"
#include "ui/inspectors/NestMatrix.h"
#include "ui/inspectors/SelectionInspector.h"
#include "InspectorFixtures.h"

namespace {

// The two layers grouped under G and a third layer C on top:
//   row 0 root, 1 C, 2 G, 3 L0, 4 L1.
class ObjectLists : public inspectorfixtures::ActiveDocument {
 protected:
  void SetUp() override {
    ActiveDocument::SetUp();
    const auto layers = document->rootLayer()->layers();
    ASSERT_EQ(layers.size(), 2u);
    l0 = layers[0];
    l1 = layers[1];
    view->selectLayers({l0, l1});
    pane().groupLayers();
    g = document->rootLayer()->layers().at(0);
    g->setName("G");
    c = Layer::initWithBitmap(jobtest::filledBitmap(90, 20, 10), document.get());
    c->setName("C");
    document->addLayer(c);
    view->selectLayer(nullptr);
    pane().box()->resize(260, 520);
    pane().box()->show();
    pane().activate();
    QApplication::processEvents();
    ASSERT_EQ(list()->numberOfRows(), 5);
  }
  void TearDown() override {
    NestMatrix::setDragRunner(nullptr);
    pane().deactivate();
    pane().box()->hide();
    ActiveDocument::TearDown();
  }
  static SelectionInspector& pane() { return SelectionInspector::sharedInstance(); }
  static NestMatrix* list() { return pane().layerInspector()->matrix(); }
  static QPoint at(int row, int x) { return QPoint(x, row * 33 + 16); }
  void click(int row, int x = 100, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(list(), Qt::LeftButton, mods, at(row, x));
  }
  std::string lastUndoTitle() const {
    const auto& levels = document->undoHistory().undoLevels();
    const int current = document->undoHistory().currentLevel();
    return current > 0 ? levels[static_cast<size_t>(current - 1)]->title() : std::string();
  }
  bool visible(const std::shared_ptr<GroupObject>& object) const {
    const auto& active = view->activeLayers();
    return std::find(active.begin(), active.end(), object) != active.end();
  }

  std::shared_ptr<GroupObject> l0, l1, g, c;
};

TEST_F(ObjectLists, RowsShowTheTreeInPreOrder) {
  const GroupObjectList shown = document->rootLayer()->deepLayers();
  ASSERT_EQ(shown.size(), 5u);
  const std::vector<int> levels = {0, 1, 1, 2, 2};
  view->makeHidden({l1});
  pane().layerInspector()->updateMainWindow();
  for (int row = 0; row < 5; ++row) {
    NestCell* cell = list()->cellAtRow(row);
    EXPECT_EQ(cell->representedObject(), shown[static_cast<size_t>(row)]) << row;
    EXPECT_EQ(cell->tag(), row);
    EXPECT_EQ(cell->level(), levels[static_cast<size_t>(row)]) << row;
    EXPECT_EQ(cell->name().toStdString(), shown[static_cast<size_t>(row)]->name());
    auto* layerCell = dynamic_cast<LayerSelInsCell*>(cell);
    ASSERT_NE(layerCell, nullptr);
    EXPECT_EQ(layerCell->isMainLayer(), cell->representedObject() == view->toProcessLayer()) << row;
  }
  EXPECT_EQ(shown[1], c);
  EXPECT_EQ(list()->cellAtRow(4)->layerState(), 2);
  EXPECT_EQ(list()->cellAtRow(4)->statusImageName(), "disabled");
  EXPECT_EQ(list()->cellAtRow(1)->statusImageName(), "active");
  // The root always shows as shown.
  list()->cellAtRow(0)->setLayerState(2);
  EXPECT_EQ(list()->cellAtRow(0)->statusImageName(), "active");

  // The name's rectangle moves in by 8 a level.
  const struct { int level; double x, width; } rects[] = {{0, 44, 146}, {2, 60, 130}, {3, 68, 122}};
  for (const auto& r : rects) {
    NestCell cell;
    cell.setLevel(r.level);
    const QRectF text = cell.adjustTextRect(QRectF(0, 33, 200, 32));
    EXPECT_EQ(text.x(), r.x) << r.level;
    EXPECT_EQ(text.width(), r.width) << r.level;
  }
  // Rows are 32 high with 1 between them; the spacing is no row.
  EXPECT_EQ(list()->rowAt(QPoint(100, 32)), -1);
  EXPECT_EQ(list()->rowAt(QPoint(100, 33)), 1);
  EXPECT_EQ(list()->rowAt(QPoint(100, 5 * 33 + 2)), -1);
}

TEST_F(ObjectLists, SelectedRootOfSelections) {
  LayerSelIns& layers = *pane().layerInspector();
  const struct {
    GroupObjectList selected;
    std::shared_ptr<GroupObject> root;
  } cases[] = {
      {{}, nullptr},
      {{l0}, g},
      {{l0, l1}, g},
      {{g}, g},
      {{c, g}, document->rootLayer()},
      {{c}, document->rootLayer()},
  };
  for (const auto& k : cases) {
    view->selectLayer(nullptr);
    for (const auto& o : k.selected) view->toggleLayer(o, true);
    EXPECT_EQ(std::static_pointer_cast<GroupObject>(layers.selectedRoot()), k.root)
        << k.selected.size() << (k.selected.empty() ? "" : k.selected[0]->name());
  }
}

// A selection's row shows it black on the document's white page, where it
// lies and as large as it is; without selections the root shows the empty
// page. (A selection fitted to its own box was a black box, every time.)
TEST_F(ObjectLists, SelectionIconsShowTheirPlaceOnThePage) {
  MarqueeSelIns& selections = *pane().marqueeInspector();
  auto tones = [&](int row) {
    const QImage icon = selections.matrix()->cellAtRow(row)->icon().convertToFormat(QImage::Format_ARGB32);
    int white = 0, black = 0;
    std::vector<int> blackColumns;
    for (int y = 0; y < icon.height(); ++y)
      for (int x = 0; x < icon.width(); ++x) {
        const QRgb p = icon.pixel(x, y);
        if (qAlpha(p) < 200) continue;
        white += qGray(p) > 240;
        if (qGray(p) < 60) {
          ++black;
          blackColumns.push_back(x);
        }
      }
    const int left = blackColumns.empty() ? -1 : *std::min_element(blackColumns.begin(), blackColumns.end());
    return std::tuple<int, int, int>{white, black, left};
  };
  selections.reloadWithContext(view);
  ASSERT_EQ(selections.matrix()->numberOfRows(), 1);
  const auto [emptyWhite, emptyBlack, emptyLeft] = tones(0);
  EXPECT_GT(emptyWhite, 300);
  EXPECT_EQ(emptyBlack, 0);

  // A quarter of the page, at its right half: a quarter of the page black.
  const QRectF page = document->boundingBox();
  auto marquee = BezierMarquee::initRectangularMarqueeWithAnchor(page.center());
  marquee->setLowerLeftPoint(QPointF(page.center().x(), page.y()));
  marquee->setSize(QSizeF(page.width() / 2, page.height() / 2), false);
  document->addMarquee(marquee);
  selections.reloadWithContext(view);
  ASSERT_EQ(selections.matrix()->numberOfRows(), 2);
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    const auto [white, black, left] = tones(row);
    EXPECT_NEAR(double(black) / (white + black), 0.25, 0.08);
    EXPECT_GE(left, 18);  // in the right half of the 40-point icon
  }
}

TEST_F(ObjectLists, ClicksActByZoneAndModifier) {
  // A plain click selects the row's object and makes it the main layer, in red.
  click(4);
  EXPECT_EQ(view->selectedLayers(), GroupObjectList{l1});
  EXPECT_EQ(view->toProcessLayer(), l1);
  EXPECT_TRUE(dynamic_cast<LayerSelInsCell*>(list()->cellAtRow(4))->isMainLayer());
  EXPECT_EQ(list()->selectedRows(), std::vector<int>{4});
  // A group row selects the group with its members and keeps the main layer.
  click(2);
  EXPECT_EQ(list()->selectedRows(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(view->toProcessLayer(), l1);
  // Shift adds and takes away.
  click(3);
  click(4, 100, Qt::ShiftModifier);
  EXPECT_EQ(pane().layerInspector()->selectedObjects(), (GroupObjectList{g, l0, l1}));
  EXPECT_TRUE(pane().canGroupLayers());
  EXPECT_TRUE(pane().layerInspector()->groupButton()->isEnabled());
  click(3, 100, Qt::ShiftModifier);
  EXPECT_EQ(pane().layerInspector()->selectedObjects(), GroupObjectList{l1});
  click(1);
  // The status zone hides what is shown, then shows it again.
  ASSERT_TRUE(visible(c));
  click(1, 190);
  EXPECT_FALSE(visible(c));
  EXPECT_EQ(list()->cellAtRow(1)->layerState(), 2);
  click(1, 195);
  EXPECT_TRUE(visible(c));
  // The control key on a group shows exactly the group and its members.
  click(2, 100, Qt::MetaModifier);
  EXPECT_FALSE(visible(c));
  EXPECT_TRUE(visible(l0));
  EXPECT_TRUE(visible(l1));
  // The command key makes the first selected object the main layer.
  click(3, 100, Qt::ControlModifier);
  EXPECT_EQ(view->toProcessLayer(), l0);
}

TEST_F(ObjectLists, RenamingIsOneUndoStep) {
  document->clearEdited();
  testsupport::doubleClick(list(), at(3, 100));
  QLineEdit* field = list()->fieldEditor();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text().toStdString(), l0->name());
  const std::string before = l0->name();
  QTest::keyClicks(field, "Sky");  // the text was selected: replaced
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(l0->name(), "Sky");
  EXPECT_EQ(list()->fieldEditor(), nullptr);
  EXPECT_EQ(list()->cellAtRow(3)->name(), "Sky");
  EXPECT_TRUE(document->isEdited());
  document->undo();
  EXPECT_EQ(l0->name(), before);
  QApplication::processEvents();
  EXPECT_EQ(list()->cellAtRow(3)->name().toStdString(), before);
  document->redo();
  EXPECT_EQ(l0->name(), "Sky");
}

TEST_F(ObjectLists, DeleteKeyRemovesTheSelectedObjects) {
  list()->setFocus();
  QTest::keyClick(list(), Qt::Key_Delete);  // nothing selected: nothing goes
  EXPECT_EQ(document->rootLayer()->deepLayers().size(), 5u);
  click(1);
  QTest::keyClick(list(), Qt::Key_Delete);
  EXPECT_EQ(document->rootLayer()->deepLayers().size(), 4u);
  EXPECT_EQ(list()->numberOfRows(), 4);
  EXPECT_EQ(lastUndoTitle(), LayerEnvironment::current().localizedString("GORemoveUndo"));
  document->undo();
  EXPECT_EQ(document->rootLayer()->layers().front(), c);
}

// Dragging: a script of drag events sent while the drag runs.
class ListDrag : public ObjectLists {
 protected:
  struct Step {
    NestMatrix* target;
    QEvent::Type type;
    QPoint point;
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  };
  struct Result {
    bool accepted;
    Qt::DropAction action;
  };
  // Starts a drag from the icon of the row and sends the steps.
  std::vector<Result> dragFrom(int row, const std::vector<Step>& steps,
                               const std::function<void()>& during = nullptr) {
    std::vector<Result> results;
    NestMatrix::setDragRunner([&](QDrag& drag) {
      if (during) during();
      for (const Step& s : steps) results.push_back(send(s, drag.mimeData()));
    });
    click(row, 20);
    NestMatrix::setDragRunner(nullptr);
    return results;
  }
  static Result send(const Step& s, const QMimeData* data) {
    if (s.type == QEvent::DragEnter) {
      QDragEnterEvent e(s.point, s.actions, data, Qt::LeftButton, {});
      QApplication::sendEvent(s.target, &e);
      return {e.isAccepted() && e.dropAction() != Qt::IgnoreAction, e.dropAction()};
    }
    if (s.type == QEvent::DragMove) {
      QDragMoveEvent e(s.point, s.actions, data, Qt::LeftButton, {});
      QApplication::sendEvent(s.target, &e);
      return {e.isAccepted(), e.dropAction()};
    }
    if (s.type == QEvent::DragLeave) {
      QDragLeaveEvent e;
      QApplication::sendEvent(s.target, &e);
      return {true, Qt::IgnoreAction};
    }
    QDropEvent e(QPointF(s.point), s.actions, data, Qt::LeftButton, {});
    QApplication::sendEvent(s.target, &e);
    return {e.isAccepted(), e.dropAction()};
  }
};

TEST_F(ListDrag, WhereADropIsAllowed) {
  // From G (row 2): 0 refuses, 1 copies, 5 copies or moves.
  std::vector<int> ops;
  NestMatrix::setDragRunner([&](QDrag& drag) {
    send({list(), QEvent::DragEnter, at(1, 100)}, drag.mimeData());
    for (const QPoint p : {at(0, 100), at(2, 100), at(3, 100), at(1, 100), QPoint(100, 32), QPoint(100, 400)})
      ops.push_back(list()->checkDraggingAt(p));
    send({list(), QEvent::DragLeave, {}}, drag.mimeData());
  });
  click(2, 20);
  EXPECT_EQ(ops, (std::vector<int>{0, 0, 1, 5, 0, 0}));
  EXPECT_EQ(list()->draggingOrigin(), 2);
  EXPECT_EQ(list()->hilitedCell(), -1);

  // The operation offered by what the source allows.
  const struct { int op, mask, result; } masks[] = {
      {5, 5, 4}, {5, 1, 1}, {1, 5, 1}, {0, 5, 0}, {5, 4, 4}, {1, 4, 0}};
  for (const auto& m : masks) EXPECT_EQ(NestMatrix::draggingMaskForPossible(m.op, m.mask), m.result);

  // A copy-only drag is offered as a copy; the root row takes nothing.
  const auto results = dragFrom(1, {{list(), QEvent::DragEnter, at(3, 100), Qt::CopyAction},
                                    {list(), QEvent::DragMove, at(0, 100)},
                                    {list(), QEvent::DragMove, at(3, 100)},
                                    {list(), QEvent::DragLeave, {}}});
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].action, Qt::CopyAction);
  EXPECT_FALSE(results[1].accepted);
  EXPECT_EQ(results[2].action, Qt::MoveAction);

  // A drag from the root offers copies only.
  std::vector<int> fromRoot;
  NestMatrix::setDragRunner([&](QDrag& drag) {
    send({list(), QEvent::DragEnter, at(1, 100)}, drag.mimeData());
    fromRoot.push_back(list()->checkDraggingAt(at(1, 100)));
    send({list(), QEvent::DragLeave, {}}, drag.mimeData());
  });
  click(0, 20);
  EXPECT_EQ(fromRoot, std::vector<int>{1});  // every layer lies inside the root
}

TEST_F(ListDrag, TheMarkShowsBetweenRows) {
  std::vector<int> marks;
  NestMatrix::setDragRunner([&](QDrag& drag) {
    send({list(), QEvent::DragEnter, at(3, 100)}, drag.mimeData());
    marks.push_back(list()->hilitedCell());
    send({list(), QEvent::DragMove, at(3, 100) + QPoint(0, 10)}, drag.mimeData());  // lower half
    marks.push_back(list()->hilitedCell());
    marks.push_back(list()->cellAtRow(4)->dragHighlight());
    marks.push_back(list()->cellAtRow(3)->dragHighlight());
    send({list(), QEvent::DragLeave, {}}, drag.mimeData());
    marks.push_back(list()->hilitedCell());
    marks.push_back(list()->cellAtRow(3)->dragHighlight());
  });
  click(1, 20);
  EXPECT_EQ(marks, (std::vector<int>{3, 4, 1, 2, -1, 0}));
}

TEST_F(ListDrag, AMoveIsOneReorderStepAndOneNotification) {
  int reordered = 0;
  int observer = 0;
  NotificationCenter::defaultCenter().addObserver(&observer, "LayerReordered", nullptr,
                                                  [&](const Notification&) { ++reordered; });
  // C onto L1: C lands inside G at L1's index; then back onto C's old place.
  auto results = dragFrom(1, {{list(), QEvent::DragEnter, at(4, 100)}, {list(), QEvent::Drop, at(4, 100)}});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].action, Qt::MoveAction);
  EXPECT_EQ(c->supergroup(), g.get());
  EXPECT_EQ(g->layers(), (GroupObjectList{l0, c, l1}));
  EXPECT_EQ(lastUndoTitle(), LayerEnvironment::current().localizedString("GOReorderUndo"));
  // Rows now: 0 root, 1 G, 2 L0, 3 C, 4 L1. L1 onto G's row: to the top.
  results = dragFrom(4, {{list(), QEvent::DragEnter, at(1, 100)}, {list(), QEvent::Drop, at(1, 100)}});
  EXPECT_EQ(document->rootLayer()->layers().front(), l1);
  EXPECT_EQ(reordered, 0);  // only once the loop is idle
  QEventLoop idle;  // a real wait, so the loop blocks once
  QTimer::singleShot(100, &idle, &QEventLoop::quit);
  idle.exec();
  EXPECT_EQ(reordered, 1);
  NotificationCenter::defaultCenter().removeObserver(&observer);
  document->undo();
  EXPECT_EQ(g->layers(), (GroupObjectList{l0, c, l1}));
  document->undo();
  EXPECT_EQ(document->rootLayer()->layers().front(), c);
  EXPECT_EQ(g->layers(), (GroupObjectList{l0, l1}));
}

TEST_F(ListDrag, DroppingIntoItselfCopies) {
  // G onto its own member L0: copies of G's objects go in before L0.
  const auto results = dragFrom(2, {{list(), QEvent::DragEnter, at(3, 100)}, {list(), QEvent::Drop, at(3, 100)}});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].action, Qt::CopyAction);
  EXPECT_EQ(lastUndoTitle(), LayerEnvironment::current().localizedString("GOAddUndo"));
  ASSERT_EQ(g->layers().size(), 3u);
  EXPECT_TRUE(g->layers()[0]->canBeNested());  // the copy of G
  EXPECT_NE(g->layers()[0], g);
  EXPECT_EQ(g->layers()[1], l0);
  document->undo();
  EXPECT_EQ(g->layers(), (GroupObjectList{l0, l1}));
}

TEST_F(ListDrag, OtherKindsAndOtherProcessesAreRefused) {
  // Layer references on the selection list.
  auto marquee = BezierMarquee::initRectangularMarqueeWithAnchor(QPointF(5, 5));
  document->addMarquee(marquee);
  pane().forceRefresh();
  NestMatrix* selections = pane().marqueeInspector()->matrix();
  ASSERT_EQ(selections->numberOfRows(), 2);
  auto results = dragFrom(1, {{selections, QEvent::DragEnter, at(1, 100)}, {selections, QEvent::Drop, at(1, 100)}});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0].accepted);
  EXPECT_FALSE(results[1].accepted);
  // Reference data that did not come from this process's drag.
  QMimeData foreign;
  foreign.setData(QString::fromStdString(LayerGroupReferenceType), QByteArray("(\"1:2\")"));
  const auto before = document->rootLayer()->deepLayers();
  EXPECT_FALSE(send({list(), QEvent::DragEnter, at(4, 100)}, &foreign).accepted);
  EXPECT_FALSE(send({list(), QEvent::Drop, at(4, 100)}, &foreign).accepted);
  EXPECT_EQ(document->rootLayer()->deepLayers(), before);
}

TEST_F(ListDrag, ABusyDocumentTakesCopiesOfLayersButMovesSelections) {
  auto marquee = BezierMarquee::initRectangularMarqueeWithAnchor(QPointF(5, 5));
  auto other = BezierMarquee::initRectangularMarqueeWithAnchor(QPointF(20, 5));
  document->addMarquee(marquee);
  document->addMarquee(other);
  pane().forceRefresh();
  jobtest::Recorder recorder;
  auto job = std::make_shared<jobtest::RecordingEngine>(recorder, "hold", 1, true);
  document->addJob(job);
  ASSERT_TRUE(recorder.waitFor("hold start"));
  ASSERT_TRUE(pane().layerInspector()->isDocumentBusy());
  // A busy document's lists refuse to start a drag but still select.
  pane().setIsEnabled(false);
  bool dragged = false;
  NestMatrix::setDragRunner([&](QDrag&) { dragged = true; });
  click(1, 20);
  EXPECT_FALSE(dragged);
  click(3);
  EXPECT_EQ(view->selectedLayers(), GroupObjectList{l0});
  // A drag already under way is offered copies only.
  pane().setIsEnabled(true);
  auto results = dragFrom(1, {{list(), QEvent::DragEnter, at(3, 100)}, {list(), QEvent::DragLeave, {}}});
  EXPECT_EQ(results.at(0).action, Qt::CopyAction);
  NestMatrix* selections = pane().marqueeInspector()->matrix();
  NestMatrix::setDragRunner([&](QDrag& drag) {
    results = {send({selections, QEvent::DragEnter, at(2, 100)}, drag.mimeData()),
               send({selections, QEvent::DragLeave, {}}, drag.mimeData())};
  });
  QTest::mouseClick(selections, Qt::LeftButton, {}, at(1, 20));
  EXPECT_EQ(results.at(0).action, Qt::MoveAction);
  job->allow();
  ASSERT_TRUE(jobtest::MainLoop::waitUntil([&] { return document->isIdle(); }));
}

}  // namespace

namespace {

// The pane in the panels' pane area: both lists wide enough for the status
// column, every button inside the box and clear of the lists.
TEST_F(ObjectLists, PaneFitsThePanelsPaneArea) {
  QWidget* box = pane().box();
  box->resize(260, 420);
  QApplication::processEvents();
  for (NestInspector* lists : {static_cast<NestInspector*>(pane().layerInspector()),
                               static_cast<NestInspector*>(pane().marqueeInspector())}) {
    EXPECT_GE(lists->scroll()->viewport()->width(), NestMatrix::kWidth);
    EXPECT_GE(lists->scroll()->viewport()->height(), 2 * 33);
    const QRect scroll(lists->scroll()->mapTo(box, QPoint(0, 0)), lists->scroll()->size());
    for (QPushButton* b : {lists->groupButton(), lists->ungroupButton(), lists->convertButton()}) {
      const QRect r(b->mapTo(box, QPoint(0, 0)), b->size());
      EXPECT_TRUE(box->rect().contains(r)) << b->text().toStdString();
      EXPECT_FALSE(r.intersects(scroll)) << b->text().toStdString();
      EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
    }
  }
}

}  // namespace
