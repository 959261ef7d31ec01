// The matrix call button and the right-click menu, driven by real mouse
// events: where the panel of choices appears, what a press and release
// choose, the tool tips, and the menu's rows from the bottom up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "actionmanager/ChoiceMatrix.h"
#include "actionmanager/MatrixCallButton.h"
#include "actionmanager/RightClickMenu.h"

namespace {

// A window holding a button and a hidden matrix of six cells, with cell 2 chosen. Both widgets are
// children of the window, which deletes them, so the plain pointers need no cleanup.
struct CallButton : ::testing::Test {
  void SetUp() override {
    window.resize(400, 300);
    // Keeps the button clear of the screen's top and left edges. There the panel would be pushed
    // back and the current cell would no longer lie under the pointer.
    window.move(300, 300);
    matrix = new ChoiceMatrix(2, QSize(60, 20), &window);
    for (const char* title : {"Zero", "One", "Two", "Three", "Four", "Five"}) matrix->addCell(title);
    matrix->hide();
    button = new MatrixCallButton(&window);
    button->setGeometry(150, 140, 80, 24);
    button->setMatrix(matrix);
    button->selectItemWithIndex(2);
    // Connected after the initial selection, so the count starts at zero whatever that selection
    // sends.
    QObject::connect(button, &MatrixCallButton::activated, [this](MatrixCallButton*) { ++actions; });
    window.show();
    // The tests map between local and global points, which needs the window to be really on the
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // A global point inside the panel's cell of the tag.
  QPoint cellCentre(int tag) const {
    // Usable only while the button is pressed, because panel() is null after the release. The
    // cell's frame is mapped as if it were in the panel's coordinates, so the matrix has to fill
    // the panel from its top left corner.
    return button->panel()->mapToGlobal(matrix->cellFrameWithTag(tag).center());
  }
  void moveTo(QPoint global) {
    // Sent to the button and not to the panel, since the button received the press and follows the
    // drag. The left button is given as held, and the local point may lie far outside the button.
    QMouseEvent move(QEvent::MouseMove, button->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button, &move);
  }
  // Through QTest, which pressed the button and has to know it is up again.
  void release(QPoint global) { QTest::mouseRelease(button, Qt::LeftButton, {}, button->mapFromGlobal(global)); }

  QWidget window;
  ChoiceMatrix* matrix = nullptr;
  MatrixCallButton* button = nullptr;
  int actions = 0;
};

TEST_F(CallButton, PressShowsTheCurrentChoiceUnderTheButtonAndReleaseKeepsIt) {
  EXPECT_EQ(button->text(), "Two");
  QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
  ASSERT_TRUE(button->panel());
  EXPECT_TRUE(button->panel()->isVisible());
  const QPoint buttonCentre = button->mapToGlobal(button->rect().center());
  const QRect cell(button->panel()->mapToGlobal(matrix->cellFrameWithTag(2).topLeft()), matrix->cellFrameWithTag(2).size());
  EXPECT_TRUE(cell.contains(buttonCentre)) << "cell 2 lies centred under the pointer";
  // One pixel is allowed for rounding: the centre of a cell 60 wide is 29 pixels from its left
  // edge, not 30.
  EXPECT_LE(std::abs(cell.center().x() - buttonCentre.x()), 1);
  QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
  EXPECT_EQ(button->panel(), nullptr);
  EXPECT_EQ(button->tag(), 2);
  EXPECT_EQ(button->text(), "Two");
  EXPECT_EQ(actions, 1) << "the action is sent also when the choice did not change";
  // The open panel borrows the matrix as its child. It has to be handed back before the panel goes
  // away, or it would be lost for the next press.
  EXPECT_EQ(matrix->parentWidget(), &window) << "the matrix goes back home";
  EXPECT_FALSE(matrix->isVisible());
}

TEST_F(CallButton, MovingToAnotherCellChoosesIt) {
  QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
  ASSERT_TRUE(button->panel());
  // Taken while the panel is open and kept for the release, after which the panel no longer
  // exists.
  const QPoint five = cellCentre(5);
  moveTo(five);
  // The selection follows the pointer during the drag, before anything is committed to the button.
  EXPECT_EQ(matrix->selectedTag(), 5);
  // Leaving the matrix keeps the last cell touched.
  moveTo(five + QPoint(500, 500));
  // A release far outside does not cancel: the button takes over cell 5 and sends its action once.
  release(five + QPoint(500, 500));
  EXPECT_EQ(button->tag(), 5);
  EXPECT_EQ(button->text(), "Five");
  EXPECT_EQ(actions, 1);
}

TEST_F(CallButton, ADisabledButtonIgnoresThePress) {
  button->setEnabled(false);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  EXPECT_EQ(button->panel(), nullptr);
  EXPECT_EQ(actions, 0);
}

TEST_F(CallButton, ThePanelStaysOnTheScreen) {
  const QRect screen = button->screen()->geometry();
  // Far corners of the screen: the panel is moved back onto it.
  for (QPoint corner : {screen.topLeft(), screen.bottomRight() - QPoint(80, 24)}) {
    // The second corner is set back by the button's size, 80 by 24, so the button just fits on the
    // screen although the rest of the window hangs over the edge.
    window.move(corner);
    button->move(0, 0);
    QApplication::processEvents();
    // Asks for the position without a press, so no panel opens and none has to be closed between
    // the two corners.
    const QPoint origin = button->panelOriginForPress(button->mapToGlobal(button->rect().center()));
    const QRect panel(origin, matrix->size());
    EXPECT_TRUE(screen.contains(panel)) << panel.x() << "," << panel.y();
  }
}

TEST_F(CallButton, ToolTipsComeFromTheMatrixList) {
  // The text is a list in which the tag is the index: tag 1 takes the second string.
  matrix->setToolTip("(\"first tip\", \"second tip\")");
  button->selectItemWithIndex(1);
  EXPECT_EQ(button->toolTip(), "second tip");
  button->selectItemWithIndex(5);
  EXPECT_EQ(button->toolTip(), "second tip") << "no entry for tag 5: unchanged";
  // Text that cannot be read as a list is treated like a missing entry, and the old tip stays.
  matrix->setToolTip("not a list (");
  button->selectItemWithIndex(0);
  EXPECT_EQ(button->toolTip(), "second tip");
}

TEST(RightClickMenu, RowsReadFromTheBottomAndTheLastRowTouchedIsTheAnswer) {
  // With no rows there is nothing to choose, so the call answers -1 without waiting for a mouse
  // event.
  EXPECT_EQ(RightClickMenu::selectedIndexWithItems({}, 0, QPoint(100, 100)), -1);
  struct Case {
    int rowsUp;  // pointer moves, in rows, before the release
    bool leave;  // then it leaves the menu
    int expected;
  };
  // Row 1 starts under the pointer. One row up is row 2 because the rows count from the bottom,
  // and one row down is row 0. In the last case the pointer leaves after reaching row 2, which
  // stays the answer.
  const Case cases[] = {{0, false, 1}, {1, false, 2}, {-1, false, 0}, {1, true, 2}};
  for (const auto& c : cases) {
    const QPoint press(400, 400);
    // The call below blocks until the mouse is released, so the events are queued first and run
    // inside its event loop. The captured references stay valid because the call returns within
    // the same pass.
    QTimer::singleShot(0, [&] {
      RightClickMenu* menu = RightClickMenu::current();
      ASSERT_TRUE(menu);
      EXPECT_EQ(menu->selectedRow(), 1) << "the default row is under the pointer";
      EXPECT_TRUE(menu->rowFrame(0).top() > menu->rowFrame(2).top()) << "row 0 at the bottom";
      // Screen coordinates grow downwards, so moving up by rowsUp rows means subtracting their
      // height.
      QPoint at = menu->mapFromGlobal(press) - QPoint(0, c.rowsUp * menu->rowFrame(0).height());
      QTest::mouseMove(menu, at);
      QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::RightButton, {});
      QApplication::sendEvent(menu, &move);
      if (c.leave) {
        const QPoint away = at + QPoint(500, 0);
        QMouseEvent out(QEvent::MouseMove, away, menu->mapToGlobal(away), Qt::NoButton, Qt::RightButton, {});
        QApplication::sendEvent(menu, &out);
      }
      QMouseEvent up(QEvent::MouseButtonRelease, at, menu->mapToGlobal(at), Qt::RightButton, Qt::NoButton, {});
      QApplication::sendEvent(menu, &up);
    });
    EXPECT_EQ(RightClickMenu::selectedIndexWithItems({"zero", "one", "two"}, 1, press), c.expected)
        << c.rowsUp << (c.leave ? " and away" : "");
    // The menu must be gone once the call has returned, or the next pass could pick up the old
    // one.
    EXPECT_EQ(RightClickMenu::current(), nullptr);
  }
}

}  // namespace
