#pragma once
// Layout checks for the application's panels: each named control exists, is
// shown inside its window, and no two of them overlap.
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace apptest {

inline void expectTidy(QWidget* window, const std::vector<QWidget*>& controls) {
  ASSERT_NE(window, nullptr);
  const QRect inside = window->rect();
  for (size_t i = 0; i < controls.size(); ++i) {
    QWidget* control = controls[i];
    ASSERT_NE(control, nullptr) << "control " << i;
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_TRUE(control->isVisibleTo(window));
    const QRect frame(control->mapTo(window, QPoint(0, 0)), control->size());
    EXPECT_FALSE(frame.isEmpty());
    EXPECT_TRUE(inside.contains(frame)) << "clipped by its window";
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const QRect other(controls[j]->mapTo(window, QPoint(0, 0)), controls[j]->size());
      EXPECT_FALSE(frame.intersects(other)) << "overlaps " << controls[j]->objectName().toStdString();
    }
  }
}

}  // namespace apptest
