// The panels of levels, equalization, hue shift, saturation and the curves,
// built from their nibs and driven through their widgets with real events:
// what they show of the data, how their controls follow each other, that
// the data changes only when the panel is asked, and that nothing overlaps.
#include "Correction/CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "engine/modules/HVSplineView.h"
#include "engine/modules/Interface.h"
#include "engine/numerics/HVConstantSpline.h"
#include "platform/ClassRegistry.h"
#include "platform/PropertyList.h"
#include "support/ModuleTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Loads the modules, creates the data for a root name and takes the panel from that data, in this
// order because each step needs the one before. The panel is declared after the data and so is
// destroyed first.
struct Panel {
  explicit Panel(const std::string& root) {
    testsupport::sharedManagerWithBuiltModules();
    data = ActionData::engineDataForRootName(root);
    panel = data->interface();
  }
  template <class W>
  W* find(const QString& name) const {
    // Gives null when the panel, its view or the named widget is missing, so tests assert the
    // pointer before using it.
    return panel && panel->inspectorView() ? panel->inspectorView()->findChild<W*>(name) : nullptr;
  }
  // Widgets are named by a prefix and the data key, so a key leads straight to its controls.
  QLineEdit* field(const std::string& key) const { return find<QLineEdit>("field" + QString::fromStdString(key)); }
  QSlider* slider(const std::string& key) const { return find<QSlider>("slider" + QString::fromStdString(key)); }
  std::shared_ptr<ActionData> data;
  std::shared_ptr<Interface> panel;
};

// Selecting first makes the typed text replace the old. Real key events are sent since setText
// would not emit textEdited, and the panel sees each intermediate text as it would from a user.
void retype(QLineEdit* field, const QString& text) {
  field->selectAll();
  QTest::keyClicks(field, text);
}

// The direct children that are widgets lie inside the view and apart.
void expectTidy(QWidget* view) {
  // The view and its window must both have a layout. The window is laid out first because that
  // gives the view its size, and only then can the view place its own children; before that the
  // geometries would be stale.
  QWidget* window = view->window();
  window->adjustSize();
  window->layout()->activate();
  view->layout()->activate();
  std::vector<QWidget*> parts;
  // The children also include objects that are not widgets, such as the layout, which the cast
  // filters out.
  for (QObject* child : view->children())
    if (auto* w = qobject_cast<QWidget*>(child)) parts.push_back(w);
  // This ends only the helper; the calling test goes on.
  ASSERT_FALSE(parts.empty());
  for (size_t i = 0; i < parts.size(); ++i) {
    // Both rectangles are in the view's own coordinates, so they compare directly.
    EXPECT_TRUE(view->rect().contains(parts[i]->geometry())) << parts[i]->objectName().toStdString();
    // Starting at i + 1 checks each pair once and never a widget against itself.
    for (size_t j = i + 1; j < parts.size(); ++j)
      EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
          << parts[i]->objectName().toStdString() << " and " << parts[j]->objectName().toStdString();
  }
}

TEST(LevelsPanels, ShowTheDefaultsInPercentAndFollowTheEditedRow) {
  using namespace histogram;
  Panel p(rootName);
  ASSERT_TRUE(p.panel && p.panel->inspectorView());
  const std::vector<std::pair<std::string, QString>> shown{{minimumCutKey, "1.0"},   {maximumCutKey, "1.0"},
                                                           {minimumValueKey, "0.0"}, {maximumValueKey, "100.0"},
                                                           {midpointShiftKey, "0.0"}};
  for (const auto& [key, text] : shown) {
    ASSERT_TRUE(p.field(key) && p.slider(key)) << key;
    EXPECT_EQ(p.field(key)->text(), text) << key;
    // The slider counts tenths of a percent: 1.0 is at 10 and 100.0 at 1000.
    EXPECT_EQ(p.slider(key)->value(), int(text.toDouble() * 10)) << key;
  }
  retype(p.field(midpointShiftKey), "-20");
  EXPECT_EQ(p.slider(midpointShiftKey)->value(), -200);
  // A row that was not edited keeps its slider position.
  EXPECT_EQ(p.slider(minimumCutKey)->value(), 10);
  // The edit has reached the slider but not yet the data.
  EXPECT_EQ(p.data->doubleForKey(midpointShiftKey), 0.0);
  // One page is 100 slider steps, or ten percent, which takes the field from 100.0 to 90.0.
  QTest::keyClick(p.slider(maximumValueKey), Qt::Key_PageDown);
  EXPECT_EQ(p.field(maximumValueKey)->text(), "90.0");
  p.panel->modifyDataToReflectSettings(*p.data);
  EXPECT_DOUBLE_EQ(p.data->doubleForKey(midpointShiftKey), -0.2);
  EXPECT_DOUBLE_EQ(p.data->doubleForKey(maximumValueKey), 0.9);
  // The untouched row is written back with the value it had, 1.0 % as 0.01.
  EXPECT_DOUBLE_EQ(p.data->doubleForKey(minimumCutKey), 0.01);
  expectTidy(p.panel->inspectorView());

  Panel e(equalization::rootName);
  ASSERT_TRUE(e.field(equalization::maximumValueKey));
  EXPECT_EQ(e.field(equalization::minimumValueKey)->text(), "0.0");
  EXPECT_EQ(e.field(equalization::maximumValueKey)->text(), "100.0");
  expectTidy(e.panel->inspectorView());
}

struct OneSlider {
  const char* root;
  std::string key;
  // Shown value divided by stored value: 1 where the number is shown as stored, 100 where a
  // fraction is shown in percent.
  double scale;
};

TEST(OneSliderPanels, ShowTheWholePartAndKeepSliderAndFieldInStep) {
  for (const OneSlider& c : {OneSlider{"HueShift", hueshift::hueShiftKey, 1}, OneSlider{"Saturation", saturation::saturationKey, 100}}) {
    SCOPED_TRACE(c.root);
    Panel p(c.root);
    ASSERT_TRUE(p.field(c.key) && p.slider(c.key));
    EXPECT_EQ(p.field(c.key)->text(), "0");
    // The picture under the slider came from the module.
    auto* picture = p.find<QLabel>("picture" + QString::fromStdString(c.key));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->pixmap().isNull());
    // The field cuts towards zero while the slider rounds to the nearest step: 37.9 shows as 37
    // with the slider at 38, and -37.9 as -37 with the slider at -38.
    for (auto [value, text] : {std::pair{37.9, "37"}, std::pair{-37.9, "-37"}, std::pair{0.4, "0"}}) {
      p.data->setDouble(value / c.scale, c.key);
      p.panel->updateToReflectEngineData(*p.data);
      EXPECT_EQ(p.field(c.key)->text(), text) << value;
      EXPECT_EQ(p.slider(c.key)->value(), int(std::lround(value))) << value;
    }
    retype(p.field(c.key), "45.5");
    // The slider holds whole steps only, so 45.5 goes to 46.
    EXPECT_EQ(p.slider(c.key)->value(), 46);
    // The value is still the one from the last pass of the loop above.
    EXPECT_DOUBLE_EQ(p.data->doubleForKey(c.key), 0.4 / c.scale);  // the data waits
    p.panel->modifyDataToReflectSettings(*p.data);
    // The typed 45.5 is stored, not the slider's rounded 46.
    EXPECT_DOUBLE_EQ(p.data->doubleForKey(c.key), 45.5 / c.scale);
    // The step starts from the slider's 46, so the field's 45.5 is replaced by 47.
    QTest::keyClick(p.slider(c.key), Qt::Key_Right);
    EXPECT_EQ(p.field(c.key)->text(), "47");
    expectTidy(p.panel->inspectorView());
  }
}

// Makes the stored form of a curve of the given class, by filling a real spline and asking it for
// its dictionary.
PlistValue curve(const std::string& kind, std::vector<std::pair<double, double>> points) {
  auto spline = ClassRegistry::shared().create<HVConstantSpline>(kind);
  // The dimension is set before any sample is added, as each sample is passed as a bare array of
  // that many numbers.
  spline->initDimension(2);
  for (const auto& [x, y] : points) {
    const double s[2] = {x, y};
    spline->addSample(s);
  }
  return spline->parameterDictionary();
}

TEST(CurvePanels, ShowTheCurvesAndTheirKindsAndWriteThemWhenAsked) {
  using namespace curves;
  Panel p(rgbRootName);
  ASSERT_TRUE(p.panel && p.panel->inspectorView());
  auto view = [&](const std::string& key) { return p.find<HVSplineView>("view" + QString::fromStdString(key)); };
  auto kind = [&](const std::string& key) { return p.find<QComboBox>("kind" + QString::fromStdString(key)); };
  auto coordinates = [&](const std::string& key) {
    return p.find<QLineEdit>("coordinates" + QString::fromStdString(key));
  };
  for (const std::string& key : {redCurveKey, greenCurveKey, blueCurveKey}) {
    ASSERT_TRUE(view(key) && kind(key) && coordinates(key)) << key;
    // Each entry of the box carries a number for its kind: here 1 goes with HVLinearSpline, and
    // further down 4 with HVGammaApproximation.
    EXPECT_EQ(kind(key)->currentData().toInt(), 1) << key;  // the identity is straight
    EXPECT_EQ(view(key)->spline()->count(), 2u);
    // With no point selected there are no coordinates to show.
    EXPECT_TRUE(coordinates(key)->text().isEmpty());
  }
  // The red editor's backdrop is reddish, the blue one's bluish.
  const QColor red = view(redCurveKey)->background().pixelColor(1, 1);
  const QColor blue = view(blueCurveKey)->background().pixelColor(1, 1);
  EXPECT_GT(red.red(), red.blue());
  EXPECT_GT(blue.blue(), blue.red());

  p.data->setObject(curve("HVGammaApproximation", {{0, 0}, {0.5, 0.75}, {1, 1}}), greenCurveKey);
  // A string is not a curve's dictionary; the panel must take it and show an editor without
  // points.
  p.data->setObject(PlistValue(std::string("nonsense")), blueCurveKey);
  p.panel->updateToReflectEngineData(*p.data);
  EXPECT_EQ(kind(greenCurveKey)->currentData().toInt(), 4);
  EXPECT_EQ(view(blueCurveKey)->spline()->count(), 0u);

  // A click on the green curve's middle point shows it with the fitted gamma.
  HVSplineView* green = view(greenCurveKey);
  // displayPoint turns curve coordinates into a position in the widget, so the click hits the
  // point at any size of the view.
  QTest::mouseClick(green, Qt::LeftButton, {}, green->displayPoint(0.5, 0.75));
  // Points are counted from 0, so this is the middle one of three.
  EXPECT_EQ(green->selectedPoint(), 1);
  const QString text = coordinates(greenCurveKey)->text();
  // The coordinates are in percent. What stands inside the brackets is left unchecked beyond their
  // being there.
  EXPECT_TRUE(text.startsWith("50.0 / 75.0   (")) << text.toStdString();
  EXPECT_TRUE(text.endsWith(")")) << text.toStdString();
  EXPECT_TRUE(coordinates(redCurveKey)->text().isEmpty());

  // Another kind from the keyboard: the same samples, straight segments.
  QComboBox* box = kind(greenCurveKey);
  box->setFocus();
  // The entry is looked up by its number, since its place in the list may differ. The loop then
  // presses Up until that entry is reached.
  const int linear = box->findData(1);
  while (box->currentIndex() > linear) QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(ClassRegistry::shared().nameOf(*green->spline()), "HVLinearSpline");
  EXPECT_EQ(green->spline()->count(), 3u);
  EXPECT_EQ(ClassRegistry::shared().nameOf(*view(redCurveKey)->spline()), "HVLinearSpline");
  // The editor already holds the new kind while the data keeps the old one until the panel is told
  // to write.
  EXPECT_EQ(p.data->objectForKey(greenCurveKey).objectForKey("SplineClass").asString(), "HVGammaApproximation");
  p.panel->modifyDataToReflectSettings(*p.data);
  const PlistValue stored = p.data->objectForKey(greenCurveKey);
  EXPECT_EQ(stored.objectForKey("SplineClass").asString(), "HVLinearSpline");
  // The middle sample is stored under the number 2, as text with six decimals, and has kept its
  // place through the change of kind.
  EXPECT_EQ(stored.objectForKey("Coordinate2").asString(), "0.500000 0.750000");
  expectTidy(p.panel->inspectorView());
}

TEST(CurvePanels, EveryRootHasItsEditorsAndTheAlphaCurveMayDefineAMask) {
  using namespace curves;
  // Each root with the curve keys it must offer an editor for. The first two share one key and
  // differ in whether they can define a mask.
  const std::vector<std::pair<std::string, std::vector<std::string>>> roots{
      {curveRootName, {curveKey}},
      {alphaRootName, {curveKey}},
      {rgbRootName, {redCurveKey, greenCurveKey, blueCurveKey}},
      {cmykRootName, {cyanCurveKey, magentaCurveKey, yellowCurveKey, blackCurveKey}}};
  for (const auto& [root, keys] : roots) {
    Panel p(root);
    ASSERT_TRUE(p.panel && p.panel->inspectorView()) << root;
    for (const std::string& key : keys) {
      ASSERT_TRUE(p.find<HVSplineView>("view" + QString::fromStdString(key))) << root << " " << key;
      // The curve in fresh data is of the straight kind for every key listed.
      EXPECT_EQ(p.data->objectForKey(key).objectForKey("SplineClass").asString(), "HVLinearSpline");
    }
    // Of these four roots only the alpha one may be applied as a mask.
    EXPECT_EQ(p.data->canDefineMask(), root == alphaRootName) << root;
    expectTidy(p.panel->inspectorView());
  }
}

}  // namespace
