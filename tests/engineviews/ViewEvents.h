/*
 * Builds mouse, key and drag events on the stack and hands each to the widget with sendEvent, so
 * the handlers have already run when a helper returns. No state is kept between calls: a gesture
 * is whatever order of press, move and release the caller sends. Drags do depend on order, because
 * QApplication passes move, drop and leave events to the widget that last accepted an enter event,
 * so an accepted dragEnter has to come first.
 */
#pragma once
// Synthetic input for view tests: events go straight to the widget, the way
// the application delivers them, without a window system.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

namespace viewevents {

inline void mouse(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, pos, w.mapToGlobal(pos), button, buttons, mods);
  QCoreApplication::sendEvent(&w, &e);
}
inline void press(QWidget& w, QPointF pos) {
  mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
// A move changes no button, hence NoButton, but the left one stays in the held set so the widget
// sees a drag.
inline void move(QWidget& w, QPointF pos) { mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
inline void release(QWidget& w, QPointF pos) {
  mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// Answers whether the widget took the key.
inline bool key(QWidget& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false,
                const QString& text = QString()) {
  QKeyEvent e(QEvent::KeyPress, key, mods, text, autoRepeat);
  QCoreApplication::sendEvent(&w, &e);
  // An ignored key press travels on to the parent widget, so for a child true can also mean that
  // an ancestor took it.
  return e.isAccepted();
}

struct DropAnswer {
  bool accepted;
  Qt::DropAction action;
};

inline DropAnswer dragEnter(QWidget& w, QPointF pos, const QMimeData& data,
                            Qt::DropActions actions = Qt::CopyAction) {
  QDragEnterEvent e(pos.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
  return {e.isAccepted(), e.dropAction()};
}
inline DropAnswer dragMove(QWidget& w, QPointF pos, const QMimeData& data, Qt::DropActions actions = Qt::CopyAction) {
  QDragMoveEvent e(pos.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
  return {e.isAccepted(), e.dropAction()};
}
inline DropAnswer drop(QWidget& w, QPointF pos, const QMimeData& data, Qt::DropActions actions = Qt::CopyAction) {
  QDropEvent e(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
  return {e.isAccepted(), e.dropAction()};
}
inline void dragLeave(QWidget& w) {
  QDragLeaveEvent e;
  QCoreApplication::sendEvent(&w, &e);
}

inline QImage rendered(QWidget& w) {
  QImage image(w.size(), QImage::Format_RGB32);
  // A new QImage holds uninitialised memory; after this fill, magenta in the result marks pixels
  // nothing painted.
  image.fill(Qt::magenta);
  w.render(&image);
  return image;
}

}  // namespace viewevents
