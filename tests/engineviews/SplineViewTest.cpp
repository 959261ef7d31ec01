/*
 * Tests the curve editor HVSplineView by sending it mouse, key and drag events and reading back
 * its samples, selection, delegate calls and pixels. A real drag would block in the platform's
 * drag loop, so ScriptedDrag installs itself as the view's drag runner and plays a path of steps
 * synchronously. A press or move that starts a drag therefore returns only after the scripted
 * drop. Tests put samples in with showPoints and compare what points gives back, usually through
 * expectPoints.
 */
#include "engine/modules/HVSplineView.h"

#include "engine/numerics/HVCatmullRomSpline.h"
#include "engine/numerics/HVLinearSpline.h"
#include "engineviews/ViewEvents.h"
#include "platform/ClassRegistry.h"

#include <QDrag>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace viewevents;

namespace {

using Points = std::vector<std::pair<double, double>>;

// A drag manager playing a scripted pointer path while a view's drag runs:
// each step the widget under the pointer (nullptr: none of the views) and
// where; enter, move and leave events as the pointer crosses widgets, and a
// drop on the widget under the last step. A check may run at each step.
struct DragStep {
  QWidget* over;
  QPointF at;
  std::function<void()> check = {};
};

// The runner is one static hook for the whole class and captures this, so the destructor must
// clear it, and only one ScriptedDrag can be in effect at a time. Set the script before the event
// that starts the drag.
class ScriptedDrag {
 public:
  ScriptedDrag() {
    HVSplineView::setDragRunner([this](QDrag& drag, Qt::DropActions offered) { return run(drag, offered); });
  }
  ~ScriptedDrag() { HVSplineView::setDragRunner(nullptr); }
  void script(std::vector<DragStep> steps) { steps_ = std::move(steps); }
  // Counts over the object's life; a new script does not reset it.
  int runs = 0;
  QStringList formats;  // of the last drag
  bool dropTaken = false;

 private:
  // Called by the view in place of the platform's drag loop. Returns the action of the drop, or
  // the ignore action if the path ends outside the views or the drop is refused.
  Qt::DropAction run(QDrag& drag, Qt::DropActions offered) {
    ++runs;
    const QMimeData& data = *drag.mimeData();
    formats = data.formats();
    QWidget* current = nullptr;
    for (const DragStep& step : steps_) {
      // Crossing to another widget leaves the old one before entering the new one, so a point is
      // gone from the first editor before the second receives it.
      if (step.over != current) {
        if (current) dragLeave(*current);
        if (step.over) dragEnter(*step.over, step.at, data, offered);
        current = step.over;
      }
      // Runs after an enter as well, so the first step over a widget sends both an enter and a
      // move. Over no widget nothing is sent and the step's position is unused.
      if (current) dragMove(*current, step.at, data, offered);
      // Runs after the step's events, so it sees the view as they left it.
      if (step.check) step.check();
    }
    dropTaken = false;
    // The pointer ended over none of the views, so there is no drop.
    if (!current || steps_.empty()) return Qt::IgnoreAction;
    const DropAnswer answer = drop(*current, steps_.back().at, data, offered);
    dropTaken = answer.accepted;
    return answer.accepted ? answer.action : Qt::IgnoreAction;
  }
  std::vector<DragStep> steps_;
};

struct Recorder : HVSplineViewDelegate {
  void splineChanged(HVSplineView* sender) override {
    ++calls;
    last = sender;
  }
  int calls = 0;
  HVSplineView* last = nullptr;
};

// 201 by 101 pixels: widget (px, py) is the curve point (px / 200, (100 - py) / 100).
class SplineViewTest : public ::testing::Test {
 protected:
  SplineViewTest() {
    view.resize(201, 101);
    view.setDelegate(&recorder);
  }

  // Any spline passed in must have dimension 2, as each sample is written as an x, y pair. Without
  // one a new linear spline is used, so repeated calls do not pile up samples.
  void showPoints(const Points& points, std::shared_ptr<HVConstantSpline> spline = nullptr) {
    if (!spline) spline = std::make_shared<HVLinearSpline>(2);
    for (auto [x, y] : points) {
      const double s[2] = {x, y};
      spline->addSample(s);
    }
    view.setSpline(spline);
  }
  Points points() const {
    Points out;
    auto spline = view.spline();
    for (unsigned i = 0; i < spline->count(); ++i) {
      double s[2];
      spline->getSample(s, i);
      out.emplace_back(s[0], s[1]);
    }
    return out;
  }

  Recorder recorder;
  HVSplineView view;
};

void expectPoints(const Points& actual, const Points& expected) {
  // A fatal failure returns from this helper only, which keeps the loop within both vectors; the
  // calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << i;
    EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << i;
  }
}

TEST_F(SplineViewTest, StartsEmptyAndMapsCoordinates) {
  EXPECT_NE(dynamic_cast<HVCatmullRomSpline*>(view.spline().get()), nullptr);
  EXPECT_EQ(view.spline()->count(), 0u);
  EXPECT_EQ(view.spline()->dimension(), 2u);
  EXPECT_EQ(view.selectedPoint(), -1);
  EXPECT_EQ(view.normalisedPoint({0, 100}), QPointF(0, 0));
  // Widget y runs down and curve y up, so the top right pixel is (1, 1). displayPoint is the
  // inverse mapping.
  EXPECT_EQ(view.normalisedPoint({200, 0}), QPointF(1, 1));
  EXPECT_EQ(view.normalisedPoint({50, 25}), QPointF(0.25, 0.75));
  EXPECT_EQ(view.displayPoint(0.25, 0.75), QPoint(50, 25));
  // Unlike a null colour spread in its view, a null spline is not ignored: the view gets an empty
  // spline and never returns null.
  view.setSpline(nullptr);
  ASSERT_TRUE(view.spline());
  EXPECT_EQ(view.spline()->count(), 0u);
}

TEST_F(SplineViewTest, ClickOnEmptySpaceAddsAPointThere) {
  // Where the platform runs no drag at all, the click still leaves its point.
  press(view, {50, 25});
  release(view, {50, 25});
  expectPoints(points(), {{0.25, 0.75}});
  EXPECT_EQ(view.draggedPoint(), -1);
  EXPECT_EQ(view.selectedPoint(), 0);

  // The drag starts under the pointer: the point is there while it runs.
  view.setSpline(nullptr);
  ScriptedDrag drag;
  // The value -2 is one the view does not use, since -1 means no point. It would show that the
  // check never ran.
  int draggedDuring = -2, selectedDuring = -2;
  drag.script({{&view, {50, 25}, [&] { draggedDuring = view.draggedPoint(), selectedDuring = view.selectedPoint(); }}});
  recorder.calls = 0;
  press(view, {50, 25});
  // A press on empty space starts the drag at once, without waiting for the pointer to move, and
  // the scripted drop is already over here.
  EXPECT_EQ(drag.runs, 1);
  EXPECT_TRUE(drag.formats.contains(HVSplineView::pointDragType));
  EXPECT_TRUE(drag.dropTaken);
  EXPECT_EQ(draggedDuring, 0);
  EXPECT_EQ(selectedDuring, 0);
  EXPECT_GE(recorder.calls, 1);
  EXPECT_EQ(recorder.last, &view);
  release(view, {50, 25});
  expectPoints(points(), {{0.25, 0.75}});
  EXPECT_EQ(view.draggedPoint(), -1);
  EXPECT_EQ(view.selectedPoint(), 0);
}

TEST_F(SplineViewTest, DroppingInsideKeepsThePointAtTheDropPosition) {
  showPoints({{0, 0}, {1, 1}});
  ScriptedDrag drag;
  Points during;
  // The point follows each move: (120, 60) is (0.6, 0.4), and the last step (150, 80) gives (0.75,
  // 0.2).
  drag.script({{&view, {50, 25}}, {&view, {120, 60}, [&] { during = points(); }}, {&view, {150, 80}}});
  press(view, {50, 25});
  expectPoints(during, {{0, 0}, {0.6, 0.4}, {1, 1}});
  release(view, {150, 80});
  expectPoints(points(), {{0, 0}, {0.75, 0.2}, {1, 1}});
  EXPECT_EQ(view.selectedPoint(), 1);
}

TEST_F(SplineViewTest, DraggingOutOfTheViewDeletesThePoint) {
  showPoints({{0, 0}, {1, 1}});
  ScriptedDrag drag;
  size_t inside = 0;
  int before = 0, selectedOutside = -2;
  // The call count is taken while the point is still inside, so that the later increase can only
  // come from leaving the view.
  drag.script({{&view, {50, 25}, [&] { inside = points().size(), before = recorder.calls; }},
               {nullptr, {250, 25}, [&] { selectedOutside = view.selectedPoint(); }}});
  press(view, {50, 25});
  EXPECT_EQ(inside, 3u);
  EXPECT_EQ(selectedOutside, -1);
  EXPECT_GT(recorder.calls, before);
  expectPoints(points(), {{0, 0}, {1, 1}});

  // Out and back in: the point comes back where the pointer re-enters.
  drag.script({{&view, {50, 25}}, {nullptr, {-30, 25}}, {&view, {100, 50}}});
  press(view, {50, 25});
  // The re-entry at (100, 50) brings back one point at (0.5, 0.5), not a second one.
  expectPoints(points(), {{0, 0}, {0.5, 0.5}, {1, 1}});
}

TEST_F(SplineViewTest, PressOnAPointSelectsItOrDragsIt) {
  showPoints({{0, 0}, {0.5, 0.5}, {1, 1}});  // the middle one at (100, 50)
  ScriptedDrag drag;
  const int before = recorder.calls;
  // Four pixels off on both axes still hits the point, and the offset does not shift it: it stays
  // at (0.5, 0.5).
  press(view, {104, 46});  // within half a handle
  move(view, {105, 47});   // less than the drag distance
  release(view, {105, 47});
  EXPECT_EQ(drag.runs, 0);
  expectPoints(points(), {{0, 0}, {0.5, 0.5}, {1, 1}});
  EXPECT_EQ(view.selectedPoint(), 1);
  // Selecting alone tells the delegate, once, although the samples have not changed.
  EXPECT_EQ(recorder.calls, before + 1);

  Points atStart;
  drag.script({{&view, {100, 53}, [&] { atStart = points(); }}, {&view, {180, 10}}});
  // On an existing point the press only arms the drag; the move of three pixels starts it. The
  // first step then puts the point at (100 - 53) / 100 = 0.47.
  press(view, {100, 50});
  move(view, {100, 53});  // three pixels: a drag
  EXPECT_EQ(drag.runs, 1);
  expectPoints(atStart, {{0, 0}, {0.5, 0.47}, {1, 1}});
  release(view, {180, 10});
  expectPoints(points(), {{0, 0}, {0.9, 0.9}, {1, 1}});
  EXPECT_EQ(view.selectedPoint(), 1);
}

TEST_F(SplineViewTest, APointDragsFromOneCurveEditorToAnother) {
  showPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
  HVSplineView other;
  other.resize(201, 101);
  Recorder otherRecorder;
  other.setDelegate(&otherRecorder);
  auto otherSpline = std::make_shared<HVLinearSpline>(2);
  other.setSpline(otherSpline);

  ScriptedDrag drag;
  // Leaving the first editor removes the point there, and entering the other adds it. The last
  // step, (60, 40), is (0.3, 0.6).
  drag.script({{&view, {100, 53}}, {nullptr, {240, 40}}, {&other, {20, 60}}, {&other, {60, 40}}});
  press(view, {100, 50});
  move(view, {100, 53});
  // The release goes to the view that was pressed, as the mouse belongs to it, although the drop
  // landed in the other.
  release(view, {60, 40});
  EXPECT_TRUE(drag.dropTaken);
  expectPoints(points(), {{0, 0}, {1, 1}});  // gone from the first editor
  EXPECT_EQ(view.selectedPoint(), -1);
  double s[2];
  ASSERT_EQ(other.spline()->count(), 1u);
  other.spline()->getSample(s, 0);
  EXPECT_NEAR(s[0], 0.3, 1e-9);
  EXPECT_NEAR(s[1], 0.6, 1e-9);
  EXPECT_EQ(other.selectedPoint(), 0);
  EXPECT_EQ(other.draggedPoint(), -1);
  EXPECT_GE(otherRecorder.calls, 2);  // entered, moved
}

TEST_F(SplineViewTest, DropsOfPointsOrSplinesWithCopyAreTaken) {
  QMimeData point, spline, text;
  point.setData(HVSplineView::pointDragType, "0.5 0.5");
  spline.setData(HVSplineView::splineDragType, "");
  text.setText("0.5 0.5");
  // The format decides, not the content: the same digits as plain text are refused. The point
  // format is refused too when only a move is offered.
  EXPECT_FALSE(dragEnter(view, {50, 25}, text).accepted);
  EXPECT_FALSE(dragEnter(view, {50, 25}, point, Qt::MoveAction).accepted);
  EXPECT_EQ(view.spline()->count(), 0u);

  const DropAnswer entered = dragEnter(view, {50, 25}, spline);
  EXPECT_TRUE(entered.accepted);
  EXPECT_EQ(entered.action, Qt::CopyAction);
  // With no move in between, the drop itself places the point, from (50, 25) to (100, 50).
  const DropAnswer dropped = drop(view, {100, 50}, spline);
  EXPECT_TRUE(dropped.accepted);
  expectPoints(points(), {{0.5, 0.5}});

  // Each drag adds its own point; a move before the drop places it.
  EXPECT_TRUE(dragEnter(view, {20, 20}, point).accepted);
  EXPECT_TRUE(dragMove(view, {150, 75}, point).accepted);
  EXPECT_TRUE(drop(view, {150, 75}, point).accepted);
  // The second point lies where the pointer dropped it, (150, 75), and not at the 0.5 0.5 written
  // in its data.
  expectPoints(points(), {{0.5, 0.5}, {0.75, 0.25}});
  EXPECT_TRUE(view.acceptDrops());
}

TEST_F(SplineViewTest, PressBesideAPointAddsANewOne) {
  showPoints({{0.5, 0.5}});
  // One pixel beyond the reach of the handle, so this adds a point at 105 / 200 = 0.525 instead of
  // selecting the old one.
  press(view, {105, 50});  // five pixels off
  release(view, {105, 50});
  expectPoints(points(), {{0.5, 0.5}, {0.525, 0.5}});
  EXPECT_EQ(view.selectedPoint(), 1);
}

TEST_F(SplineViewTest, ArrowKeysNudgeTheSelectedPoint) {
  view.resize(200, 101);  // the x step is min(1 / 201, 0.001)
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    double dx, dy;
  };
  const Case cases[] = {
      {Qt::Key_Right, Qt::NoModifier, 0.001, 0},   {Qt::Key_Left, Qt::NoModifier, -0.001, 0},
      {Qt::Key_Up, Qt::NoModifier, 0, 0.001},      {Qt::Key_Down, Qt::NoModifier, 0, -0.001},
      {Qt::Key_Right, Qt::ShiftModifier, 0.05, 0}, {Qt::Key_Down, Qt::ShiftModifier, 0, -0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A new spline for each case, so steps do not add up: each result is one step from (0.5, 0.5).
    showPoints({{0.5, 0.5}});
    view.selectPoint(0);
    const int before = recorder.calls;
    EXPECT_TRUE(key(view, c.key, c.mods));
    expectPoints(points(), {{0.5 + c.dx, 0.5 + c.dy}});
    EXPECT_EQ(view.selectedPoint(), 0);
    EXPECT_EQ(recorder.calls, before + 1);
  }
}

TEST_F(SplineViewTest, NudgingStopsAtTheEdges) {
  // One step of 0.001 would give 1.0005 and -0.0006; both are held to the range 0..1.
  showPoints({{0.9995, 0.0004}});
  view.selectPoint(0);
  key(view, Qt::Key_Right);
  key(view, Qt::Key_Down);
  expectPoints(points(), {{1.0, 0.0}});
}

TEST_F(SplineViewTest, PointNudgedPastItsNeighbourIsResortedAndStaysSelected) {
  showPoints({{0.5, 0.5}, {0.5005, 0.2}});
  view.selectPoint(0);
  // 0.5 + 0.001 = 0.501 passes the neighbour at 0.5005, so the samples swap places. The selection
  // must follow the point from index 0 to 1, or the next key would move the wrong one.
  key(view, Qt::Key_Right);
  expectPoints(points(), {{0.5005, 0.2}, {0.501, 0.5}});
  EXPECT_EQ(view.selectedPoint(), 1);
}

TEST_F(SplineViewTest, DeleteKeysRemoveTheSelectedPoint) {
  struct Case {
    int key;
    QString text;
  };
  // Delete is sent without text, Backspace with the character 0x7F; both must remove the point.
  const Case cases[] = {{Qt::Key_Delete, {}}, {Qt::Key_Backspace, QString(QChar(0x7F))}};
  for (const Case& c : cases) {
    showPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
    view.selectPoint(1);
    EXPECT_TRUE(key(view, c.key, Qt::NoModifier, false, c.text));
    expectPoints(points(), {{0, 0}, {1, 1}});
    // The index is cleared rather than left to point at the sample that moved into its place.
    EXPECT_EQ(view.selectedPoint(), -1);
  }
}

TEST_F(SplineViewTest, KeysWithoutASelectionAreNotTaken) {
  showPoints({{0.5, 0.5}});
  EXPECT_FALSE(key(view, Qt::Key_Right));
  EXPECT_FALSE(key(view, Qt::Key_Delete));
  view.selectPoint(0);
  // Even with a selection, a key with no meaning here is left for others to handle.
  EXPECT_FALSE(key(view, Qt::Key_A, Qt::NoModifier, false, "a"));
  // A selection beyond the samples counts as none.
  view.selectPoint(5);
  EXPECT_EQ(view.selectedPoint(), -1);
  EXPECT_FALSE(key(view, Qt::Key_Right));
  expectPoints(points(), {{0.5, 0.5}});
}

TEST_F(SplineViewTest, KeyRepeatsDoNotQueueUpBehindTheDrawing) {
  view.show();
  // Drawing needs the window on screen, which the window system confirms.
  for (int i = 0; i < 100 && !(view.windowHandle() && view.windowHandle()->isExposed()); ++i)
    QCoreApplication::processEvents();
  ASSERT_TRUE(view.windowHandle()->isExposed());
  showPoints({{0.5, 0.5}});
  view.selectPoint(0);
  // repaint draws at once, so no change is pending when the keys begin.
  view.repaint();
  key(view, Qt::Key_Right);
  // Dropped, as 0.501 has not been drawn yet. After the next repaint a repeat counts again and
  // gives 0.502.
  key(view, Qt::Key_Right, Qt::NoModifier, true);  // arrived before the change was drawn
  expectPoints(points(), {{0.501, 0.5}});
  view.repaint();
  key(view, Qt::Key_Right, Qt::NoModifier, true);
  expectPoints(points(), {{0.502, 0.5}});
  key(view, Qt::Key_Right);  // a separate key press always counts
  expectPoints(points(), {{0.503, 0.5}});
  view.hide();
}

TEST_F(SplineViewTest, SplineClassReplacementKeepsTheSamples) {
  showPoints({{0, 0.1}, {0.4, 0.8}, {1, 1}});
  view.selectPoint(1);
  EXPECT_TRUE(view.setSplineClass("HVConstantSpline"));
  auto spline = view.spline();
  EXPECT_EQ(ClassRegistry::shared().nameOf(*spline), "HVConstantSpline");
  EXPECT_EQ(spline->dimension(), 2u);
  expectPoints(points(), {{0, 0.1}, {0.4, 0.8}, {1, 1}});
  // The new spline is a different object with the same samples; the selection is not carried over.
  EXPECT_EQ(view.selectedPoint(), -1);
  EXPECT_FALSE(view.setSplineClass("NoSuchSpline"));
  // The name of a class that is no spline is refused like an unknown one, and the spline in use
  // stays the same object.
  EXPECT_FALSE(view.setSplineClass("HVColorSpread"));
  EXPECT_EQ(view.spline(), spline);
}

// -- Drawing

TEST_F(SplineViewTest, BackdropRunsFromTheFirstColourTopRightToTheSecondBottomLeft) {
  // The ramp has 201 + 101 - 1 = 301 entries, from 0 at the top right to 300 at the bottom left.
  // The top left pixel is entry 200, so one third red and two thirds blue: (85, 0, 170).
  view.setBackgroundColors(Color::calibratedRGB(1, 0, 0, 1), Color::calibratedRGB(0, 0, 1, 1));
  const QImage image = rendered(view);
  EXPECT_EQ(image.pixel(200, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(0, 100), qRgb(0, 0, 255));
  // Entry 200 + 0 - 0 of a ramp of 301 entries.
  EXPECT_EQ(image.pixel(0, 0), qRgb(255 * 100 / 300, 0, 255 * 200 / 300));
  // The backdrop follows the size.
  view.resize(50, 40);
  // Rendering after the resize rebuilds the backdrop: column 49 is now the right edge and again
  // has the pure first colour.
  EXPECT_EQ(rendered(view).pixel(49, 0), qRgb(255, 0, 0));
  EXPECT_EQ(view.background().size(), QSize(50, 40));
}

TEST_F(SplineViewTest, DefaultBackdropColours) {
  const QImage image = rendered(view);
  EXPECT_EQ(image.pixel(200, 0), qRgb(198, 198, 204));  // 0.777, 0.777, 0.8
  EXPECT_EQ(image.pixel(0, 100), qRgb(85, 85, 102));    // 0.333, 0.333, 0.4
}

TEST_F(SplineViewTest, CurveIsDrawnWithoutGaps) {
  // Two equal colours make the backdrop flat, so a pixel is black only where something is drawn.
  view.setBackgroundColors(Color::whiteColor(), Color::whiteColor());
  // Rows 0, 50 and 100 (upwards) in columns 0, 1 and 2.
  showPoints({{0, 0}, {0.01, 1}});
  const QImage image = rendered(view);
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  // Column 1 reaches halfway to each neighbour: rows 25..75 upwards.
  for (int up = 25; up <= 75; ++up) EXPECT_EQ(image.pixel(1, 100 - up), black) << up;
  EXPECT_EQ(image.pixel(1, 100 - 24), white);
  EXPECT_EQ(image.pixel(1, 100 - 76), white);
  // Column 0 covers rows 0..25 upwards and column 2 rows 75..100, so each meets column 1 at its
  // end and the steep rise has no hole.
  EXPECT_EQ(image.pixel(0, 100 - 25), black);
  EXPECT_EQ(image.pixel(0, 100 - 26), white);
  EXPECT_EQ(image.pixel(2, 100 - 75), black);
  EXPECT_EQ(image.pixel(2, 100 - 74), white);
  // Beyond the last sample the curve stays at the top.
  EXPECT_EQ(image.pixel(150, 0), black);
  EXPECT_EQ(image.pixel(150, 1), white);
}

TEST_F(SplineViewTest, HandlesShowPointsAndTheSelection) {
  // A flat grey differs from both the black of a plain handle and the white of a selected one; 0.5
  // becomes 128.
  view.setBackgroundColors(Color::calibratedRGB(0.5, 0.5, 0.5, 1), Color::calibratedRGB(0.5, 0.5, 0.5, 1));
  showPoints({{0.5, 0.5}}, std::make_shared<HVCatmullRomSpline>(2));  // at (100, 50), the curve along row 50
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), grey = qRgb(128, 128, 128);
  QImage image = rendered(view);
  // The outline spans 96..104 by 46..54, nine pixels each way around the point. The pixel checked
  // inside it, (97, 47), is off row 50, where the curve would hide the backdrop.
  EXPECT_EQ(image.pixel(96, 46), black);   // outline corner
  EXPECT_EQ(image.pixel(104, 54), black);  // opposite corner
  EXPECT_EQ(image.pixel(97, 47), grey);    // inside the outline
  EXPECT_EQ(image.pixel(95, 46), grey);    // outside
  view.selectPoint(0);
  image = rendered(view);
  EXPECT_EQ(image.pixel(96, 46), white);
  EXPECT_EQ(image.pixel(100, 50), white);  // the dot over the curve
  EXPECT_EQ(image.pixel(97, 47), grey);
}

}  // namespace
