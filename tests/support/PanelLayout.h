#pragma once
// A panel's window shown at its natural size, and every field, slider,
// button and label of its view checked to lie inside the view, to have a
// width and to overlap no other control (but those it contains).
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace testsupport {

inline void expectControlsInsideWithoutOverlap(QWidget* view) {
  ASSERT_TRUE(view);
  QWidget* window = view->window();
  window->adjustSize();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  std::vector<QWidget*> controls;
  for (QWidget* w : view->findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QSlider*>(w) || qobject_cast<QAbstractButton*>(w) ||
        qobject_cast<QLabel*>(w))
      controls.push_back(w);
  ASSERT_FALSE(controls.empty());
  const QRect inside = view->rect();
  for (QWidget* a : controls) {
    const QRect ra(a->mapTo(view, QPoint(0, 0)), a->size());
    EXPECT_TRUE(inside.contains(ra)) << a->objectName().toStdString();
    EXPECT_GT(a->width(), 0) << a->objectName().toStdString();
    for (QWidget* b : controls)
      if (a != b && !a->isAncestorOf(b) && !b->isAncestorOf(a)) {
        const QRect rb(b->mapTo(view, QPoint(0, 0)), b->size());
        EXPECT_FALSE(ra.intersects(rb)) << a->objectName().toStdString() << " / " << b->objectName().toStdString();
      }
  }
  window->hide();
}

}  // namespace testsupport
