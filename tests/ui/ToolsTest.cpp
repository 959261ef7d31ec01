// The tool palette as the tool state, the tracking loop over a scripted
// event source, and the selection tools driven by real mouse events on a
// document window.
#include <QLineEdit>
#include <QSlider>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "actionmanager/ActionManager.h"
#include "actionmanager/ChoiceMatrix.h"
#include "app/documents/DocMgr.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "document/objects/GOUndoEntry.h"
#include "document/selections/BezierMarquee.h"
#include "document/selections/BitmapMarquee.h"
#include "document/selections/FreehandMarquee.h"
#include "engine/core/CropEngineClass.h"
#include "platform/ClassRegistry.h"
#include "platform/NotificationCenter.h"
#include "raster/UndoHistory.h"
#include "ui/inspectors/MarqueeInspector.h"
#include "ui/tools/ToolBarButton.h"
#include "ui/tools/ToolEvents.h"
#include "ui/tools/ToolPalette.h"
#include "ui/tools/TrackingLoop.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"
#include "ToolFixtures.h"
#include "support/TestSupport.h"
#include "WindowFixtures.h"

namespace {

using toolfixtures::paletteOf;
using toolfixtures::ToolsTest;


// --- the palette is the tool state ---

TEST_F(ToolsTest, EachToolShowsOnItsButtonWithItsCursor) {
  ToolPalette* p = paletteOf(view);
  ASSERT_TRUE(p);
  // A row gives the button that must light up, the tag its matrix must have selected and the
  // cursor. An item of -1 marks a button whose matrix is not looked at. Tools that share a button,
  // such as 8, 9 and 12 on arrowTools(), are told apart by that tag alone.
  struct Row {
    int tool;
    ToolBarButton* button;
    int item;
    ToolPalette::CursorKind cursor;
  } rows[] = {
      {0, p->marqueeTools(), 0, ToolPalette::kCrossCursor}, {1, p->marqueeTools(), 1, ToolPalette::kCrossCursor},
      {2, p->marqueeTools(), 2, ToolPalette::kCrossCursor}, {3, p->marqueeTools(), 3, ToolPalette::kCrossCursor},
      {4, p->marqueeTools(), 4, ToolPalette::kArrowCursor}, {5, p->marqueeTools(), 5, ToolPalette::kCrossCursor},
      {6, p->fillTool(), -1, ToolPalette::kFillCursor},     {7, p->brushTools(), -1, ToolPalette::kPenCursor},
      {8, p->arrowTools(), 0, ToolPalette::kArrowCursor},   {9, p->arrowTools(), 1, ToolPalette::kArrowCursor},
      {10, p->zoomTool(), -1, ToolPalette::kZoomCursor},    {11, p->cropTool(), -1, ToolPalette::kCrossCursor},
      {12, p->arrowTools(), 2, ToolPalette::kArrowCursor},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tool);
    p->shallowSelectTool(r.tool);
    EXPECT_EQ(p->selectedTool(), r.tool);
    EXPECT_EQ(view->selectedTool(), r.tool);
    // Counting the checked buttons over all six catches a previous row's button that stayed on. A
    // count of 1 together with the check on r.button proves that the lit one is the right one.
    int on = 0;
    for (ToolBarButton* b : {p->marqueeTools(), p->arrowTools(), p->brushTools(), p->fillTool(), p->zoomTool(), p->cropTool()})
      on += b->isChecked();
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(r.button->isChecked());
    if (r.item >= 0) {
      EXPECT_EQ(r.button->matrix()->selectedTag(), r.item);
    }
    EXPECT_EQ(p->docCursor().shape(), ToolPalette::cursor(r.cursor).shape());
    // For the arrow the shape alone has to match. The other cursors carry a hot spot that decides
    // which pixel a click lands on, so it is compared as well.
    if (r.cursor != ToolPalette::kArrowCursor) {
      EXPECT_EQ(p->docCursor().hotSpot(), ToolPalette::cursor(r.cursor).hotSpot());
    }
  }
  // The cursors come from the application's images with their hot spots.
  EXPECT_EQ(ToolPalette::cursor(ToolPalette::kCrossCursor).hotSpot(), QPoint(7, 7));
  EXPECT_EQ(ToolPalette::cursor(ToolPalette::kPenCursor).hotSpot(), QPoint(0, 15));
  EXPECT_EQ(ToolPalette::cursor(ToolPalette::kFillCursor).hotSpot(), QPoint(15, 15));
  EXPECT_EQ(ToolPalette::cursor(ToolPalette::kZoomCursor).hotSpot(), QPoint(4, 5));
  EXPECT_EQ(ToolPalette::cursor(ToolPalette::kCrossCursor).shape(), Qt::BitmapCursor);
  // The reset gives a known tool before the number 42 is tried: a number without a button must
  // leave the selection as it was, here on the arrow.
  p->resetAllTools();
  EXPECT_EQ(p->selectedTool(), ToolPalette::kArrow);
  p->shallowSelectTool(42);  // no button
  EXPECT_EQ(p->selectedTool(), ToolPalette::kArrow);
}

// A move without buttons, delivered by the platform to the window and
// handed by Qt to the widget under the pointer, is announced only while the
// window tracks the mouse.
TEST_F(ToolsTest, APointerMoveOverTheCanvasIsAnnouncedWhileTheWindowTracksTheMouse) {
  DocWindow* window = view->docWindow();
  int announced = 0;
  // The observer is keyed by the address of a local and its callback writes to that local, so it
  // has to be removed before the test returns. No ASSERT stands between here and the removal,
  // which means no early exit can skip it.
  NotificationCenter::defaultCenter().addObserver(&announced, "MouseMoved", window,
                                                  [&announced](const Notification&) { ++announced; });
  // The simulated move goes to the native window and not to the view, so the point has to be in
  // window coordinates.
  const QPoint centre = bitmap()->mapTo(window, bitmap()->rect().center());
  auto moveTo = [&](QPoint p) {
    QTest::mouseMove(window->windowHandle(), p);
    QApplication::processEvents();
  };
  // The first move runs with tracking off and must stay silent. It also puts the pointer at the
  // centre, so that the two moves after it, by different offsets, are real changes of place.
  moveTo(centre);
  EXPECT_EQ(announced, 0);
  window->setTracksMouse(true);
  moveTo(centre + QPoint(5, 3));
  moveTo(centre + QPoint(9, 6));
  EXPECT_GE(announced, 1) << "a move over the canvas stops before the window";
  window->setTracksMouse(false);
  // The number of announcements while tracking is only bounded from below, so the check after
  // switching off compares with the count reached so far and not with a fixed number.
  const int before = announced;
  moveTo(centre);
  EXPECT_EQ(announced, before);
  NotificationCenter::defaultCenter().removeObserver(&announced);
}

TEST_F(ToolsTest, SynchronisationDecidesWhichWindowsFollowAKey) {
  auto second = uifixtures::openTwoLayerDocument(200, 160);
  ASSERT_TRUE(second);
  // Documents in others are closed by TearDown, even when a later ASSERT leaves the test early.
  others.push_back(second);
  DocView* other = uifixtures::viewOf(*second);
  ASSERT_TRUE(other);
  typeKey(Qt::Key_E);
  EXPECT_EQ(view->selectedTool(), ToolPalette::kEllipse);
  EXPECT_EQ(other->selectedTool(), ToolPalette::kEllipse);
  EXPECT_EQ(ToolPalette::lastTool(), ToolPalette::kEllipse);
  // From here a key reaches only the window it is typed into: view goes to the fill tool while
  // other keeps the ellipse it got when both still followed. TearDown switches synchronisation on
  // again for the next test.
  DocView::setSynchronizesTools(false);
  typeKey(Qt::Key_W, Qt::ShiftModifier);
  EXPECT_EQ(view->selectedTool(), ToolPalette::kFill);
  EXPECT_EQ(other->selectedTool(), ToolPalette::kEllipse);
  // A new window starts with the tool last chosen with a key.
  auto third = uifixtures::openTwoLayerDocument(100, 100);
  others.push_back(third);
  EXPECT_EQ(uifixtures::viewOf(*third)->selectedTool(), ToolPalette::kFill);
}

TEST_F(ToolsTest, ClickingAPaletteButtonChangesOnlyThatWindow) {
  ToolPalette* p = paletteOf(view);
  // selectTool also records the brush as the last tool, which is why the second window opens with
  // it. The click on the zoom button further down changes this window's tool but must leave
  // lastTool() at the brush.
  p->selectTool(ToolPalette::kBrush);
  auto second = uifixtures::openTwoLayerDocument(200, 160);
  others.push_back(second);
  QTest::mouseClick(p->zoomTool(), Qt::LeftButton);
  EXPECT_EQ(view->selectedTool(), ToolPalette::kZoom);
  EXPECT_TRUE(p->zoomTool()->isChecked());
  EXPECT_EQ(uifixtures::viewOf(*second)->selectedTool(), ToolPalette::kBrush);
  EXPECT_EQ(ToolPalette::lastTool(), ToolPalette::kBrush);
  QTest::mouseClick(p->zoomTool(), Qt::LeftButton);  // a second click keeps it on
  EXPECT_TRUE(p->zoomTool()->isChecked());
}

TEST_F(ToolsTest, TheCropToolSwapsTheSizeButtonAndCropsOnlyWithTheEngineLoaded) {
  ToolPalette* p = paletteOf(view);
  p->shallowSelectTool(ToolPalette::kBrush);
  // The place is read while the size button is still showing. It serves twice: the crop button
  // must appear at the same top left corner, and the size button must come back to exactly this
  // geometry when the crop tool is left.
  const QRect sizePlace = p->brushSize()->geometry();
  p->shallowSelectTool(ToolPalette::kCrop);
  QApplication::processEvents();
  EXPECT_TRUE(p->brushSize()->isHidden());
  EXPECT_FALSE(p->cropButton()->isHidden());
  EXPECT_FALSE(p->cropButton()->isEnabled());
  EXPECT_EQ(p->cropButton()->geometry().topLeft(), sizePlace.topLeft());
  EXPECT_TRUE(view->areMarqueesHidden());
  struct Frame : CropFrameHandle {
    QRectF frame() const override { return QRectF(10, 10, 50, 40); }
    void drawWithZoom(QPainter&, double, double) override {}
  };
  bitmap()->setCropFrame(std::make_shared<Frame>());
  p->updateButtons();
  EXPECT_TRUE(p->cropButton()->isEnabled());
  // The beep count runs on across tests, so only the difference from this value says anything
  // about the click.
  const int beeps = DocMgr::beeps();
  // Loaded only once a test has loaded the module that holds it.
  const bool cropLoaded = ClassRegistry::shared().create<CropEngineClass>("CropEngine") != nullptr;
  // Both outcomes share the same end: the frame is gone, the button is disabled again and the crop
  // tool stays selected. Only the beep differs, with one more when no engine could be created and
  // none when one could.
  QTest::mouseClick(p->cropButton(), Qt::LeftButton);
  EXPECT_EQ(DocMgr::beeps(), beeps + (cropLoaded ? 0 : 1));  // without a crop engine it beeps
  EXPECT_FALSE(bitmap()->hasCropFrame());
  EXPECT_FALSE(p->cropButton()->isEnabled());
  EXPECT_EQ(view->selectedTool(), ToolPalette::kCrop);
  p->shallowSelectTool(ToolPalette::kRectangle);
  QApplication::processEvents();
  EXPECT_FALSE(p->brushSize()->isHidden());
  EXPECT_TRUE(p->cropButton()->isHidden());
  EXPECT_EQ(p->brushSize()->geometry(), sizePlace);
}

TEST_F(ToolsTest, TheBrushSizeShowsItsCellUpTo50AndTheArrowBeyond) {
  ToolPalette* p = paletteOf(view);
  // The icon is rendered at 24 × 24 and converted to one fixed pixel format, so that pixels can be
  // read by position and two icons can be compared as images.
  auto shown = [p] { return p->brushSize()->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32); };
  // The chosen width's bar, centred on the button: 10 wide, or cut at
  // the icon's sides from 24 on.
  const struct { int width, first, last; } cases[] = {{10, 7, 16}, {1, 11, 11}, {50, 0, 23}};
  // The expected columns follow from centring in 24 pixels. Width 10 leaves 14 free, 7 on each
  // side, so the bar covers columns 7 to 16. Width 1 leaves 23, which rounds down to column 11.
  // Width 50 is wider than the icon and fills columns 0 to 23.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    p->brushResizedTo(c.width);
    EXPECT_EQ(p->brushWidth(), c.width);
    const QImage icon = shown();
    // Only pixels that are nearly opaque and dark count as the bar. first and last are its
    // outermost columns over all rows, and stay at -1 if no such pixel is found, which fails every
    // case. rows counts the lines that hold any of it, so the bar must be two pixels high.
    int first = -1, last = -1, rows = 0;
    for (int y = 0; y < 24; ++y) {
      bool any = false;
      for (int x = 0; x < 24; ++x)
        if (qAlpha(icon.pixel(x, y)) > 200 && qGray(icon.pixel(x, y)) < 60) {
          if (first < 0 || x < first) first = x;
          last = std::max(last, x);
          any = true;
        }
      rows += any;
    }
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(rows, 2);
  }
  // The image for 50 is kept because it is the last width drawn as a bar: one step further, at 51,
  // the icon must differ from it.
  const QImage bar50 = shown();
  p->brushResizedTo(51);
  EXPECT_EQ(p->brushWidth(), 51);
  EXPECT_NE(shown(), bar50);  // the arrow image
}

TEST_F(ToolsTest, ThePaletteFitsBesideTheDocument) {
  ToolPalette* p = paletteOf(view);
  QApplication::processEvents();
  EXPECT_EQ(p->parentWidget()->width(), ToolPalette::kWidth);
  const QRect area = p->rect();
  // The casts give the braced list a single element type. Each button must lie wholly inside the
  // palette's own rectangle, so one that sticks out by a pixel fails and is named in the message.
  for (QWidget* b : {static_cast<QWidget*>(p->marqueeTools()), static_cast<QWidget*>(p->arrowTools()),
                     static_cast<QWidget*>(p->brushTools()), static_cast<QWidget*>(p->fillTool()),
                     static_cast<QWidget*>(p->zoomTool()), static_cast<QWidget*>(p->cropTool()),
                     static_cast<QWidget*>(p->brushSize())}) {
    EXPECT_TRUE(area.contains(b->geometry())) << b->objectName().toStdString();
    EXPECT_FALSE(b->isHidden());
  }
  // The check above used the palette's own rectangle. This one uses the height of the parent, so a
  // palette taller than its parent cannot hide a size button that lies below the parent's edge.
  EXPECT_LE(p->brushSize()->geometry().bottom(), p->parentWidget()->height());
  EXPECT_FALSE(p->marqueeTools()->geometry().intersects(p->arrowTools()->geometry()));
}

// --- the tracking loop ---

// Events at times on a fake clock, with periodic ticks computed from it.
class ScriptedSource : public TrackingSource {
 public:
  // Times are seconds on the fake clock. Entries have to be in ascending order, because next() and
  // discardBeforeRelease() look only at the front of the script.
  struct Timed {
    double time;
    TrackEvent event;
  };
  explicit ScriptedSource(std::vector<Timed> script) : script_(script.begin(), script.end()) {}
  // The first tick is due after the delay, counted from the fake clock's present time, and later
  // ones follow a period apart. With a delay of 0 a tick is due at once.
  void startPeriodic(double delay, double period) override {
    nextTick_ = now_ + delay;
    period_ = period;
    ticking_ = true;
  }
  void stopPeriodic() override { ticking_ = false; }
  // Searches the whole script and not just its front, so a release behind several drags is found
  // too. It counts only if its time has come, and it stays in the script for next() to deliver.
  bool releaseQueued() override {
    for (const Timed& t : script_)
      if (t.time <= now_ && t.event.type == TrackEvent::kRelease) return true;
    return false;
  }
  // Drops the events that are due and stand before the release, and leaves the release itself at
  // the front. It stops at the first event still in the future; with no release due, it drops
  // every due event.
  void discardBeforeRelease() override {
    while (!script_.empty() && script_.front().time <= now_ && script_.front().event.type != TrackEvent::kRelease)
      script_.pop_front();
  }
  // Events already due come first, then a tick if it falls strictly before the next scripted
  // event, otherwise the clock jumps to that event. At equal times the scripted event therefore
  // wins. Nothing here waits, so a second of script costs no real time.
  TrackEvent next() override {
    if (!script_.empty() && script_.front().time <= now_) return take();
    if (ticking_ && (script_.empty() || nextTick_ < script_.front().time)) {
      // The clock never runs backwards, and the following tick is counted from this one's actual
      // time.
      now_ = std::max(now_, nextTick_);
      nextTick_ = now_ + period_;
      ++ticks;
      return TrackEvent{TrackEvent::kPeriodic, {}, 0, false};
    }
    // Reached with an empty script only when ticks are stopped. While they run, an empty script
    // yields ticks without end, so a script for a ticking loop needs a release of its own. The
    // last field is false because this release, like a tick, has no place of its own.
    if (script_.empty()) return TrackEvent{TrackEvent::kRelease, {}, 0, false};
    now_ = script_.front().time;
    return take();
  }
  int ticks = 0;

 private:
  // The script must not be empty; both calls in next() have checked that. The event is copied out
  // before its entry is removed.
  TrackEvent take() {
    TrackEvent e = script_.front().event;
    script_.pop_front();
    return e;
  }
  std::deque<Timed> script_;
  double now_ = 0, nextTick_ = 0, period_ = 0.15;
  bool ticking_ = false;
};

// calls and flags run in parallel, with one entry in each per callback. The first entry is the
// press, and answer is the location the loop returned at the end.
struct LoopRun {
  std::vector<QPointF> calls;
  std::vector<unsigned> flags;
  QPointF answer;
};

LoopRun runLoop(std::vector<ScriptedSource::Timed> script, double delay, bool coalesce, TrackEvent press = {}) {
  ScriptedSource source(std::move(script));
  TrackingState state;
  LoopRun run;
  TrackingLoop::Hooks hooks;
  // Doubling makes document locations differ from view locations, so a place passed on unconverted
  // shows up: a drag at x = 10 has to be reported as 20.
  hooks.toDocument = [](QPointF p) { return p * 2; };
  // The callback gets no arguments and reads the shared state, so each step is copied at the
  // moment of the call. The hooks hold references to state and run, which both outlive the loop.
  hooks.callback = [&] {
    run.calls.push_back(state.callbackLocation);
    run.flags.push_back(state.callbackFlags);
  };
  run.answer = TrackingLoop::run(source, press, delay, coalesce, state, hooks);
  return run;
}

TrackEvent dragAt(double x, unsigned flags = 0) { return TrackEvent{TrackEvent::kDrag, QPointF(x, 0), flags}; }
TrackEvent releaseAt(double x) { return TrackEvent{TrackEvent::kRelease, QPointF(x, 0), 0}; }

TEST(TrackingLoop, DelayZeroCallsBackOncePerTickWhenTheMouseMoved) {
  // Held still for a second: only the first callback.
  auto still = runLoop({{1.0, releaseAt(0)}}, 0, false);
  EXPECT_EQ(still.calls.size(), 1u);
  // Ten drags within one tick, then nothing: one more callback, at the last place.
  std::vector<ScriptedSource::Timed> fast;
  for (int i = 1; i <= 10; ++i) fast.push_back({0.01 * i, dragAt(i)});
  fast.push_back({1.0, releaseAt(10)});
  auto moved = runLoop(fast, 0, false);
  ASSERT_EQ(moved.calls.size(), 2u);
  EXPECT_EQ(moved.calls[1], QPointF(20, 0));  // the document location of the last drag
  EXPECT_EQ(moved.answer, QPointF(20, 0));
  // Steady motion over a second: at most one callback per 0.15 s tick.
  std::vector<ScriptedSource::Timed> steady;
  for (int i = 1; i <= 100; ++i) steady.push_back({0.01 * i, dragAt(i)});
  steady.push_back({1.005, releaseAt(100)});
  auto slow = runLoop(steady, 0, false);
  // The motion lasts 1.005 s, which holds six full periods of 0.15 s. Allowing the press, the
  // ticks and a last step at the release gives at most 8 callbacks, against 100 drags.
  EXPECT_GE(slow.calls.size(), 6u);
  EXPECT_LE(slow.calls.size(), 1u + 7u);
}

TEST(TrackingLoop, ADelayCallsBackForEveryEventAndTicksKeepTheLastFlags) {
  auto run = runLoop({{0.01, dragAt(1, Qt::ShiftModifier)}, {0.02, dragAt(2, Qt::AltModifier)}, {0.5, releaseAt(2)}}, 0.1,
                     false);
  // The press, two drags, then ticks at 0.1, 0.25, 0.4 at the last location.
  ASSERT_EQ(run.calls.size(), 6u);
  EXPECT_EQ(run.flags[1], unsigned(Qt::ShiftModifier));
  EXPECT_EQ(run.flags[2], unsigned(Qt::AltModifier));
  // Entries 3 to 5 are the ticks. The next one would fall at 0.55, after the release at 0.5, and
  // that release is at the last drag's place, so no seventh call follows. The release's flags of 0
  // must not appear either.
  for (size_t i = 3; i < run.calls.size(); ++i) {
    EXPECT_EQ(run.calls[i], QPointF(4, 0));
    EXPECT_EQ(run.flags[i], unsigned(Qt::AltModifier));
  }
}

TEST(TrackingLoop, AQueuedReleaseWithCoalescingEndsAtTheReleaseAfterThePress) {
  std::vector<ScriptedSource::Timed> queued;
  for (int i = 1; i <= 5; ++i) queued.push_back({0.0, dragAt(i)});
  queued.push_back({0.0, releaseAt(5)});
  // Everything is already due when the press is handled. With coalescing the drags at 1 to 5 are
  // skipped and the release at 5 gives the one further step, 10 after doubling. Without it each of
  // the five drags calls back, which makes 6 with the press.
  const LoopRun coalesced = runLoop(queued, 0.05, true);
  EXPECT_EQ(coalesced.calls, (std::vector<QPointF>{QPointF(0, 0), QPointF(10, 0)}));  // the press, the release
  EXPECT_EQ(runLoop(queued, 0.05, false).calls.size(), 6u);  // the last drag was at the release's place
  // Released where it was pressed: the press's callback alone.
  EXPECT_EQ(runLoop({{0.0, dragAt(3)}, {0.0, releaseAt(0)}}, 0, true).calls.size(), 1u);
}

// A drag released before the next tick ends at the release, not at the last
// tick's place; the release's modifiers count for that step.
TEST(TrackingLoop, TheReleaseEndsEveryDragWhereItHappened) {
  struct Case {
    double delay;
    bool coalesce;
  };
  for (const Case& c : {Case{0, true}, Case{0, false}, Case{0.05, true}}) {
    SCOPED_TRACE(c.delay);
    // Forty drags 2 ms apart reach x = 400 at 0.08 s, and the release follows at 401. That one
    // unit tells the two ends apart: a loop that stopped at the last drag would answer 800 and not
    // 802. Shift is set on the release alone, so the final flags must come from it.
    std::vector<ScriptedSource::Timed> quick;
    for (int i = 1; i <= 40; ++i) quick.push_back({0.002 * i, dragAt(10 * i)});
    quick.push_back({0.081, TrackEvent{TrackEvent::kRelease, QPointF(401, 0), unsigned(Qt::ShiftModifier)}});
    const LoopRun run = runLoop(quick, c.delay, c.coalesce);
    ASSERT_GE(run.calls.size(), 2u);
    EXPECT_EQ(run.calls.back(), QPointF(802, 0));
    EXPECT_EQ(run.flags.back(), unsigned(Qt::ShiftModifier));
    EXPECT_EQ(run.answer, QPointF(802, 0));
  }
  // A release the source made up (the view went away) adds no step.
  const LoopRun ended = runLoop({{0.01, dragAt(7)}, {0.02, TrackEvent{TrackEvent::kRelease, {}, 0, false}}}, 0, false);
  // The only callback is the press's, since the drag at 0.01 gets none before the end at 0.02. The
  // answer still moves to that drag, 7 doubled to 14, and not to the empty location of the made-up
  // release.
  EXPECT_EQ(ended.calls.size(), 1u);
  EXPECT_EQ(ended.answer, QPointF(14, 0));
}

// --- selection tools on a window ---

TEST_F(ToolsTest, ARectangleDragMakesOneSelectionOfTheDraggedSizeWithOneUndo) {
  paletteOf(view)->selectTool(ToolPalette::kRectangle);
  const size_t before = document->undoHistory().undoLevels().size();
  const QPoint a(40, 40), b(140, 100);
  drag(a, {QPoint(90, 70), b});
  auto ms = marquees();
  ASSERT_EQ(ms.size(), 1u);
  auto rect = std::dynamic_pointer_cast<BezierMarquee>(ms[0]);
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->bezierType(), BezierMarquee::kRectangle);
  // Both corners go through the view's own conversion, and normalized() keeps width and height
  // positive whichever corner ends up as the smaller one in the document.
  const QRectF expected = QRectF(docOf(a), docOf(b)).normalized();
  const QRectF got = rect->boundingBox();
  EXPECT_NEAR(got.left(), expected.left(), 1.0);
  EXPECT_NEAR(got.right(), expected.right(), 1.0);
  EXPECT_NEAR(got.top(), expected.top(), 1.0);
  EXPECT_NEAR(got.bottom(), expected.bottom(), 1.0);
  // The drag had two steps, yet it may add only one undo level, so that a single undo takes the
  // whole selection away.
  EXPECT_EQ(document->undoHistory().undoLevels().size(), before + 1);
  document->undo();
  EXPECT_TRUE(marquees().empty());
}

// A drag from A to B makes the selection between A and B, (B − A) / zoom on
// each side, at every zoom, in every direction, slow or released at once.
TEST_F(ToolsTest, ADragFromAToBSpansExactlyAToB) {
  struct Shape {
    int tool;
    int type;
  };
  const Shape shapes[] = {{ToolPalette::kRectangle, BezierMarquee::kRectangle},
                          {ToolPalette::kEllipse, BezierMarquee::kEllipse},
                          {ToolPalette::kStar, BezierMarquee::kStar}};
  const std::pair<QPoint, QPoint> drags[] = {{QPoint(30, 40), QPoint(230, 190)}, {QPoint(220, 30), QPoint(50, 170)}};
  for (double zoom : {1.0, 2.0, 0.5})
    for (const Shape& shape : shapes)
      for (const auto& [a, b] : drags)
        for (bool quick : {false, true}) {
          if (!quick && zoom != 1.0) continue;  // slow drags take long; the zoom is the same sum
          SCOPED_TRACE(testing::Message() << "zoom " << zoom << " tool " << shape.tool << " from " << a.x() << ","
                                          << a.y() << (quick ? " quick" : " slow"));
          // The zoom has to be set before docOf() is used for the expected rectangle, because that
          // conversion depends on it.
          view->zoomToFactor(zoom, false);
          QApplication::processEvents();
          paletteOf(view)->selectTool(shape.tool);
          if (quick)
            quickDrag(a, b);
          else
            drag(a, {b});
          auto ms = marquees();
          // One selection remains in every round, since SetUp made a plain drag replace the
          // selection before it.
          ASSERT_EQ(ms.size(), 1u);
          auto m = std::dynamic_pointer_cast<BezierMarquee>(ms[0]);
          ASSERT_TRUE(m);
          EXPECT_EQ(m->bezierType(), shape.type);
          const QRectF want = QRectF(docOf(a), docOf(b)).normalized();
          // Checks the expectation itself before it is used. The first drag is 200 pixels wide, so
          // it must span 100 in the document at zoom 2 and 400 at zoom 0.5. The latter is more
          // than the 320 the document is opened with, so the selection may not be cut to it.
          EXPECT_NEAR(want.width(), std::abs(b.x() - a.x()) / zoom, 1e-9);
          const QRectF got = m->boundingBox();
          // Single-precision transforms: far below a pixel, far from one.
          EXPECT_NEAR(got.left(), want.left(), 1e-3);
          EXPECT_NEAR(got.right(), want.right(), 1e-3);
          EXPECT_NEAR(got.top(), want.top(), 1e-3);
          EXPECT_NEAR(got.bottom(), want.bottom(), 1e-3);
        }
}

TEST_F(ToolsTest, ShiftAddsAndWithoutShiftTheNewSelectionReplaces) {
  paletteOf(view)->selectTool(ToolPalette::kRectangle);
  drag(QPoint(20, 20), {QPoint(60, 60)});
  drag(QPoint(100, 30), {QPoint(150, 80)}, Qt::ShiftModifier);
  ASSERT_EQ(marquees().size(), 2u);
  drag(QPoint(30, 100), {QPoint(80, 150)});
  ASSERT_EQ(marquees().size(), 1u);
  // Replacing is one step in the history, under the title of adding a selection. That is why the
  // single undo below both removes the new selection and brings back the two it replaced.
  auto& history = document->undoHistory();
  EXPECT_EQ(history.undoLevels().back()->title(), LayerEnvironment::current().localizedString("MarqAddUndo"));
  document->undo();  // the replaced two come back, the new one goes
  EXPECT_EQ(marquees().size(), 2u);
  // With the setting off, a drag without Shift adds to the two that are there. The setting is
  // static, and SetUp turns it on again before each test.
  BitmapView::setDragReplacesMarquee(false);
  drag(QPoint(30, 100), {QPoint(80, 150)});
  EXPECT_EQ(marquees().size(), 3u);
}

TEST_F(ToolsTest, AltCentresAndCtrlKeepsProportions) {
  paletteOf(view)->selectTool(ToolPalette::kEllipse);
  const QPoint c(120, 100);
  drag(c, {QPoint(150, 120)}, Qt::AltModifier);
  auto ellipse = std::dynamic_pointer_cast<BezierMarquee>(marquees().at(0));
  ASSERT_TRUE(ellipse);
  EXPECT_EQ(ellipse->bezierType(), BezierMarquee::kEllipse);
  const QPointF centre = ellipse->boundingBox().center();
  EXPECT_NEAR(centre.x(), docOf(c).x(), 1.0);
  EXPECT_NEAR(centre.y(), docOf(c).y(), 1.0);
  // The mouse moved 30 right and 20 down from the centre. With Alt that is half the size, so the
  // ellipse measures 60 by 40 at zoom 1.
  EXPECT_NEAR(ellipse->boundingBox().width(), 60, 2.0);
  EXPECT_NEAR(ellipse->boundingBox().height(), 40, 2.0);

  paletteOf(view)->selectTool(ToolPalette::kRectangle);
  // Ctrl at the press would pick a colour: it is held from the first drag on.
  drag(QPoint(40, 40), {QPoint(140, 60)}, Qt::ShiftModifier, Qt::ControlModifier | Qt::ShiftModifier);
  // Shift kept the ellipse, so the list holds two selections and the new one is picked out by its
  // type. The drag itself was 100 by 20, so equal sides can only come from Ctrl.
  std::shared_ptr<BezierMarquee> square;
  for (const auto& m : marquees())
    if (auto b = std::dynamic_pointer_cast<BezierMarquee>(m); b && b->bezierType() == BezierMarquee::kRectangle) square = b;
  ASSERT_TRUE(square);
  EXPECT_EQ(marquees().size(), 2u);
  // The mean of both scale factors for both sides.
  EXPECT_NEAR(square->boundingBox().width(), square->boundingBox().height(), 1.0);
}

// A star is made with 14 points and then takes the marquee pane's star
// settings, as the application installs them.
TEST_F(ToolsTest, AStarDragMakesAStarSelection) {
  const struct {
    const char* what;
    bool paneHook;
  } cases[] = {{"without the pane", false}, {"with the marquee pane's settings", true}};
  paletteOf(view)->selectTool(ToolPalette::kStar);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.paneHook)
      ToolEvents::setMarqueeSettings(
          [](Marquee& marquee) { MarqueeInspector::sharedInstance().modifySelectionAccordingToSettings(marquee); });
    else
      ToolEvents::setMarqueeSettings(nullptr);
    drag(QPoint(60, 60), {QPoint(140, 140)});
    // The hook is static and is cleared right after the drag, before the first ASSERT, so that a
    // failure cannot leave it set for later tests.
    ToolEvents::setMarqueeSettings(nullptr);
    ASSERT_EQ(marquees().size(), 1u);  // a new drag replaces the selection
    auto star = std::dynamic_pointer_cast<BezierMarquee>(marquees().at(0));
    ASSERT_TRUE(star);
    EXPECT_EQ(star->bezierType(), BezierMarquee::kStar);
    // The pane's own number (10 until a test types another).
    EXPECT_EQ(star->pointCount(), c.paneHook ? MarqueeInspector::sharedInstance().starText()->text().toInt() : 14);
    EXPECT_GT(star->boundingBox().width(), 40);
  }
}

TEST_F(ToolsTest, AFreehandLassoFollowsTheMouseAndUndoes) {
  paletteOf(view)->selectTool(ToolPalette::kFreehand);
  // Only three sides are drawn. The outline has to be closed from the last point back to the first
  // for the centre of the box to count as inside.
  drag(QPoint(50, 50), {QPoint(150, 50), QPoint(150, 130), QPoint(50, 130)});
  auto ms = marquees();
  ASSERT_EQ(ms.size(), 1u);
  auto lasso = std::dynamic_pointer_cast<FreehandMarquee>(ms[0]);
  ASSERT_TRUE(lasso);
  const QRectF box = lasso->boundingBox();
  const QRectF expected = QRectF(docOf(QPoint(50, 50)), docOf(QPoint(150, 130))).normalized();
  EXPECT_NEAR(box.width(), expected.width(), 6.0);
  EXPECT_NEAR(box.height(), expected.height(), 6.0);
  EXPECT_TRUE(lasso->isPointInObject(expected.center(), 1.0));
  document->undo();
  EXPECT_TRUE(marquees().empty());
}

TEST_F(ToolsTest, ABezierPathTakesAPointPerClickAndItsKnobsDrag) {
  paletteOf(view)->selectTool(ToolPalette::kBezier);
  const QPoint a(40, 60), b(140, 40), c(120, 150);
  // An empty path gives a press and a release at the same place with no move between them. Each
  // click must extend the same selection, so three clicks leave one marquee.
  for (QPoint p : {a, b, c}) drag(p, {});
  auto ms = marquees();
  ASSERT_EQ(ms.size(), 1u);
  auto path = std::dynamic_pointer_cast<BezierMarquee>(ms[0]);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->bezierType(), BezierMarquee::kFree);
  for (QPoint p : {a, b, c}) EXPECT_NE(path->knobAtPoint(docOf(p), 1.0), -1) << p.x() << "," << p.y();
  // A place far from all three points must give -1; otherwise the checks above would also pass if
  // every point hit a knob.
  EXPECT_EQ(path->knobAtPoint(docOf(QPoint(200, 200)), 1.0), -1);
  // A press on a knob drags that point, with an undo step of its own.
  const size_t levels = document->undoHistory().undoLevels().size();
  const QPoint moved(180, 170);
  drag(c, {moved});
  EXPECT_EQ(marquees().size(), 1u);
  EXPECT_NE(path->knobAtPoint(docOf(moved), 1.0), -1);
  EXPECT_EQ(document->undoHistory().undoLevels().size(), levels + 1);
  EXPECT_EQ(document->undoHistory().undoLevels().back()->title(),
            LayerEnvironment::current().localizedString("MarqResizeUndo"));
  // The first undo takes back the dragged knob and the second removes the whole path, so the three
  // clicks that built it count as one step.
  document->undo();
  document->undo();
  EXPECT_TRUE(marquees().empty());
}

TEST_F(ToolsTest, AFillClickSelectsTheColourRangeWithThePaneTolerances) {
  paletteOf(view)->selectTool(ToolPalette::kFill);
  const auto saved = ToolEvents::fillTolerances();
  const testsupport::Restore restore([saved] { ToolEvents::setFillTolerances(saved); });
  // The centre of the top layer's rings: a disc of one colour.
  const QPoint p = localOf(view->toProcessLayer()->boundingBox().center());
  // With all eight tolerances at 1.0 every colour is in range, and the selection must be as wide
  // as the layer.
  ToolEvents::FillTolerances everything;
  everything.hueFull = everything.hueZero = everything.saturationFull = everything.saturationZero = 1.0;
  everything.brightnessFull = everything.brightnessZero = everything.alphaFull = everything.alphaZero = 1.0;
  ToolEvents::setFillTolerances(everything);
  drag(p, {});
  ASSERT_EQ(marquees().size(), 1u);
  auto all = std::dynamic_pointer_cast<BitmapMarquee>(marquees()[0]);
  ASSERT_TRUE(all);
  const QRectF layerBox = view->toProcessLayer()->boundingBox();
  EXPECT_NEAR(all->boundingBox().width(), layerBox.width(), 1.0);
  ToolEvents::setFillTolerances(saved);
  drag(p, {});
  ASSERT_EQ(marquees().size(), 1u);  // it replaced the first
  auto range = std::dynamic_pointer_cast<BitmapMarquee>(marquees()[0]);
  ASSERT_TRUE(range);
  EXPECT_TRUE(range->isPointInObject(docOf(p), 1.0));
  // With the saved tolerances the same click takes in the clicked place but only part of the
  // layer, at least 10 narrower than its box.
  EXPECT_LT(range->boundingBox().width(), layerBox.width() - 10);
  document->undo();
  ASSERT_EQ(marquees().size(), 1u);
  // Compares pointers: undo has to bring back the very object that was replaced, not an equal
  // copy.
  EXPECT_EQ(marquees()[0], all);
}

TEST_F(ToolsTest, EscapeAndMinusCycleTheMainLayer) {
  const auto layers = view->allTrueLayers();
  ASSERT_EQ(layers.size(), 2u);
  // The starting layer is set so that the steps are known. With two layers a step in either
  // direction reaches the other one, so this shows that the keys move the main layer but not which
  // way.
  view->setToProcessLayer(layers[0]);
  typeKey(Qt::Key_Escape);
  EXPECT_EQ(view->toProcessLayer().get(), layers[1].get());
  typeKey(Qt::Key_Minus);
  EXPECT_EQ(view->toProcessLayer().get(), layers[0].get());
  view->makeHidden(layers);  // no active layers: nothing moves
  typeKey(Qt::Key_Plus);
  EXPECT_EQ(view->toProcessLayer().get(), layers[0].get());
}

// A digit typed into the document window sets every action window's
// intensity to ten times it, 0 meaning 100.
TEST_F(ToolsTest, ADigitSetsEveryActionManagersIntensity) {
  const std::string folder = testsupport::makeTempDir("digits");
  // Two managers are open because the digit has to reach all of them, not only one. Their files
  // lie in a temporary folder of this test.
  ActionManager* a = ActionManager::managerWithActionsInPath(folder + "/A.omx3");
  ActionManager* b = ActionManager::managerWithActionsInPath(folder + "/B.omx3");
  ASSERT_TRUE(a && b);
  const struct {
    Qt::Key key;
    int percent;
  } cases[] = {{Qt::Key_5, 50}, {Qt::Key_0, 100}, {Qt::Key_1, 10}, {Qt::Key_9, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    typeKey(c.key);
    for (ActionManager* m : {a, b}) {
      // Slider and text field are checked separately, as both have to follow the key. Consecutive
      // cases expect different values, so a key that did nothing would leave the last value and
      // fail.
      EXPECT_EQ(m->intSlider()->value(), c.percent);
      EXPECT_EQ(m->intField()->text(), QString::number(c.percent));
    }
  }
  ActionManager::closeAll();
  // Objects waiting for a deferred delete are destroyed here at once, so that none of them is left
  // for the next test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ToolsTest, ADragDrawsItsOutlineInTheOverlayAndErasesItAfter) {
  paletteOf(view)->selectTool(ToolPalette::kRectangle);
  ToolEvents* events = paletteOf(view)->events();
  bool drawing = false;
  // drag() sends its first move at 40 ms, the second at 360 and the release at 680, so 300 falls
  // in mid-drag. The lambda writes to locals by reference, which holds because drag() returns only
  // after the release. If it never ran, drawing would stay false and the test would fail.
  QTimer::singleShot(300, bitmap(), [&] { drawing = events->feedback()->isDrawing(); });
  drag(QPoint(40, 40), {QPoint(140, 100), QPoint(150, 110)});
  EXPECT_TRUE(drawing);
  EXPECT_FALSE(events->feedback()->isDrawing());
}

}  // namespace

namespace {

// Not a check: a window with its tool palette and a rectangle selection
// being dragged open, held mid-drag for looking at it on a virtual display
// (run with --gtest_also_run_disabled_tests). ORVELLA_SHOT_TOOL picks the
// tool, ORVELLA_SHOT_MS how long the drag is held.
TEST(ToolShot, DISABLED_SelectionBeingDrawn) {
  // This is a plain TEST without the fixture, so it opens, shows and closes its window itself.
  uifixtures::WindowScope windows;
  auto document = uifixtures::openTwoLayerDocument(480, 360);
  ASSERT_TRUE(document);
  DocView* view = uifixtures::viewOf(*document);
  ASSERT_TRUE(view);
  view->docWindow()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->docWindow()));
  ToolPalette* palette = ToolPalette::forView(view);
  const char* tool = std::getenv("ORVELLA_SHOT_TOOL");
  // The variable holds a tool number as used by the palette. Text that is not a number is read as
  // 0 by atoi.
  palette->selectTool(tool ? std::atoi(tool) : ToolPalette::kRectangle);
  // A finished selection first, so that the ants show beside the rubber band.
  BitmapView* bitmap = view->bitmapView();
  // Milliseconds, counted from when the second drag is queued. Values up to 500 would let the
  // release come before that drag's last move.
  const int hold = std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000;
  auto move = [bitmap](QPoint p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(bitmap->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(bitmap, &e);
  };
  // Moves and release are queued before the press, because a tool that tracks the mouse can keep
  // the press from returning until the drag has ended.
  QTimer::singleShot(100, bitmap, [&] { move(QPoint(120, 90)); });
  QTimer::singleShot(400, bitmap, [&] { QTest::mouseRelease(bitmap, Qt::LeftButton, {}, QPoint(120, 90)); });
  QTest::mousePress(bitmap, Qt::LeftButton, {}, QPoint(30, 30));
  QTimer::singleShot(200, bitmap, [&] { move(QPoint(200, 120)); });
  QTimer::singleShot(500, bitmap, [&] { move(QPoint(300, 220)); });
  // Shift at the second press keeps the finished first selection beside the new one. The release
  // timer is what ends the held drag.
  QTimer::singleShot(hold, bitmap, [&] { QTest::mouseRelease(bitmap, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 220)); });
  QTest::mousePress(bitmap, Qt::LeftButton, Qt::ShiftModifier, QPoint(160, 100));
  // Keeps the window on screen for another 1.5 s after the drag, with events still handled, so
  // that the finished result can be seen as well.
  QTest::qWait(1500);
  uifixtures::closeAll(document);
}

}  // namespace
