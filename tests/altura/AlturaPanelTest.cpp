// The Altura panels built from their nibs and driven with real events:
// defaults shown, typed values and the chosen result kind written back, the
// colour wells and the gradient editor inside the window.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "AlturaTestSupport.h"
#include "support/RowsPanel.h"
#include "engine/modules/HVColorSpreadView.h"
#include "engine/numerics/HVColorSpread.h"
#include "ui/widgets/HVColorWell.h"

using namespace alturatest;

namespace {

using rowspanel::Panel;

// Without an interface the view is never assigned, so each caller asserts on p.view before it
// touches a field or button. The data stays in p.data, which lets a test change it and push it
// into the panel again.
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

// A failed ASSERT leaves only this helper, so the calling test goes on to its next widget. The
// child's corner is mapped into the view's coordinates because its own position is relative to its
// parent. Callers first resize the view to its size hint and show it, otherwise the rectangles
// would not be the laid-out ones.
void expectInside(QWidget* view, QWidget* child) {
  ASSERT_TRUE(child);
  const QRect r(child->mapTo(view, QPoint()), child->size());
  EXPECT_TRUE(view->rect().contains(r)) << child->objectName().toStdString();
}

}  // namespace

TEST(AlturaPanels, LightingRowsAndResultKind) {
  Panel p = open("Lighting");
  ASSERT_TRUE(p.view);
  EXPECT_EQ(p.field(0)->text(), QStringLiteral("0.0"));
  EXPECT_EQ(p.field(1)->text(), QStringLiteral("100.0"));
  EXPECT_EQ(p.field(3)->text(), QStringLiteral("135.0"));
  EXPECT_EQ(p.field(4)->text(), QStringLiteral("45.0"));
  auto* shadow = p.view->findChild<QRadioButton*>(QStringLiteral("Type2"));
  auto* normal = p.view->findChild<QRadioButton*>(QStringLiteral("Type0"));
  ASSERT_TRUE(shadow && normal);
  EXPECT_TRUE(normal->isChecked());
  // Layout comes before the click, so that the button has its real place and the rectangles
  // checked at the end are the final ones.
  p.view->resize(p.view->sizeHint());
  p.view->show();
  QTest::mouseClick(shadow, Qt::LeftButton);
  // Selecting the old text makes the typed digits replace "0.0" instead of joining it. The row
  // shows percent while the data holds a fraction: 30 is stored as 0.3.
  p.field(0)->selectAll();
  QTest::keyClicks(p.field(0), "30");
  auto out = p.stored();
  // The kind is stored by name, not by button number: Type2 writes ShadowMask, and LightMask
  // selects Type1 below.
  EXPECT_EQ(out->objectForKey("Type").asString(), "ShadowMask");
  EXPECT_DOUBLE_EQ(out->doubleForKey("AmbientLight"), 0.3);
  // A stored kind selects its button.
  out->setObject(PlistValue(std::string("LightMask")), "Type");
  p.panel->updateToReflectEngineData(*out);
  EXPECT_TRUE(p.view->findChild<QRadioButton*>(QStringLiteral("Type1"))->isChecked());
  for (int r = 0; r < 5; ++r) expectInside(p.view, p.field(r));
  p.view->hide();
}

TEST(AlturaPanels, ContourlineColoursAndRows) {
  Panel p = open("Contourline");
  ASSERT_TRUE(p.view);
  EXPECT_EQ(p.field(0)->text(), QStringLiteral("1.0 point"));
  EXPECT_EQ(p.field(1)->text(), QStringLiteral("5"));
  auto* line = p.view->findChild<HVColorWell*>(QStringLiteral("lineColor"));
  auto* background = p.view->findChild<HVColorWell*>(QStringLiteral("backgroundColor"));
  ASSERT_TRUE(line && background);
  // Red differs from the default, so the comparison after storing shows that the well took this
  // colour from the data and gave it back in the same text form.
  p.data->setColor(Color::calibratedRGB(1, 0, 0, 1), "LineColor");
  p.panel->updateToReflectEngineData(*p.data);
  p.field(1)->selectAll();
  QTest::keyClicks(p.field(1), "9");
  // The slider is read before anything is stored: typing alone must move it.
  EXPECT_EQ(p.slider(1)->value(), 9);
  auto out = p.stored();
  EXPECT_EQ(out->intForKey("NumberOfLines"), 9);
  EXPECT_EQ(out->objectForKey("LineColor").asString(), p.data->objectForKey("LineColor").asString());
  // This well was not touched, so the white written here is the default.
  EXPECT_EQ(out->objectForKey("BackgroundColor").asString(), "RGB 1.000 1.000 1.000");
  p.view->resize(p.view->sizeHint());
  p.view->show();
  for (QWidget* w : {static_cast<QWidget*>(p.field(0)), static_cast<QWidget*>(p.field(1)),
                     static_cast<QWidget*>(line), static_cast<QWidget*>(background)})
    expectInside(p.view, w);
  // Qt's y grows downwards, so the greater value puts the line colour well below the second row.
  EXPECT_GT(line->mapTo(p.view, QPoint()).y(), p.field(1)->mapTo(p.view, QPoint()).y());
  p.view->hide();
}

TEST(AlturaPanels, PseudoColorEditorAndSwitch) {
  Panel p = open("PseudoColor");
  ASSERT_TRUE(p.view);
  auto* editor = p.view->findChild<HVColorSpreadView*>(QStringLiteral("spreadView"));
  auto* interpolate = p.view->findChild<QCheckBox*>(QStringLiteral("interpolate"));
  ASSERT_TRUE(editor && interpolate);
  EXPECT_TRUE(interpolate->isChecked());
  EXPECT_EQ(editor->colorSpread()->count(), 2);
  p.view->resize(p.view->sizeHint());
  p.view->show();
  QTest::keyClick(interpolate, Qt::Key_Space);
  EXPECT_FALSE(interpolate->isChecked());
  auto out = p.stored();
  // The switch has no key of its own; it is kept inside the Palette object, which has to be
  // decoded into a spread to read it.
  EXPECT_FALSE(HVColorSpread::colorSpreadFromParameterDictionary(out->objectForKey("Palette"))->interpolate());
  expectInside(p.view, editor);
  expectInside(p.view, interpolate);
  p.view->hide();
}

// Not a check: shows the three Altura panels for a while, to be looked at:
//   shot out.png 4 -- build/tests/test_altura --gtest_also_run_disabled_tests --gtest_filter='AlturaShot.*'
TEST(AlturaShot, DISABLED_ShowPanels) {
  Panel panels[3] = {open("Lighting"), open("Contourline"), open("PseudoColor")};
  int x = 40;
  for (Panel& p : panels) {
    ASSERT_TRUE(p.view);
    p.view->window()->move(x, 60);
    p.view->window()->show();
    // Each window starts 30 pixels after the hinted width of the one before, so the three stand
    // side by side.
    x += p.view->window()->sizeHint().width() + 30;
  }
  // qWait keeps handling events, so the windows are painted while the test waits five seconds.
  QTest::qWait(5000);
}
