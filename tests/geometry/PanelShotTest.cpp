// Not a check: shows every Geometry panel side by side and keeps them up,
// for looking at them on a virtual display. Run with
// --gtest_also_run_disabled_tests; ORVELLA_SHOT_MS sets how long.
#include "GeometryTestSupport.h"
#include "engine/modules/Interface.h"

#include <QTest>
#include <QWidget>

#include <cstdlib>

TEST(GeometryPanelShot, DISABLED_ShowPanels) {
  std::vector<std::shared_ptr<Interface>> panels;
  int x = 10, y = 10, rowHeight = 0;
  for (const char* root : {"Flip", "Offset", "Rotate", "Scale", "DistortFunction", "ThreePointMapping",
                           "FourPointMapping"}) {
    auto data = geotest::dataFor(root);
    if (std::string(root) == "DistortFunction") {
      data->setObject(PlistValue(std::string("x + 8*sin(y/6)")), "Function1");
      data->setObject(PlistValue(std::string("y * (")), "Function2");
    }
    auto panel = data->interface();
    ASSERT_TRUE(panel && panel->inspectorView());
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
    panels.push_back(panel);
  }
  QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000);
}
