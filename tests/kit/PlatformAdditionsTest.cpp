// Click-or-drag decisions, moved events, matrix selections, swatches,
// colour drags, coalesced notices and pasteboard helpers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDrag>
#include <QEventLoop>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "kit/CoalescedNotifications.h"
#include "kit/ColorDragging.h"
#include "kit/ColorSwatch.h"
#include "kit/MatrixSelection.h"
#include "kit/MouseDragged.h"
#include "kit/PasteboardAdditions.h"
#include "kit/PeriodicEvent.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"

namespace {

// A window with a view inside it, 10 points from the window's corner.
struct DragFixture : ::testing::Test {
  QWidget window;
  // The window is the view's parent and deletes it, so the fixture must not.
  QWidget* view = new QWidget(&window);
  int seen = 0;  // mouse events that reached the view

  DragFixture() {
    window.resize(200, 200);
    view->setGeometry(10, 10, 100, 100);
    view->installEventFilter(&counter);
    // The window has to be visible, because hiding it ends the wait for a drag.
    window.show();
  }
  struct Counter : QObject {
    int* seen;
    explicit Counter(int* s) : seen(s) {}
    // Only counts: returning false lets the event go on to the view. Moves and releases taken by
    // the wait do not get this far, so the count shows what was let through.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease) ++*seen;
      return false;
    }
  } counter{&seen};

  // A mouse event at a point of the view (in view coordinates).
  static std::unique_ptr<QMouseEvent> event(QEvent::Type type, QPointF local, Qt::MouseButton button,
                                            Qt::MouseButtons buttons) {
    // The scene position adds the view's offset of 10 in the window; the global one acts as if the
    // window lay at (500, 300). The event is sent straight to the view, so the real window
    // position does not matter.
    return std::make_unique<QMouseEvent>(type, local, local + QPointF(10, 10), local + QPointF(510, 310), button,
                                         buttons, Qt::NoModifier);
  }
  // Sends the event from inside the loop that waits, made only then: Qt 6
  // events of one device share their point, so events made in advance
  // would all lie where the last one was made.
  void post(QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The queued call runs only once an event loop turns, and calls for the same view run in the
    // order posted. The arguments are copied, since post has returned by then.
    QMetaObject::invokeMethod(
        view,
        [=, this] {
          auto e = event(type, local, button, buttons);
          QCoreApplication::sendEvent(view, e.get());
        },
        Qt::QueuedConnection);
  }
};

TEST_F(DragFixture, SmallMovesThenAReleaseAreAClick) {
  auto down = event(QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
  // The two moves are 4 apart from each other but each only 2 from the press, so distance must be
  // measured from the press point.
  post(QEvent::MouseMove, {52, 52}, Qt::NoButton, Qt::LeftButton);
  post(QEvent::MouseMove, {48, 48}, Qt::NoButton, Qt::LeftButton);
  post(QEvent::MouseButtonRelease, {48, 48}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(waitForMouseDrag(view, *down));
  EXPECT_EQ(seen, 0);  // all taken
}

TEST_F(DragFixture, ThreePointsIsADrag) {
  auto down = event(QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
  // 1 across and 2 down is still too little to decide.
  post(QEvent::MouseMove, {51, 52}, Qt::NoButton, Qt::LeftButton);
  post(QEvent::MouseMove, {53, 50}, Qt::NoButton, Qt::LeftButton);  // exactly 3 in x
  post(QEvent::MouseButtonRelease, {53, 50}, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(waitForMouseDrag(view, *down));
  // The wait returned at the second move, leaving the release queued; this turn of the loop
  // delivers it. Both moves were taken, hence a count of 1.
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, 1);  // the release after the decision reaches the view
}

TEST_F(DragFixture, OtherButtonsFollowTheRightButton) {
  auto down = event(QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton);
  // This move is 10 from the press and would decide the drag if the button were ignored.
  post(QEvent::MouseMove, {50, 60}, Qt::NoButton, Qt::LeftButton);         // a left drag: not this one's
  post(QEvent::MouseButtonRelease, {50, 60}, Qt::LeftButton, Qt::NoButton);  // nor this release
  post(QEvent::MouseMove, {50, 46}, Qt::NoButton, Qt::RightButton);        // 4 up
  EXPECT_TRUE(waitForMouseDrag(view, *down));
  // The left button's move and release both passed through to the view; the right button's move
  // was taken.
  EXPECT_EQ(seen, 2);

  // A middle press is ended by the release of the right button, because every button but the left
  // is treated as the right one.
  auto middle = event(QEvent::MouseButtonPress, {50, 50}, Qt::MiddleButton, Qt::MiddleButton);
  post(QEvent::MouseButtonRelease, {50, 50}, Qt::RightButton, Qt::NoButton);
  EXPECT_FALSE(waitForMouseDrag(view, *middle));
}

TEST_F(DragFixture, AHiddenWindowEndsTheWait) {
  auto down = event(QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
  // Fires once the wait runs its loop. No release is posted, so hiding the window is what ends the
  // wait.
  QTimer::singleShot(0, &window, [this] { window.hide(); });
  EXPECT_FALSE(waitForMouseDrag(view, *down));
}

TEST(PeriodicEvent, KeepsEverythingButTheLocation) {
  // The three positions differ by fixed offsets: the view lies at (10, 10) in the window, and the
  // window at (100, 200) on the screen.
  QMouseEvent e(QEvent::MouseMove, QPointF(5, 6), QPointF(15, 16), QPointF(115, 216), Qt::NoButton, Qt::LeftButton,
                Qt::ShiftModifier);
  e.setTimestamp(1234);
  auto moved = periodicEventWithLocationSetToPoint(e, QPointF(40, 20));
  EXPECT_EQ(moved->type(), QEvent::MouseMove);
  EXPECT_EQ(moved->scenePosition(), QPointF(40, 20));
  // The scene point moved by (25, 4), from (15, 16) to (40, 20), and the other two positions must
  // shift by the same amount: 5 + 25 and 6 + 4 here, 115 + 25 and 216 + 4 below.
  EXPECT_EQ(moved->position(), QPointF(30, 10));
  EXPECT_EQ(moved->globalPosition(), QPointF(140, 220));
  EXPECT_EQ(moved->buttons(), Qt::LeftButton);
  EXPECT_EQ(moved->modifiers(), Qt::ShiftModifier);
  EXPECT_EQ(moved->timestamp(), 1234u);
  EXPECT_EQ(moved->pointingDevice(), e.pointingDevice());
}

struct MatrixFixture : ::testing::Test {
  // "beta" appears twice so that the tests can tell which of two equal names is found.
  QStringListModel model{QStringList{"alpha", "beta", "gamma", "beta"}};
  QListView matrix;
  MatrixFixture() {
    matrix.setModel(&model);
    // Several rows must be selectable at once for adding to a selection to mean anything.
    matrix.setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
  QStringList selected() const {
    QStringList out;
    for (const QModelIndex& i : matrix.selectionModel()->selectedIndexes()) out << QString::number(i.row());
    // Sorted because the selection model promises no order; sorting as text is enough for
    // one-digit rows.
    out.sort();
    return out;
  }
};

TEST_F(MatrixFixture, SelectionsByIndexAndName) {
  addSelectionAtIndex(&matrix, 2);
  addSelectionAtIndex(&matrix, 0);
  addSelectionAtIndex(&matrix, 9);  // outside
  EXPECT_EQ(selected(), (QStringList{"0", "2"}));
  // The last valid index became the current one, and the index outside the list did not disturb
  // it.
  EXPECT_EQ(matrix.currentIndex().row(), 0);
  addSelectionOfName(&matrix, "beta");  // the first of two
  EXPECT_EQ(selected(), (QStringList{"0", "1", "2"}));
  addSelectionOfName(&matrix, "delta");
  EXPECT_EQ(selected(), (QStringList{"0", "1", "2"}));
}

TEST_F(MatrixFixture, SelectedCellsMatchByText) {
  // These cells belong to another model, so their rows mean nothing to the matrix and only the
  // text can match.
  QStandardItemModel other;
  other.appendRow(new QStandardItem("gamma"));
  other.appendRow(new QStandardItem("beta"));
  other.appendRow(new QStandardItem("omega"));
  addSelectionAtIndex(&matrix, 0);
  setSelectedCells(&matrix, {other.index(0, 0), other.index(1, 0), other.index(2, 0)});
  // The earlier selection of row 0 is replaced, not added to. "gamma" is found at row 2 although
  // it is row 0 in the other model, and "omega" matches nothing.
  EXPECT_EQ(selected(), (QStringList{"1", "2"}));
  // When no name matches, the old selection is still cleared.
  setSelectedCells(&matrix, {other.index(2, 0)});
  EXPECT_TRUE(selected().isEmpty());
  // The matrix's own cells work as well.
  addSelectionAtIndex(&matrix, 3);
  setSelectedCells(&matrix, matrix.selectionModel()->selectedIndexes());
  EXPECT_EQ(selected(), (QStringList{"1"}));  // "beta" is first found at 1
}

TEST(ColorSwatch, FramedAndShared) {
  EXPECT_EQ(colorSwatchSize(), QSize(12, 12));
  const QImage swatch = colorSwatchImage(Color::calibratedRGB(1, 0, 0, 1));
  // Stops the test on a wrong size, since the loops below read pixels up to index 11.
  ASSERT_EQ(swatch.size(), QSize(12, 12));
  // The black frame is one pixel wide on all four sides, which leaves 10 by 10 pixels for the
  // colour.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(swatch.pixel(i, 0), qRgb(0, 0, 0));
    EXPECT_EQ(swatch.pixel(0, i), qRgb(0, 0, 0));
    EXPECT_EQ(swatch.pixel(11, i), qRgb(0, 0, 0));
    EXPECT_EQ(swatch.pixel(i, 11), qRgb(0, 0, 0));
  }
  for (int y = 1; y < 11; ++y)
    for (int x = 1; x < 11; ++x) EXPECT_EQ(swatch.pixel(x, y), qRgb(255, 0, 0));
  // Half opaque: over black in the upper left, opaque in the lower right.
  const QImage half = colorSwatchImage(Color::calibratedRGB(1, 1, 1, 0.5f));
  // White at half opacity over black gives 0.5 * 255 = 127.5, so a rounding difference of one is
  // allowed.
  EXPECT_NEAR(qRed(half.pixel(2, 2)), 128, 1);
  EXPECT_EQ(half.pixel(9, 9), qRgb(255, 255, 255));

  const QImage a = sharedColorSwatchImage(Color::calibratedRGB(0, 0.5f, 1, 1));
  const QImage b = sharedColorSwatchImage(Color::deviceRGB(0, 0.5f, 1, 1));  // the same key string
  // Equal cache keys mean that both images share the same pixel data, so the second call did not
  // draw a new swatch.
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
  EXPECT_NE(sharedColorSwatchImage(Color::calibratedRGB(0, 0.5f, 0.9f, 1)).cacheKey(), a.cacheKey());
}

TEST(ColorDragging, TheDragCarriesOnlyTheColour) {
  QWidget view;
  // Declared after the view and therefore destroyed first, while its source still exists.
  std::unique_ptr<QDrag> drag(newColorDrag(Color::calibratedRGB(0, 1, 0, 1), &view));
  EXPECT_EQ(drag->source(), &view);
  EXPECT_EQ(drag->mimeData()->formats(), QStringList{"application/x-color"});
  EXPECT_EQ(qvariant_cast<QColor>(drag->mimeData()->colorData()), QColor(0, 255, 0));
  EXPECT_EQ(drag->pixmap().size(), QSize(12, 12));
  // The middle of the 12 by 12 swatch, so the pointer holds it by its centre.
  EXPECT_EQ(drag->hotSpot(), QPoint(6, 6));
}

// Runs the loop until an idle notice of its own arrives (after every notice
// queued before it), or fails after 5 s.
bool runUntilIdle() {
  QEventLoop loop;
  bool idle = false;
  int marker = 0;
  // The address of marker is both observer and sender, so a notice from any other sender cannot
  // end the loop.
  NotificationCenter::defaultCenter().addObserver(&marker, "CoalesceTestIdle", &marker, [&](const Notification&) {
    idle = true;
    loop.quit();
  });
  // Queued for idle time and never merged, so it is delivered in its own right behind the notices
  // already waiting.
  NotificationQueue::defaultQueue().enqueueNotification({"CoalesceTestIdle", &marker, {}},
                                                        NotificationQueue::PostWhenIdle, NotificationQueue::NoCoalescing);
  // Has the loop as its context, so the timer is dropped with the loop and cannot fire into a
  // later test. When it ends the wait, idle is still false.
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  // The handler refers to local variables, so it must be gone before they are.
  NotificationCenter::defaultCenter().removeObserver(&marker);
  return idle;
}

TEST(CoalescedNotifications, OneDeliveryPerSender) {
  int observer = 0;
  // Only the addresses matter: they stand for two different senders.
  const int a = 0, b = 0;
  std::vector<const void*> heard;
  NotificationCenter::defaultCenter().addObserver(&observer, "CoalesceTest", nullptr,
                                                  [&](const Notification& n) { heard.push_back(n.object); });
  coalesceNotificationName("CoalesceTest", &a);
  coalesceNotificationName("CoalesceTest", &a);
  coalesceNotificationName("CoalesceTest", &b);
  // Asking for a later delivery does not add a second one: the notice pending for the same name
  // and sender absorbs it.
  coalesceNotificationName("CoalesceTest", &a, NotificationQueue::PostWhenIdle);  // one is pending already
  EXPECT_TRUE(heard.empty());  // nothing before the loop turns
  ASSERT_TRUE(runUntilIdle());
  // One notice for each sender, in the order in which they were first queued.
  EXPECT_EQ(heard, (std::vector<const void*>{&a, &b}));

  heard.clear();
  coalesceNotificationName("CoalesceTest", &b, NotificationQueue::PostWhenIdle);
  coalesceNotificationName("CoalesceTest", &b, NotificationQueue::PostWhenIdle);
  // Coalescing on the name alone ignores the sender, so the pending notice from b absorbs this one
  // from a.
  coalesceNotificationName("CoalesceTest", &a, NotificationQueue::PostWhenIdle, NotificationQueue::CoalescingOnName);
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(heard, (std::vector<const void*>{&b}));  // the last one coalesced on the name

  heard.clear();
  // Posting now delivers before the call returns, so no loop is run before the check.
  coalesceNotificationName("CoalesceTest", &a, NotificationQueue::PostNow, NotificationQueue::NoCoalescing);
  EXPECT_EQ(heard, (std::vector<const void*>{&a}));
  // The handler writes to the local vector and must not outlive it.
  NotificationCenter::defaultCenter().removeObserver(&observer);
}

// Supplies promised data only when asked, and records the order in which the types were requested.
class Promiser : public PasteboardOwner {
 public:
  void pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) override {
    asked.push_back(type);
    pasteboard.setString(type + " data", type);
  }
  std::vector<std::string> asked;
};

TEST(PasteboardAdditions, FlushProvidesEveryPromisedType) {
  Promiser owner;  // outlives the pasteboard, which tells it of the change when it goes
  Pasteboard pb;
  // Declaring with an owner only promises the types; no data is on the pasteboard yet.
  pb.declareTypes({"A", "B", "C"}, &owner);
  // B gets its data directly, so the flush has no reason to ask the owner for it.
  pb.setString("given", "B");
  flush(pb);
  EXPECT_EQ(owner.asked, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(pb.stringForType("A"), "A data");
  EXPECT_EQ(pb.stringForType("B"), "given");
  // The first flush left no promise open, so the owner is not asked again and the count stays at
  // 2.
  flush(pb);
  EXPECT_EQ(owner.asked.size(), 2u);
}

TEST(PasteboardAdditions, IncludesType) {
  // Types must match exactly, including case, and an empty list includes nothing. The same holds
  // for both kinds of list.
  EXPECT_TRUE(includesType(std::vector<std::string>{"LayerGroupType", "image/tiff"}, "image/tiff"));
  EXPECT_FALSE(includesType(std::vector<std::string>{"LayerGroupType"}, "layergrouptype"));
  EXPECT_FALSE(includesType(std::vector<std::string>{}, "LayerGroupType"));
  EXPECT_TRUE(includesType(QStringList{"a", "LayerGroupType"}, "LayerGroupType"));
  EXPECT_FALSE(includesType(QStringList{}, "a"));
}

}  // namespace
