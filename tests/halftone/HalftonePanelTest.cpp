// The dither and screen panels, built from their nibs and driven with key
// events: their rows show the defaults, typing moves the slider and what
// the fields hold is written back; the rows stay inside the window.
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "HalftoneTestSupport.h"
#include "support/RowsPanel.h"

using namespace halftonetest;

namespace {

using rowspanel::Panel;

Panel open(const std::string& root) {
  Panel p;
  p.data = dataFor(root);
  p.panel = p.data->interface();
  if (p.panel) {
    p.view = p.panel->inspectorView();
    p.panel->updateToReflectEngineData(*p.data);
  }
  return p;
}

}  // namespace

TEST(HalftonePanels, ShowDefaultsAndWriteBackTypedValues) {
  const struct {
    const char* root;
    int rows;
  } cases[] = {{"RegularDither", 1}, {"MezzotintDither", 1}, {"StochasticDither", 1},
               {"DiscHalftone", 10}, {"LineHalftone", 10},   {"SquareHalftone", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    Panel p = open(c.root);
    ASSERT_TRUE(p.view);
    for (int r = 0; r < c.rows; ++r) ASSERT_TRUE(p.field(r) && p.slider(r)) << r;
    EXPECT_FALSE(p.field(c.rows));
    EXPECT_EQ(p.field(0)->text(), QStringLiteral("2"));
    EXPECT_EQ(p.slider(0)->value(), 2);
    p.field(0)->selectAll();
    QTest::keyClicks(p.field(0), "5");
    EXPECT_EQ(p.slider(0)->value(), 5);
    if (c.rows > 1) {
      EXPECT_EQ(p.field(1)->text(), QStringLiteral("50.0"));
      EXPECT_EQ(p.field(2)->text(), QStringLiteral("105.0"));
      p.field(6)->selectAll();
      QTest::keyClicks(p.field(6), "22.5");
    }
    auto out = std::static_pointer_cast<ActionData>(p.data->copy());
    p.panel->modifyDataToReflectSettings(*out);
    EXPECT_EQ(out->intForKey("Levels"), 5);
    if (c.rows > 1) {
      EXPECT_DOUBLE_EQ(out->doubleForKey("RedAngle"), 22.5);
      EXPECT_DOUBLE_EQ(out->doubleForKey("CyanAngle"), 105.0);
    }
    // Every row inside the laid-out view, none over another.
    p.view->resize(p.view->sizeHint());
    p.view->show();
    for (int r = 0; r < c.rows; ++r) {
      const QRect f = p.field(r)->geometry(), s = p.slider(r)->geometry();
      EXPECT_TRUE(p.view->rect().contains(p.field(r)->mapTo(p.view, QPoint(0, 0)))) << r;
      EXPECT_FALSE(f.intersects(s)) << r;
      if (r > 0) {
        EXPECT_GE(p.field(r)->mapTo(p.view, QPoint()).y(), p.field(r - 1)->mapTo(p.view, QPoint()).y() + 10);
      }
    }
    p.view->hide();
  }
}

// Not a check: shows the two Halftone panels for a while, to be looked at:
//   shot out.png 4 -- build/tests/test_halftone --gtest_also_run_disabled_tests --gtest_filter='HalftoneShot.*'
TEST(HalftoneShot, DISABLED_ShowPanels) {
  Panel dither = open("RegularDither"), screen = open("DiscHalftone");
  ASSERT_TRUE(dither.view && screen.view);
  QWidget* windows[2] = {dither.view->window(), screen.view->window()};
  windows[0]->move(60, 60);
  windows[1]->move(500, 60);
  for (QWidget* w : windows) w->show();
  QTest::qWait(5000);
}
