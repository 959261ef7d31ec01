#pragma once
// A document window with its tool palette, shown offscreen, and real mouse
// drags on its bitmap view.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/documents/Document.h"
#include "document/masks/RectangularBrushShape.h"
#include "document/selections/Marquee.h"
#include "ui/tools/BrushSource.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"
#include "ui/tools/ToolPalette.h"
#include "WindowFixtures.h"

namespace toolfixtures {

inline ToolPalette* paletteOf(DocView* view) { return ToolPalette::forView(view); }

// A hard square brush of 5 × 5 points, for strokes whose footprint is known.
struct SquareBrush : BrushSource {
  std::unique_ptr<BrushShape> brushShape() override {
    auto shape = std::make_unique<RectangularBrushShape>();
    shape->setWidth(5);
    shape->setHeight(5);
    return shape;
  }
  bool isAirbrushMode() const override { return false; }
  void resetToResizableBrush() override {}
};

class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DocView::setSynchronizesTools(true);
    BitmapView::setDragReplacesMarquee(true);
    document = uifixtures::openTwoLayerDocument(320, 240);
    ASSERT_TRUE(document);
    view = uifixtures::viewOf(*document);
    ASSERT_TRUE(view);
    view->docWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->docWindow()));
    view->zoomToFactor(1.0, true);
    QApplication::processEvents();
  }
  void TearDown() override {
    pending.reset();  // events of a drag the tool ended early never reach the next test
    for (auto& d : others) uifixtures::closeAll(d);
    uifixtures::closeAll(document);
    DocView::setSynchronizesTools(true);
  }

  BitmapView* bitmap() const { return view->bitmapView(); }
  QPoint localOf(QPointF documentPoint) const { return bitmap()->convertPointToView(documentPoint, bitmap()).toPoint(); }
  QPointF docOf(QPoint local) const { return bitmap()->convertPointFromView(QPointF(local), bitmap()); }

  // A drag with the button held from `from` through `path`, released at
  // the last point; each step stays for two periodic ticks so that the
  // tracking loop (delay 0) takes it.
  void drag(QPoint from, std::vector<QPoint> path, Qt::KeyboardModifiers mods = Qt::NoModifier) { drag(from, path, mods, mods); }
  void drag(QPoint from, std::vector<QPoint> path, Qt::KeyboardModifiers pressMods, Qt::KeyboardModifiers mods) {
    int t = 40;
    for (const QPoint& p : path) {
      QTimer::singleShot(t, pending.get(), [this, p, mods] {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(bitmap()->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                         mods);
        QApplication::sendEvent(bitmap(), &move);
      });
      t += 320;
    }
    const QPoint last = path.empty() ? from : path.back();
    auto released = std::make_shared<bool>(false);
    QTimer::singleShot(t, pending.get(), [this, last, mods, released] {
      QTest::mouseRelease(bitmap(), Qt::LeftButton, mods, last);
      *released = true;
    });
    QTest::mousePress(bitmap(), Qt::LeftButton, pressMods, from);
    untilReleased(released, t);
  }

  // A drag as a quick hand makes it: moves a few milliseconds apart and the
  // release at once, all before the tracking loop's first tick.
  void quickDrag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    for (int k = 1; k <= 4; ++k) {
      const QPoint p = from + (to - from) * k / 5;
      QTimer::singleShot(5 * k, pending.get(), [this, p, mods] {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(bitmap()->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                         mods);
        QApplication::sendEvent(bitmap(), &move);
      });
    }
    auto released = std::make_shared<bool>(false);
    QTimer::singleShot(30, pending.get(), [this, to, mods, released] {
      QTest::mouseRelease(bitmap(), Qt::LeftButton, mods, to);
      *released = true;
    });
    QTest::mousePress(bitmap(), Qt::LeftButton, mods, from);
    untilReleased(released, 30);
  }

  // A tool that ends its drag before the release (or runs none) leaves the
  // rest of the gesture queued: the hand lets go all the same, so the
  // button is up again before the next step, and before the next test.
  static void untilReleased(const std::shared_ptr<bool>& released, int queuedMs) {
    EXPECT_TRUE(QTest::qWaitFor([&released] { return *released; }, queuedMs + 5000)) << "the release never came";
  }

  // A click whose release is queued before the press, so that a tool
  // waiting for a drag sees it; a double click is that click, then the
  // second press as a double-click event.
  void click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    bool released = false;
    QTimer::singleShot(30, pending.get(), [this, at, mods, &released] {
      QTest::mouseRelease(bitmap(), Qt::LeftButton, mods, at);
      released = true;
    });
    QTest::mousePress(bitmap(), Qt::LeftButton, mods, at);
    // The release is in before the next step.
    EXPECT_TRUE(QTest::qWaitFor([&released] { return released; }, 2000));
  }
  void doubleClick(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    click(at, mods);
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(at), QPointF(bitmap()->mapToGlobal(at)), Qt::LeftButton,
                       Qt::LeftButton, mods);
    QApplication::sendEvent(bitmap(), &second);
    QTest::mouseRelease(bitmap(), Qt::LeftButton, mods, at);
  }

  // A key as the keyboard delivers it: to the focus widget of the active
  // document window, which has to be the bitmap view.
  void typeKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* window = view->docWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(QApplication::focusWidget(), bitmap()) << "keys typed into the window miss the view";
    QTest::keyClick(QApplication::focusWidget(), key, mods);
  }

  std::vector<std::shared_ptr<Marquee>> marquees() const {
    std::vector<std::shared_ptr<Marquee>> out;
    for (const auto& m : document->marqueeList())
      if (auto marquee = std::dynamic_pointer_cast<Marquee>(m)) out.push_back(marquee);
    return out;
  }

  uifixtures::WindowScope windows;
  std::shared_ptr<Document> document;
  std::unique_ptr<QObject> pending = std::make_unique<QObject>();  // context of the scripted events
  std::vector<std::shared_ptr<Document>> others;
  DocView* view = nullptr;
};

}  // namespace toolfixtures
