// The widget kit's sliders, dial and drag matrix, driven by real mouse
// events: values, clamping, the handle chosen by a press, the window of the
// dial and the moves of dragged cells.
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/widgets/DragMatrix.h"
#include "ui/widgets/HV2DSlider.h"
#include "ui/widgets/HVCircularSlider.h"
#include "ui/widgets/HVMinMaxSlider.h"

namespace {

TEST(HV2DSlider, SettersStoreAsGivenWhileRangeAndMouseClamp) {
  HV2DSlider slider;
  // The pad is as large as the second range, 100 by 50, so one pixel is one unit in the mouse
  // checks below.
  slider.resize(100, 50);
  slider.setRange(QRectF(0, 0, 200, 100));
  slider.setXValue(500, -7);
  EXPECT_EQ(slider.xValue(), 500);
  EXPECT_EQ(slider.yValue(), -7);
  // Changing the range is what pulls the stored point in: 500 drops to the right end, 10 + 100 =
  // 110, and -7 rises to the lower end, 20.
  slider.setRange(QRectF(10, 20, 100, 50));
  EXPECT_EQ(slider.xValue(), 110);
  EXPECT_EQ(slider.yValue(), 20);
  EXPECT_EQ(slider.range(), QRectF(10, 20, 100, 50));

  int actions = 0;
  slider.setAction([&](HV2DSlider&) { ++actions; });
  // Widget (25, 10) is value (10 + 25, 20 + 40): y grows upwards.
  QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(25, 10));
  EXPECT_DOUBLE_EQ(slider.xValue(), 35);
  EXPECT_DOUBLE_EQ(slider.yValue(), 60);
  // Beyond the pad the point stays on the nearest edge; each move acts.
  QTest::mouseMove(&slider, QPoint(300, -40));
  // x 300 stops at the right end, 110. y -40 is above the pad, and since values grow upwards it
  // gives the largest one, 20 + 50 = 70.
  EXPECT_DOUBLE_EQ(slider.xValue(), 110);
  EXPECT_DOUBLE_EQ(slider.yValue(), 70);
  QTest::mouseMove(&slider, QPoint(50, 25));
  EXPECT_DOUBLE_EQ(slider.xValue(), 60);
  // The release's own place is not applied.
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(0, 50));
  EXPECT_DOUBLE_EQ(slider.xValue(), 60);
  EXPECT_DOUBLE_EQ(slider.yValue(), 45);
  // One action for the press, one for each of the two moves and one for the release, which sends
  // it although its position is ignored.
  EXPECT_EQ(actions, 4);
}

// A 132-pixel bar over 0 .. 10: 10 pixels a unit after the 16-pixel handles.
struct RangeSlider {
  HVMinMaxSlider slider;
  // The limits go in before the values, because the value setters clamp to whatever limits hold at
  // that moment.
  RangeSlider(double low, double high, double min, double max) {
    slider.resize(132, 16);
    slider.setLowerLimit(low);
    slider.setUpperLimit(high);
    slider.setMinValue(min);
    slider.setMaxValue(max);
  }
  // Widget x of a value, right only for limits 0 to 10: the bar starts after the 16-pixel handle,
  // so value 6 is at 16 + 60 = 76.
  static int at(double value) { return int(16 + value * 10); }
};

TEST(HVMinMaxSlider, StartsAtThreeToTenAndSettersKeepTheOrder) {
  HVMinMaxSlider fresh;
  EXPECT_EQ(fresh.lowerLimit(), 3);
  EXPECT_EQ(fresh.minValue(), 3);
  EXPECT_EQ(fresh.maxValue(), 10);
  EXPECT_EQ(fresh.upperLimit(), 10);
  // Not tied to the handles at the start: it reads 0 although both handles stand at 3 or above.
  EXPECT_EQ(fresh.doubleValue(), 0.0);

  RangeSlider r(0, 10, 2, 5);
  r.slider.setMinValue(20);  // clamped to 10, pushing the maximum along
  EXPECT_EQ(r.slider.minValue(), 10);
  EXPECT_EQ(r.slider.maxValue(), 10);
  // Clamped to 0, which is below the minimum of 10, so the minimum is pulled down with it and the
  // order holds.
  r.slider.setMaxValue(-4);
  EXPECT_EQ(r.slider.minValue(), 0);
  EXPECT_EQ(r.slider.maxValue(), 0);
  // New limits move no handle until a setter or a drag runs.
  r.slider.setMaxValue(8);
  r.slider.setLowerLimit(5);
  EXPECT_EQ(r.slider.minValue(), 0);
  EXPECT_EQ(r.slider.maxValue(), 8);
  const QRect frame(0, 0, 132, 16);
  // With limits 5 to 10 a unit is 100 / 5 = 20 pixels, so the stale minimum 0 is drawn at 16 - 100
  // = -84. The position is not clamped to the frame.
  EXPECT_EQ(r.slider.cell().minHandlePosition(frame), 16 + int((0 - 5) * 20.0));
}

TEST(HVMinMaxSlider, PressChoosesTheHandleAndADragPushesTheOther) {
  // Every case starts with handles at 4 and 8. A press off either end of the bar takes the value
  // of that end. Between the handles the nearer one jumps to the mouse: 6 is 2 away from both and
  // goes to the lower, 6.1 is 2.1 from the lower and 1.9 from the upper and goes to the upper. In
  // the last column -1 is the lower handle and 1 the upper.
  const struct {
    const char* what;
    int x;
    double min, max;
    int dragged;
  } cases[] = {
      {"left of the bar's start", 10, 0, 8, -1},
      {"right of the bar's end", 125, 4, 10, 1},
      {"tie between the handles", RangeSlider::at(6), 6, 8, -1},
      {"nearer the upper handle", RangeSlider::at(6.1), 4, 6.1, 1},
      {"below the lower handle", RangeSlider::at(2), 2, 8, -1},
      {"above the upper handle", RangeSlider::at(9), 4, 9, 1},
  };
  for (const auto& c : cases) {
    // A press already moves a handle, so each case needs its own slider.
    RangeSlider r(0, 10, 4, 8);
    r.slider.repaint();  // the frame of the last draw converts positions
    QTest::mousePress(&r.slider, Qt::LeftButton, {}, QPoint(c.x, 8));
    EXPECT_NEAR(r.slider.minValue(), c.min, 1e-9) << c.what;
    EXPECT_NEAR(r.slider.maxValue(), c.max, 1e-9) << c.what;
    EXPECT_EQ(r.slider.cell().lastDragged(), c.dragged) << c.what;
    QTest::mouseRelease(&r.slider, Qt::LeftButton, {}, QPoint(c.x, 8));
  }

  RangeSlider r(0, 10, 4, 8);
  r.slider.repaint();
  int actions = 0;
  r.slider.setAction([&](HVMinMaxSlider& s) {
    ++actions;
    // The lower handle is the one being dragged here, and doubleValue follows it through each
    // action.
    EXPECT_EQ(s.doubleValue(), s.minValue());
  });
  QTest::mousePress(&r.slider, Qt::LeftButton, {}, QPoint(RangeSlider::at(4), 8));
  // The lower handle passes the upper at 8 and takes it along, so both end at 9.
  QTest::mouseMove(&r.slider, QPoint(RangeSlider::at(9), 8));
  EXPECT_EQ(r.slider.minValue(), 9);
  EXPECT_EQ(r.slider.maxValue(), 9);
  QTest::mouseRelease(&r.slider, Qt::LeftButton, {}, QPoint(RangeSlider::at(9), 8));
  EXPECT_EQ(r.slider.minValue(), 9);
  EXPECT_EQ(r.slider.maxValue(), 9);
  // The press, the move and the release each send one, even where the value stays the same.
  EXPECT_EQ(actions, 3);
}

// With equal limits there is no span to scale by, so the handle position falls back to the start
// of the bar at 16. The presses cover both ends and the middle, and each must still give 5.
TEST(HVMinMaxSlider, EqualLimitsShowTheOneValueAndDragsKeepIt) {
  RangeSlider r(5, 5, 5, 5);
  r.slider.repaint();
  EXPECT_EQ(r.slider.cell().minHandlePosition(QRect(0, 0, 132, 16)), 16);
  for (int x : {0, 40, 66, 131}) {
    QTest::mousePress(&r.slider, Qt::LeftButton, {}, QPoint(x, 8));
    QTest::mouseRelease(&r.slider, Qt::LeftButton, {}, QPoint(x, 8));
    EXPECT_EQ(r.slider.minValue(), 5) << x;
    EXPECT_EQ(r.slider.maxValue(), 5) << x;
  }
}

// A value is first turned by whole circles into the 360 degrees that start at the minimum, so the
// upper end of a full circle becomes the lower one: 360 is stored as 0. If it is still above the
// maximum it goes to the end that is nearer around the circle: 200 is 110 from 90 and 160 from 0,
// so 90; 300 is 60 from 0, so 0. The tie at 225, 135 from both, goes to the maximum.
TEST(HVCircularSlider, ValuesAreKeptInTheirWindowAroundTheCircle) {
  const struct {
    double min, max, value, stored;
  } cases[] = {
      {-180, 180, 180, -180}, {-180, 180, 270, -90}, {-180, 180, 190, -170}, {0, 360, -90, 270},
      {0, 360, 360, 0},       {0, 90, 200, 90},      {0, 90, 300, 0},        {0, 90, 225, 90},
      {0, 360, 725.5, 5.5},   {-180, 180, -540, -180},
  };
  for (const auto& c : cases) {
    HVCircularSlider dial;
    dial.setMinValue(c.min);
    dial.setMaxValue(c.max);
    dial.setDoubleValue(c.value);
    EXPECT_DOUBLE_EQ(dial.doubleValue(), c.stored) << c.min << ".." << c.max << " " << c.value;
    EXPECT_EQ(dial.field()->text(), QString::asprintf("%.1f", c.stored));
  }
  HVCircularSlider dial;
  dial.setDoubleValue(80);
  dial.setMaxValue(45);  // re-limits at once: 35 from 45, 80 from 0
  EXPECT_EQ(dial.doubleValue(), 45);
  dial.setDoubleValue(2.5);
  // intValue rounds the half up and does not cut it off.
  EXPECT_EQ(dial.intValue(), 3);
}

TEST(HVCircularSlider, TypedValuesStandAndOnlyTheRingGrabsTheKnob) {
  HVCircularSlider dial;
  // The press one pixel from the centre must lie well off the ring, which a tiny dial could not
  // guarantee.
  ASSERT_GT(dial.radius(), 10);
  int actions = 0;
  dial.setAction([&](HVCircularSlider&) { ++actions; });
  // Typing 400 keeps 400; ending the edit sends the action.
  dial.field()->setFocus();
  dial.field()->selectAll();
  QTest::keyClicks(dial.field(), "400");
  // The value follows the typing before Return is pressed, and unlike setDoubleValue it is not
  // brought into the window.
  EXPECT_EQ(dial.doubleValue(), 400);
  QTest::keyClick(dial.field(), Qt::Key_Return);
  EXPECT_EQ(dial.field()->text(), "400");
  EXPECT_EQ(actions, 1);

  const QPointF c(dial.width() / 2.0, dial.height() / 2.0);
  // Near the centre and far outside: nothing moves.
  QTest::mousePress(&dial, Qt::LeftButton, {}, c.toPoint() + QPoint(1, 0));
  QTest::mousePress(&dial, Qt::LeftButton, {}, QPoint(0, 0));
  EXPECT_EQ(dial.doubleValue(), 400);
  EXPECT_EQ(actions, 1);
  // On the ring straight above the centre: 90°, then a drag to the left: 180°.
  const int r = int(dial.radius());
  // Widget y grows downwards, so subtracting the radius goes up. The radius is cut to whole
  // pixels, hence the tolerance of 1.5 degrees.
  QTest::mousePress(&dial, Qt::LeftButton, {}, QPoint(int(c.x()), int(c.y()) - r));
  EXPECT_NEAR(dial.doubleValue(), 90, 1.5);
  QTest::mouseMove(&dial, QPoint(int(c.x()) - r, int(c.y())));
  EXPECT_NEAR(dial.doubleValue(), 180, 1.5);
  // One from the typing, one from the press on the ring and one from the move.
  EXPECT_EQ(actions, 3);
  // Released at the 0-degree side on purpose: if the release were applied, the value would leave
  // 180.
  QTest::mouseRelease(&dial, Qt::LeftButton, {}, QPoint(int(c.x()) + r, int(c.y())));
  EXPECT_EQ(actions, 3);  // the release sends nothing
  EXPECT_NEAR(dial.doubleValue(), 180, 1.5);
  // The knob sits on the circle at the angle: left of the centre.
  EXPECT_NEAR(dial.knobCentre().x(), c.x() - dial.radius(), 1.0);
  dial.setEnabled(false);
  EXPECT_FALSE(dial.field()->isEnabled());
}

// Keeps the callbacks in order. The logs checked below hold a single entry per drag: a shift when
// cells moved, or "ended" when they did not.
class ShiftLog : public DragMatrixDelegate {
 public:
  void matrixPositionShift(DragMatrix&, int columns, int rows) override { log.push_back("shift " + std::to_string(columns) + " " + std::to_string(rows)); }
  void matrixDragEnded(DragMatrix&) override { log.push_back("ended"); }
  std::vector<std::string> log;
};

// Joins the titles row by row, so one string compares the whole arrangement.
std::string titles(const DragMatrix& m) {
  std::string out;
  for (int r = 0; r < m.numberOfRows(); ++r)
    for (int c = 0; c < m.numberOfColumns(); ++c) out += m.cellAtRow(r, c)->title;
  return out;
}

struct Column {
  DragMatrix matrix{4, 1, QSize(80, 20)};
  ShiftLog delegate;
  Column() {
    const char* names[] = {"A", "B", "C", "D"};
    for (int r = 0; r < 4; ++r) matrix.cellAtRow(r, 0)->title = names[r];
    matrix.setDelegate(&delegate);
  }
  QPoint centreOf(int row) const { return matrix.cellFrame(row, 0).center(); }
};

TEST(DragMatrix, ControlDragsMoveTheSelectedCellsAlongOneAxis) {
  {
    Column m;
    // A plain click has to select the cell first, since a Control press starts a drag only on a
    // selected cell.
    QTest::mouseClick(&m.matrix, Qt::LeftButton, {}, m.centreOf(1));
    EXPECT_EQ(m.matrix.selectedCells().size(), 1u);
    QTest::mousePress(&m.matrix, Qt::LeftButton, Qt::ControlModifier, m.centreOf(1));
    EXPECT_TRUE(m.matrix.isDragging());
    QTest::mouseMove(&m.matrix, m.centreOf(3) + QPoint(300, 0));
    EXPECT_EQ(m.matrix.dragRect().x(), 0);  // held on its axis
    // Pressed on row 1 and released on row 3, a shift of two rows: B is taken out and C and D
    // close up, giving ACDB.
    QTest::mouseRelease(&m.matrix, Qt::LeftButton, Qt::ControlModifier, m.centreOf(3));
    EXPECT_EQ(titles(m.matrix), "ACDB");
    EXPECT_EQ(m.delegate.log, (std::vector<std::string>{"shift 0 2"}));
    // The selection travels with the moved cell and does not stay at its old row.
    EXPECT_EQ(m.matrix.selectedRow(), 3);
  }
  {
    Column m;  // two selected cells keep their order
    QTest::mouseClick(&m.matrix, Qt::LeftButton, {}, m.centreOf(1));
    QTest::mouseClick(&m.matrix, Qt::LeftButton, Qt::ShiftModifier, m.centreOf(2));
    QTest::mousePress(&m.matrix, Qt::LeftButton, Qt::ControlModifier, m.centreOf(2));
    // No move event comes before this release, so the shift has to follow from the release
    // position alone: row 1 - row 2 = -1. B and C go up one row and A drops below them.
    QTest::mouseRelease(&m.matrix, Qt::LeftButton, Qt::ControlModifier, m.centreOf(1));
    EXPECT_EQ(titles(m.matrix), "BCAD");
    EXPECT_EQ(m.delegate.log, (std::vector<std::string>{"shift 0 -1"}));
  }
  {
    Column m;  // a shift that would push B out of the top is refused
    QTest::mouseClick(&m.matrix, Qt::LeftButton, {}, m.centreOf(1));
    QTest::mouseClick(&m.matrix, Qt::LeftButton, Qt::ShiftModifier, m.centreOf(3));
    QTest::mousePress(&m.matrix, Qt::LeftButton, Qt::ControlModifier, m.centreOf(3));
    // From row 3 to row 0 is a shift of -3, which would take B from row 1 to row -2. The whole
    // shift is dropped rather than shortened to fit.
    QTest::mouseRelease(&m.matrix, Qt::LeftButton, Qt::ControlModifier, m.centreOf(0));
    EXPECT_EQ(titles(m.matrix), "ABCD");
    EXPECT_EQ(m.delegate.log, (std::vector<std::string>{"ended"}));
  }
  {
    Column m;  // released on its own cell; a Control-click on an unselected cell does nothing
    QTest::mousePress(&m.matrix, Qt::LeftButton, Qt::ControlModifier, m.centreOf(2));
    EXPECT_FALSE(m.matrix.isDragging());
    QTest::mouseClick(&m.matrix, Qt::LeftButton, {}, m.centreOf(2));
    QTest::mousePress(&m.matrix, Qt::LeftButton, Qt::ControlModifier, m.centreOf(2));
    QTest::mouseRelease(&m.matrix, Qt::LeftButton, Qt::ControlModifier, m.centreOf(2));
    EXPECT_EQ(titles(m.matrix), "ABCD");
    // The single entry comes from the second press and its release; the first press, on an
    // unselected cell, leaves no trace in the log.
    EXPECT_EQ(m.delegate.log, (std::vector<std::string>{"ended"}));
  }
}

TEST(DragMatrix, ReleasedOutsideTheCellsTheDraggedPicturesCornerDecides) {
  Column m;
  QTest::mouseClick(&m.matrix, Qt::LeftButton, {}, m.centreOf(0));
  QTest::mousePress(&m.matrix, Qt::LeftButton, Qt::ControlModifier, m.centreOf(0));
  QTest::mouseMove(&m.matrix, QPoint(40, 500));  // held at the bottom: its corner over D
  // y 500 lies below the four 20-pixel rows, so no cell is under the mouse. The corner over row 3
  // gives a shift of 3, which puts A last.
  QTest::mouseRelease(&m.matrix, Qt::LeftButton, Qt::ControlModifier, QPoint(40, 500));
  EXPECT_EQ(titles(m.matrix), "BCDA");

  DragMatrix row(1, 3, QSize(30, 20));
  row.setHorizontal(true);
  for (int c = 0; c < 3; ++c) row.cellAtRow(0, c)->title = std::string(1, char('X' + c));
  row.selectCell(0, 0, false);
  // Called directly, without the mouse: X moves two columns to the right, and Y and Z close up on
  // the left.
  EXPECT_TRUE(row.horShift(2));
  EXPECT_EQ(titles(row), "YZX");
  // X is already in the last column, so the shift is refused as a whole and the order stays.
  EXPECT_FALSE(row.horShift(1));
  EXPECT_EQ(titles(row), "YZX");
}

TEST(DragMatrix, DraggingBelowAScrolledMatrixScrollsIt) {
  QScrollArea area;
  auto* matrix = new DragMatrix(40, 1, QSize(80, 20));
  // The scroll area takes ownership of the matrix, so it is not deleted here.
  area.setWidget(matrix);
  area.resize(120, 100);
  area.show();
  // The viewport has its real size only once the window is shown, and that size decides what
  // counts as below the visible part.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  matrix->selectCell(0, 0, false);
  QTest::mousePress(matrix, Qt::LeftButton, Qt::ControlModifier, QPoint(40, 10));
  // In matrix coordinates: about 100 pixels of the 800-pixel column are visible, so y 300 is out
  // of sight though still over a cell.
  QTest::mouseMove(matrix, QPoint(40, 300));  // below what shows
  // Read without any waiting, so the first scroll step has to come from the move event itself.
  const int first = area.verticalScrollBar()->value();
  EXPECT_GT(first, 0);
  QTest::qWait(350);  // the periodic steps go on while the mouse rests
  // Checks only that the view does not scroll back while the mouse rests; an unchanged position
  // passes as well.
  EXPECT_GE(area.verticalScrollBar()->value(), first);
  QTest::mouseRelease(matrix, Qt::LeftButton, Qt::ControlModifier, QPoint(40, 300));
  EXPECT_FALSE(matrix->isDragging());
}

}  // namespace
