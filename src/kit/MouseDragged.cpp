/*
 * Tells a drag from a click by filtering the whole application's events during a nested event
 * loop. waitForMouseDrag installs a DragWatcher on the application; the watcher swallows the
 * followed button's moves and release in the press's window, stores its answer in `dragged` and
 * quits the loop.
 */
#include "kit/MouseDragged.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace {

class DragWatcher : public QObject {
 public:
  DragWatcher(QWidget* window, Qt::MouseButton button, QPointF start, QEventLoop& loop)
      : window_(window), button_(button), start_(start), loop_(loop) {}
  bool dragged = false;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    // The filter stays installed until exec() returns, so events arriving after the decision must
    // pass through untouched.
    if (done_ || !window_) return false;
    const QEvent::Type type = event->type();
    if (receiver == window_ && (type == QEvent::Hide || type == QEvent::WindowDeactivate)) {
      finish(false);
      // Not swallowed, as the window still has to handle the event itself.
      return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
    if (!inWindow(receiver)) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonRelease) {
      if (mouse->button() != button_) return false;
      finish(false);
      return true;
    }
    if (!(mouse->buttons() & button_)) return false;
    const QPointF p = mouse->scenePosition();
    // Either axis alone decides: from (10, 10), a move to (13, 10) is a drag, one to (12, 12) is
    // not yet.
    if (std::fabs(p.x() - start_.x()) >= 3 || std::fabs(p.y() - start_.y()) >= 3) finish(true);
    return true;
  }

 private:
  bool inWindow(QObject* receiver) const {
    // Qt delivers a mouse event to the native window first and then to a widget, so both kinds of
    // receiver are matched.
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window() == window_;
    if (auto* window = qobject_cast<QWindow*>(receiver)) return window == window_->windowHandle();
    return false;
  }
  void finish(bool drag) {
    done_ = true;
    dragged = drag;
    loop_.quit();
  }

  QPointer<QWidget> window_;
  Qt::MouseButton button_;
  QPointF start_;
  QEventLoop& loop_;
  bool done_ = false;
};

}  // namespace

bool waitForMouseDrag(QWidget* view, const QMouseEvent& mouseDown) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!view || !app) return false;
  QWidget* window = view->window();
  QEventLoop loop;
  DragWatcher watcher(window, mouseDown.button() == Qt::LeftButton ? Qt::LeftButton : Qt::RightButton,
                      mouseDown.scenePosition(), loop);
  // Quitting the loop without finish() leaves `dragged` false, which answers NO.
  QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
  QObject::connect(app, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
  app->installEventFilter(&watcher);
  loop.exec();
  app->removeEventFilter(&watcher);
  return watcher.dragged;
}
