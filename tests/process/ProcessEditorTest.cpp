// The compound action's grid editor driven with the mouse and drops as a
// user would: saved actions dropped into cells, inputs connected with
// control-drags, steps moved, dragged out, cleared and opened, the grid
// resized, and the steps the result depends on worked out again each time.
#include "ProcessEditorSupport.h"
#include "Process/ProcessActionView.h"
#include "actionmanager/ActionInspector.h"
#include "actionmanager/EngineEntry.h"
#include "app/documents/DocMgr.h"

#include <QDrag>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

using editortest::Editor;
using editortest::actionDrag;
using editortest::step;
using process::kNoCell;
using process::kSourceTag;

constexpr int T(int column, int row) { return 1000 * column + row; }

class ProcessEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e) << "the Process panel has no editor";
    blur = step("BoxBlur", "Blur");
    bright = step("Brightness", "Bright");
    sharp = step("Sharp", "Sharpen");
  }
  void TearDown() override {
    for (auto* inspector : std::vector<EngineInspector*>(EngineInspector::busyInspectors())) inspector->abort();
  }
  ProcessActionView* view() const { return static_cast<ProcessActionView*>(e.view); }

  Editor e;
  std::shared_ptr<ActionData> blur, bright, sharp;
};

TEST_F(ProcessEditor, OneActionDropsIntoAnEmptyCellOnly) {
  ASSERT_EQ(e.columns(), 5);
  ASSERT_EQ(e.rows(), 6);
  ASSERT_TRUE(e.dropStep(blur, 1, 3));
  const int beeps = DocMgr::beeps();
  struct Case {
    const char* what;
    std::unique_ptr<QMimeData> mime;
    QPoint where;
  };
  Case refused[] = {
      {"two actions at once", actionDrag({bright, sharp}), e.cell(2, 2)},
      {"an occupied cell", actionDrag({bright}), e.cell(1, 3)},
      {"the Source strip", actionDrag({bright}), e.source()},
      {"the Result strip", actionDrag({bright}), e.result()},
      {"no action", std::make_unique<QMimeData>(), e.cell(2, 2)},
  };
  for (auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(e.drop(*c.mime, c.where).accepted);
    // Nor does the drop itself go through when it is sent anyway.
    viewevents::dragEnter(*e.view, c.where, *c.mime);
    EXPECT_FALSE(viewevents::drop(*e.view, c.where, *c.mime).accepted);
  }
  EXPECT_EQ(DocMgr::beeps(), beeps);
  // A drag refused over a step is taken over the empty cell next to it.
  auto mime = actionDrag({bright});
  EXPECT_TRUE(viewevents::dragEnter(*e.view, e.cell(1, 3), *mime).accepted);
  EXPECT_FALSE(viewevents::dragMove(*e.view, e.cell(1, 3), *mime).accepted);
  EXPECT_TRUE(viewevents::dragMove(*e.view, e.cell(0, 0), *mime).accepted);
  EXPECT_TRUE(viewevents::drop(*e.view, e.cell(0, 0), *mime).accepted);

  EXPECT_EQ(e.steps(), (std::vector<int>{T(0, 0), T(1, 3)}));
  const PlistValue m = e.mapping();
  EXPECT_EQ(m.objectForKey("1003"), blur->dictionary());
  EXPECT_EQ(m.objectForKey("0").objectForKey(titleKey).asString(), "Bright");
}

TEST_F(ProcessEditor, ControlDragsConnectInputsAndTheResult) {
  // A above, B below it and C to its right.
  ASSERT_TRUE(e.dropStep(blur, 0, 4));
  ASSERT_TRUE(e.dropStep(bright, 0, 2));
  ASSERT_TRUE(e.dropStep(sharp, 2, 2));
  e.connect(e.source(), e.upper(0, 4));  // A reads the source
  e.connect(e.cell(0, 4), e.upper(0, 2));  // B reads A
  e.connect(e.cell(0, 4), e.lower(2, 2));  // C's second input is A
  e.connect(e.source(), e.upper(2, 2));  // C's first input the source
  e.connect(e.cell(2, 2), e.result());  // C feeds the result
  e.connect(e.source(), e.result());  // the source cannot be the result
  e.connect(e.cell(1, 1), e.upper(0, 2));  // from an empty cell: nothing
  e.connect(e.cell(0, 2), e.cell(0, 2));  // onto itself: nothing
  e.connect(e.cell(0, 2), e.upper(3, 0));  // onto an empty cell: nothing
  EXPECT_EQ(e.inputs(true), (std::map<int, int>{{T(0, 4), kSourceTag}, {T(0, 2), T(0, 4)}, {T(2, 2), kSourceTag}}));
  EXPECT_EQ(e.inputs(false), (std::map<int, int>{{T(2, 2), T(0, 4)}}));
  EXPECT_EQ(e.finalStep(), T(2, 2));
  EXPECT_EQ(e.useful(), (std::vector<int>{T(0, 4), T(2, 2)}));

  // Making B the final step instead changes what is useful.
  e.connect(e.cell(0, 2), e.result());
  EXPECT_EQ(e.finalStep(), T(0, 2));
  EXPECT_EQ(e.useful(), (std::vector<int>{T(0, 2), T(0, 4)}));
  // An existing input is replaced, not added to.
  e.connect(e.source(), e.upper(0, 2));
  EXPECT_EQ(e.inputs(true).at(T(0, 2)), kSourceTag);
  EXPECT_EQ(e.useful(), (std::vector<int>{T(0, 2)}));
}

TEST_F(ProcessEditor, AConnectionThatWouldCloseALoopIsRefused) {
  ASSERT_TRUE(e.dropStep(blur, 1, 3));
  ASSERT_TRUE(e.dropStep(bright, 1, 1));
  e.connect(e.source(), e.lower(1, 3));   // the upper step reads the source as its second input
  e.connect(e.cell(1, 3), e.upper(1, 1));  // the lower one reads the upper one
  e.connect(e.cell(1, 1), e.result());
  ASSERT_EQ(e.useful(), (std::vector<int>{T(1, 1), T(1, 3)}));
  const auto before = e.mapping();
  const int beeps = DocMgr::beeps();
  // Feeding the lower step back into the upper one would make the run go round.
  e.connect(e.cell(1, 1), e.upper(1, 3));
  EXPECT_EQ(DocMgr::beeps(), beeps + 1);
  EXPECT_EQ(e.mapping(), before);
}

TEST_F(ProcessEditor, AMovedStepKeepsItsInputsAndRoleADraggedOutStepIsGone) {
  ASSERT_TRUE(e.dropStep(blur, 0, 5));
  ASSERT_TRUE(e.dropStep(sharp, 2, 5));
  ASSERT_TRUE(e.dropStep(bright, 1, 3));
  ASSERT_TRUE(e.dropStep(step("Median", "Median"), 1, 1));
  e.connect(e.cell(0, 5), e.upper(1, 3));
  e.connect(e.cell(2, 5), e.lower(1, 3));
  e.connect(e.cell(1, 3), e.upper(1, 1));
  e.connect(e.cell(1, 3), e.result());
  const PlistValue moved = e.mapping().objectForKey("1003");

  // Dragged from (1, 3) to (3, 2), where the drag is dropped again.
  int runs = 0;
  view()->setDragRunner([&](QDrag& drag, Qt::DropActions offered) {
    ++runs;
    EXPECT_TRUE(offered & Qt::MoveAction);
    return e.drop(*drag.mimeData(), e.cell(3, 2), offered).action;
  });
  e.pressAndDrag(e.cell(1, 3), QPoint(6, 0));
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(e.steps(), (std::vector<int>{T(0, 5), T(1, 1), T(2, 5), T(3, 2)}));
  EXPECT_EQ(e.mapping().objectForKey("3002"), moved);
  EXPECT_EQ(e.inputs(true), (std::map<int, int>{{T(3, 2), T(0, 5)}, {T(1, 1), T(3, 2)}}));
  EXPECT_EQ(e.inputs(false), (std::map<int, int>{{T(3, 2), T(2, 5)}}));
  EXPECT_EQ(e.finalStep(), T(3, 2));

  // Dragged out of the view: the step, its role and the input that read it go.
  view()->setDragRunner([&](QDrag& drag, Qt::DropActions offered) {
    viewevents::dragEnter(*e.view, e.cell(3, 2), *drag.mimeData(), offered);
    viewevents::dragLeave(*e.view);
    return Qt::CopyAction;  // taken by somebody else
  });
  e.pressAndDrag(e.cell(3, 2), QPoint(0, -5));
  EXPECT_EQ(e.steps(), (std::vector<int>{T(0, 5), T(1, 1), T(2, 5)}));
  EXPECT_TRUE(e.inputs(true).empty());
  EXPECT_TRUE(e.inputs(false).empty());
  EXPECT_EQ(e.finalStep(), kNoCell);
  EXPECT_TRUE(e.useful().empty());

  // A click that does not move drags nothing.
  runs = 0;
  view()->setDragRunner([&](QDrag&, Qt::DropActions) { return ++runs, Qt::IgnoreAction; });
  e.pressUntilReleased(e.cell(0, 5));
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(e.steps().size(), 3u);
}

TEST_F(ProcessEditor, ShiftClickClearsInputsDoubleClickEditsTheStep) {
  ASSERT_TRUE(e.dropStep(blur, 0, 4));
  ASSERT_TRUE(e.dropStep(bright, 0, 2));
  e.connect(e.cell(0, 4), e.upper(0, 2));
  e.connect(e.source(), e.lower(0, 2));
  e.connect(e.cell(0, 2), e.result());
  QTest::mouseClick(e.view, Qt::LeftButton, Qt::ShiftModifier, e.cell(0, 2));
  EXPECT_TRUE(e.inputs(true).empty());
  EXPECT_TRUE(e.inputs(false).empty());
  EXPECT_EQ(e.finalStep(), T(0, 2));

  // The step opens in an action inspector that can only set it.
  e.doubleClick(e.cell(0, 4));
  ASSERT_EQ(EngineInspector::busyInspectors().size(), 1u);
  EngineInspector* inspector = EngineInspector::busyInspectors().front();
  EXPECT_TRUE(inspector->isActionInspector());
  EXPECT_EQ(inspector->entry()->name(), "Blur");
  EXPECT_FALSE(inspector->applyButton()->isEnabled());
  inspector->commentText()->setPlainText("softer");
  QTest::mouseClick(inspector->saveButton(), Qt::LeftButton);
  EXPECT_EQ(e.mapping().objectForKey("4").objectForKey(commentKey).asString(), "softer");
  // A double click on an empty cell opens nothing.
  e.doubleClick(e.cell(3, 3));
  EXPECT_TRUE(EngineInspector::busyInspectors().empty());
}

TEST_F(ProcessEditor, ResizeButtonsGrowAndShrinkTheGridOnEitherSide) {
  ASSERT_TRUE(e.dropStep(blur, 0, 0));
  ASSERT_TRUE(e.dropStep(bright, 4, 5));
  e.connect(e.source(), e.upper(4, 5));
  e.connect(e.cell(4, 5), e.upper(0, 0));
  e.connect(e.cell(0, 0), e.result());
  auto press = [&](const char* button) {
    auto* b = e.panel->inspectorView()->findChild<QToolButton*>(button);
    ASSERT_TRUE(b) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  };
  struct Case {
    const char* button;
    int columns, rows;
    std::vector<int> steps;
    int finalStep;
  } cases[] = {
      {"resize3Add", 6, 6, {T(1, 0), T(5, 5)}, T(1, 0)},     // a column on the left moves the steps right
      {"resize0Add", 6, 7, {T(1, 0), T(5, 5)}, T(1, 0)},     // a row at the top moves nothing
      {"resize2Add", 6, 8, {T(1, 1), T(5, 6)}, T(1, 1)},     // a row at the bottom moves them up
      {"resize1Remove", 5, 8, {T(1, 1)}, T(1, 1)},           // the right column goes with its step
      {"resize2Remove", 5, 7, {T(1, 0)}, T(1, 0)},
      {"resize2Remove", 5, 6, {}, kNoCell},                   // the bottom row goes with its step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    press(c.button);
    EXPECT_EQ(e.settings().intForKey(process::numColumnsKey), c.columns);
    EXPECT_EQ(e.settings().intForKey(process::numRowsKey), c.rows);
    EXPECT_EQ(e.view->width(), 60 * c.columns + 10);
    EXPECT_EQ(e.view->height(), 50 * c.rows + 50);
    EXPECT_EQ(e.steps(), c.steps);
    EXPECT_EQ(e.finalStep(), c.finalStep);
  }
  // A grid of no rows and columns is the default grid.
  ActionData shown;
  shown.setInt(0, process::numRowsKey);
  shown.setInt(0, process::numColumnsKey);
  e.show(shown);
  EXPECT_EQ(e.settings().intForKey(process::numColumnsKey), 5);
  EXPECT_EQ(e.settings().intForKey(process::numRowsKey), 6);
}

// Graphs shown from data (inputs as tags: -2 the source), and the steps
// that the final step depends on.
TEST_F(ProcessEditor, UsefulStepsFollowInputsFromTheSourceAndHigherRows) {
  struct Input {
    int step, input;
    bool primary;
  };
  struct Case {
    const char* what;
    std::vector<int> steps;
    std::vector<Input> inputs;
    int finalStep;
    std::vector<int> useful;
  } cases[] = {
      {"a chain", {T(0, 5), T(0, 3), T(1, 1)}, {{T(0, 5), -2, true}, {T(0, 3), T(0, 5), true}, {T(1, 1), T(0, 3), true}},
       T(1, 1), {T(0, 3), T(0, 5), T(1, 1)}},
      {"no primary input reads the source", {T(2, 2)}, {}, T(2, 2), {T(2, 2)}},
      {"an input from the same row counts for nothing", {T(0, 2), T(1, 2)}, {{T(1, 2), T(0, 2), true}}, T(1, 2), {}},
      {"nor one from a lower row", {T(0, 1), T(0, 4)}, {{T(0, 4), T(0, 1), true}}, T(0, 4), {}},
      {"but the other input may lead to the source",
       {T(0, 1), T(0, 4)},
       {{T(0, 4), T(0, 1), true}, {T(0, 4), -2, false}},
       T(0, 4),
       {T(0, 4)}},
      {"a diamond", {T(1, 5), T(0, 3), T(2, 3), T(1, 0)},
       {{T(0, 3), T(1, 5), true}, {T(2, 3), T(1, 5), true}, {T(1, 0), T(0, 3), true}, {T(1, 0), T(2, 3), false}},
       T(1, 0), {T(0, 3), T(1, 0), T(1, 5), T(2, 3)}},
      {"an unused step stays out", {T(0, 5), T(3, 5)}, {}, T(0, 5), {T(0, 5)}},
      {"no final step", {T(0, 5)}, {}, kNoCell, {}},
      {"a final tag naming an empty cell", {T(0, 5)}, {}, T(4, 4), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActionData shown;
    PlistValue mapping(PlistValue::Dictionary{});
    for (int t : c.steps) mapping.setObjectForKey(std::to_string(t), blur->dictionary());
    PlistValue primary(PlistValue::Dictionary{}), secondary(PlistValue::Dictionary{});
    for (const Input& i : c.inputs)
      (i.primary ? primary : secondary).setObjectForKey(std::to_string(i.step), std::to_string(i.input));
    mapping.setObjectForKey(process::primaryInputsKey, primary);
    mapping.setObjectForKey(process::secondaryInputsKey, secondary);
    shown.setObject(mapping, process::mappingKey);
    shown.setInt(c.finalStep, process::finalActionKey);
    e.show(shown);
    EXPECT_EQ(e.useful(), c.useful);
    // What the editor shows it gives back.
    EXPECT_EQ(e.steps(), [&] {
      auto s = c.steps;
      std::sort(s.begin(), s.end());
      return s;
    }());
  }
}

TEST_F(ProcessEditor, ALatticeOfSharedInputsIsWorkedOutOnce) {
  // Two steps a row, each reading both steps of the row above: 2^40 paths
  // lead from the bottom to the top.
  constexpr int rows = 40;
  PlistValue mapping(PlistValue::Dictionary{});
  PlistValue primary(PlistValue::Dictionary{}), secondary(PlistValue::Dictionary{});
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 2; ++c) {
      mapping.setObjectForKey(std::to_string(T(c, r)), blur->dictionary());
      if (r + 1 < rows) {
        primary.setObjectForKey(std::to_string(T(c, r)), std::to_string(T(0, r + 1)));
        secondary.setObjectForKey(std::to_string(T(c, r)), std::to_string(T(1, r + 1)));
      }
    }
  mapping.setObjectForKey(process::primaryInputsKey, primary);
  mapping.setObjectForKey(process::secondaryInputsKey, secondary);
  ActionData shown;
  shown.setObject(mapping, process::mappingKey);
  shown.setInt(T(0, 0), process::finalActionKey);
  shown.setInt(rows, process::numRowsKey);
  shown.setInt(2, process::numColumnsKey);
  e.show(shown);
  const auto useful = e.useful();
  EXPECT_EQ(useful.size(), size_t(2 * rows - 1));  // all but the other step of the bottom row
  EXPECT_EQ(std::count(useful.begin(), useful.end(), T(1, 0)), 0);
}

TEST_F(ProcessEditor, AnOlderGraphReadsAsTheCurrentForm) {
  // Inputs kept inside the steps' data, an input from a cell that holds no
  // step, and an entry under the source's number that nothing can show.
  PlistValue mapping(PlistValue::Dictionary{});
  PlistValue upper = blur->dictionary(), lower = bright->dictionary();
  upper.setObjectForKey(process::mainSourceKey, "-2");
  lower.setObjectForKey(process::mainSourceKey, "3");
  lower.setObjectForKey(process::secondarySourceKey, "4001");
  mapping.setObjectForKey("3", upper);
  mapping.setObjectForKey("1", lower);
  mapping.setObjectForKey("-2", sharp->dictionary());
  ActionData shown;
  shown.setObject(mapping, process::mappingKey);
  shown.setInt(1, process::finalActionKey);
  e.show(shown);
  EXPECT_EQ(e.steps(), (std::vector<int>{1, 3}));
  EXPECT_EQ(e.inputs(true), (std::map<int, int>{{1, 3}, {3, kSourceTag}}));
  EXPECT_TRUE(e.inputs(false).empty());
  EXPECT_EQ(e.useful(), (std::vector<int>{1, 3}));
  EXPECT_TRUE(e.mapping().objectForKey("1").objectForKey(process::mainSourceKey).isNil());
}

}  // namespace
