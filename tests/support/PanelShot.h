#pragma once
// For the disabled tests that only show panels on a virtual display to be
// looked at: the panels' windows laid out side by side in rows, then kept
// up for ORVELLA_SHOT_MS milliseconds (6 s by default).
#include "engine/modules/Interface.h"

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace testsupport {

inline void showSideBySide(const std::vector<std::shared_ptr<Interface>>& panels) {
  int x = 10, y = 10, rowHeight = 0;
  for (const auto& panel : panels) {
    if (!panel || !panel->inspectorView()) continue;
    QWidget* window = panel->inspectorView()->window();
    window->adjustSize();
    if (x + window->width() > 1900) {
      x = 10;
      y += rowHeight + 40;
      rowHeight = 0;
    }
    window->move(x, y);
    window->show();
    x += window->width() + 20;
    rowHeight = std::max(rowHeight, window->height());
  }
}

inline void keepShowing() { QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000); }

}  // namespace testsupport
