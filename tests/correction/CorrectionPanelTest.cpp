// The module as the application loads it, and the slider-and-field panels
// built from their nibs and driven through their widgets with key events:
// the pairs keep in step, and the data changes only when the panel is asked.
#include "Correction/CorrectionParameters.h"
#include "engine/core/ActionData.h"
#include "engine/modules/BundleInfo.h"
#include "engine/modules/Interface.h"
#include "support/ModuleTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Reads the Correction bundle's root names, then exercises the panels that the roots' engine data
// hand out. Each test first brings up the shared manager with the built modules, then asks for
// engine data by root name and takes the interface from it. Values go from the data into the
// widgets through updateToReflectEngineData, and back through modifyDataToReflectSettings. A
// parameter has three scales on that path: the stored number, the field at that number times the
// case's scale, and the slider at ten times the field.
TEST(CorrectionModule, ListsItsThirteenRootsInOrder) {
  BundleManager& manager = testsupport::sharedManagerWithBuiltModules();
  const BundleInfo* info = testsupport::moduleWithPrincipal(manager, "Correction");
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->loaded());
  // Vector equality fixes both the count and the order, which is not alphabetical, so a root added
  // to the module needs its place here too.
  const std::vector<std::string> roots{"Brightness",           "ChannelConversionRGB", "ColorEnlarger",
                                       "CorrectionCurve",      "CorrectionCurveRGB",   "Histogram",
                                       "Saturation",           "ChannelConversionCMYK", "CorrectionCurveAlpha",
                                       "CorrectionCurveCMYK",  "Equalization",         "HueShift",
                                       "Tone"};
  EXPECT_EQ(info->bundleClassRootNames(), roots);
  for (const std::string& root : roots) {
    auto data = ActionData::engineDataForRootName(root);
    EXPECT_TRUE(data->actionClass()) << root;
    EXPECT_TRUE(data->interface() && data->interface()->inspectorView()) << root;
    EXPECT_EQ(manager.bundleInfoForRootName(root), info);
  }
  EXPECT_EQ(manager.displayNameForRootName("ColorEnlarger"), "Color Enlarger");
}

// Keys stand in the order of the root's parameter table, and scale turns a stored number into the
// shown one: at 200, a stored 0.1 shows as 20.0 and puts the slider at 200.
struct PanelCase {
  const char* root;
  std::vector<std::string> keys;
  double scale;
};

class SliderFieldPanel : public ::testing::TestWithParam<PanelCase> {
 protected:
  // A fatal failure here keeps gtest from running the test body, so the tests use the panel and
  // its view without checking them again.
  void SetUp() override {
    testsupport::sharedManagerWithBuiltModules();
    data = ActionData::engineDataForRootName(GetParam().root);
    panel = data->interface();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->inspectorView());
  }
  // Finds the widget by its object name, such as fieldMidtone, at any depth; null when no
  // QLineEdit bears it.
  QLineEdit* field(const std::string& key) const {
    return panel->inspectorView()->findChild<QLineEdit*>(QStringLiteral("field") + QString::fromStdString(key));
  }
  QSlider* slider(const std::string& key) const {
    return panel->inspectorView()->findChild<QSlider*>(QStringLiteral("slider") + QString::fromStdString(key));
  }
  // Selecting all lets the first character replace the old text. sendEvent delivers at once,
  // without an event loop, so the caller can check the widgets straight after; the field passes
  // through each partial text, such as - and -1, on the way.
  static void type(QWidget* widget, const QString& keys) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
    for (QChar ch : keys) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(widget, &press);
    }
  }
  static void key(QWidget* widget, Qt::Key k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
  }
  std::shared_ptr<ActionData> data;
  std::shared_ptr<Interface> panel;
};

TEST_P(SliderFieldPanel, DefaultsAreWrittenInTableOrderAndShown) {
  const PanelCase& c = GetParam();
  const ParameterTable* table = ParameterTable::forRootName(c.root);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->parameters().size(), c.keys.size());
  for (size_t i = 0; i < c.keys.size(); ++i) {
    EXPECT_EQ(table->parameters()[i].key, c.keys[i]);
    EXPECT_EQ(data->doubleForKey(c.keys[i]), 0.0);
    ASSERT_TRUE(field(c.keys[i]) && slider(c.keys[i])) << c.keys[i];
    EXPECT_EQ(field(c.keys[i])->text(), "0.0");
    EXPECT_EQ(slider(c.keys[i])->value(), 0);
  }
}

// The last key is typed into and the first is moved by the keyboard; every case has at least three
// keys, so these are different rows.
TEST_P(SliderFieldPanel, ShowsTheDataScaledAndWritesItOnlyWhenAsked) {
  const PanelCase& c = GetParam();
  const std::string& k = c.keys.back();
  data->setDouble(0.1, k);
  panel->updateToReflectEngineData(*data);
  const double shown = 0.1 * c.scale;
  // Exact equality holds because 0.1 times 100 or 200 rounds to exactly 10 or 20 in a double.
  EXPECT_EQ(field(k)->text().toDouble(), shown);
  EXPECT_EQ(slider(k)->value(), int(shown * 10));

  type(field(k), "-12.5");
  EXPECT_EQ(slider(k)->value(), -125);  // the slider follows the typing
  EXPECT_EQ(data->doubleForKey(k), 0.1);  // the data waits
  panel->modifyDataToReflectSettings(*data);
  EXPECT_DOUBLE_EQ(data->doubleForKey(k), -12.5 / c.scale);

  // A slider moved by the keyboard rewrites its own field with one decimal.
  key(slider(c.keys.front()), Qt::Key_PageUp);
  // This slider was still at 0, so 10.0 means one page step of 100 slider units.
  EXPECT_EQ(field(c.keys.front())->text(), "10.0");
  EXPECT_EQ(field(k)->text(), "-12.5");
  panel->modifyDataToReflectSettings(*data);
  EXPECT_DOUBLE_EQ(data->doubleForKey(c.keys.front()), 10.0 / c.scale);
}

TEST_P(SliderFieldPanel, RowsAreLaidOutWithoutOverlap) {
  QWidget* view = panel->inspectorView();
  // The test never shows the panel, so size and layout are forced before geometry() is read.
  view->adjustSize();
  view->layout()->activate();
  std::vector<QRect> boxes;
  for (const std::string& k : GetParam().keys) {
    boxes.push_back(slider(k)->geometry());
    boxes.push_back(field(k)->geometry());
    EXPECT_GT(slider(k)->width(), field(k)->width()) << k;
    EXPECT_LE(field(k)->geometry().right(), view->width()) << k;
  }
  // Takes each pair once. Even indices are sliders and odd ones fields, so 4 and 5 in a failure
  // are the row of the third key.
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
}

INSTANTIATE_TEST_SUITE_P(Correction, SliderFieldPanel,
                         ::testing::Values(PanelCase{"Brightness", {"Brightness", "Contrast", "Midtone"}, 100},
                                           PanelCase{"ColorEnlarger",
                                                     {"Magenta", "Yellow", "Cyan", "Luminosity"},
                                                     200},
                                           PanelCase{"Tone", {"Red", "Yellow", "Green", "Cyan", "Blue", "Magenta"}, 100}),
                         [](const auto& info) { return std::string(info.param.root); });

TEST(ColorEnlargerPanel, EveryRowFollowsItsFieldOnAnyEditAndThePreviewFallsBack) {
  testsupport::sharedManagerWithBuiltModules();
  auto data = ActionData::engineDataForRootName("ColorEnlarger");
  auto panel = data->interface();
  ASSERT_TRUE(panel && panel->inspectorView());
  auto field = [&](const char* k) { return panel->inspectorView()->findChild<QLineEdit*>(QStringLiteral("field") + k); };
  auto slider = [&](const char* k) { return panel->inspectorView()->findChild<QSlider*>(QStringLiteral("slider") + k); };
  // Text set without an edit leaves the slider; the next edit elsewhere catches every row up.
  field("Cyan")->setText("20.0");
  EXPECT_EQ(slider("Cyan")->value(), 0);
  // Without the selection the 5 would join the 0.0 already there instead of replacing it.
  field("Magenta")->selectAll();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
  QCoreApplication::sendEvent(field("Magenta"), &press);
  EXPECT_EQ(slider("Magenta")->value(), 50);
  EXPECT_EQ(slider("Cyan")->value(), 200);
  // Even with no data a path must come back; only the file name is looked for, so the folder may
  // vary.
  auto preview = panel->previewIconPathForEngineData(nullptr);
  ASSERT_TRUE(preview);
  EXPECT_NE(preview->find("BrightnessPreview.tiff"), std::string::npos);
}

}  // namespace
