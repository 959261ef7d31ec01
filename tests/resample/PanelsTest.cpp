// The Resample panels, driven with real key and mouse events over an active
// document window: what they show of the current layer, what they store,
// which controls they enable, and that their controls are laid out.
#include "support/ModifierPanelSupport.h"
#include "Resample/ResampleParameters.h"
#include "kit/HVMeasurementUnit.h"
#include "support/ModuleTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace modifiertest;
using namespace resample;
using paneltest::child;

class Panels : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

std::shared_ptr<OBitmap> plain(int w, int h) {
  return bitmapOf(w, h, NSCalibratedRGBColorSpace, false,
                  [](int, int) { return std::array<uint8_t, 5>{1, 2, 3, 255, 0}; });
}

// The data is local to this helper, so a test that also checks the default values makes the data
// itself and takes the panel from it.
std::shared_ptr<Interface> panelFor(const std::string& root) {
  auto data = EngineData::engineDataForRootName(root);
  return data->interface();
}

// The field is emptied by a key and then filled one character at a time, so the panel also has to
// cope with the empty and half-typed texts in between. A failed ASSERT_TRUE leaves only this
// helper; the calling test goes on.
void retype(QLineEdit* field, const char* text) {
  ASSERT_TRUE(field);
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, QString::fromUtf8(text));
}

TEST_F(Panels, EveryPanelIsLaidOutAndIsAnEnginePanel) {
  for (const char* root : {"Colorspace", "Crop", "Resize", "Resample", "SetDpi", "SetCompression"}) {
    SCOPED_TRACE(root);
    auto panel = panelFor(root);
    ASSERT_TRUE(panel);
    // Type 1 is what marks an engine panel.
    EXPECT_EQ(panel->interfaceType(), 1);
    paneltest::expectTidyLayout(*panel);
  }
}

TEST_F(Panels, CropShowsTheRemainingSizeInTheUnitsTyped) {
  ModifierDocument d(plain(144, 72));
  paneltest::ActiveLayer active(d);
  auto panel = panelFor(crop::rootName);
  auto* size = child<QLabel>(*panel, "size");
  ASSERT_TRUE(size);
  retype(child<QLineEdit>(*panel, "top"), "0.25 inch");
  retype(child<QLineEdit>(*panel, "left"), "10 mm");
  const double dpi = d.bitmap().dpi();
  // 10 mm is about 28.35 pixels at 72 dpi, which leaves about 115.65 of 144. The remainder is
  // rounded while still in pixels and only then converted, and the expected text has to follow the
  // same order to match.
  HVMeasurementUnit w(144 - HVMeasurementUnit(10, HVMeasurementUnit::millimetre).valueInUnit(HVMeasurementUnit::pixel, dpi),
                      HVMeasurementUnit::pixel);
  w.roundToDigits();
  // 0.25 inch is 18 pixels at 72 dpi, so 54 of 72 rows remain. The label gives this in inches
  // because the top margin was typed in inches, while the width beside it is in millimetres like
  // the left margin.
  HVMeasurementUnit h(72 - 18.0, HVMeasurementUnit::pixel);
  h.roundToDigits();
  EXPECT_EQ(size->text().toStdString(), w.stringValueInUnit(HVMeasurementUnit::millimetre, dpi) + " x " +
                                            h.stringValueInUnit(HVMeasurementUnit::inch, dpi));
  EngineData stored;
  panel->modifyDataToReflectSettings(stored);
  // The margins are stored as the typed text with its unit, not as a number of pixels.
  EXPECT_EQ(stored.objectForKey(crop::topKey).asString(), "0.25 inch");
  EXPECT_EQ(stored.objectForKey(crop::leftKey).asString(), "10 mm");
  EXPECT_EQ(stored.objectForKey(engineKey).asString(), "CropEngine");
  // Without a document window there is nothing to show.
  LayerEnvironment::install(nullptr);
  // contextSwitch makes the panel look at its surroundings again; with no environment installed
  // the label is emptied and does not keep the last size.
  panel->contextSwitch();
  EXPECT_EQ(size->text(), "");
}

TEST_F(Panels, ResolutionShowsTheChangeOfSizeAndStoresAtLeastOne) {
  ModifierDocument d(plain(30, 30));
  // A pixel 72 / 300 = 0.24 points wide gives the layer 300 dpi.
  d.layer().setTransform(HVAffineTransform::scaleTransform(72.0 / 300));
  // Made before the engine data, because the default resolution is taken from the active layer.
  paneltest::ActiveLayer active(d);
  auto data = EngineData::engineDataForRootName(setdpi::rootName);
  EXPECT_NEAR(data->doubleForKey(dpiKey), 300, 1e-6);  // the layer's own, by default
  auto panel = data->interface();
  auto* scale = child<QLabel>(*panel, "scaleField");
  EXPECT_EQ(scale->text(), "100.0%");
  retype(child<QLineEdit>(*panel, "dpiField"), "150");
  // The pixels stay, so half the resolution doubles the printed size: 300 / 150 = 200 %.
  EXPECT_EQ(scale->text(), "200.0%");
  // Zero can be typed, but what is stored is raised to the lowest allowed value, 1.
  retype(child<QLineEdit>(*panel, "dpiField"), "0");
  EngineData stored;
  panel->modifyDataToReflectSettings(stored);
  EXPECT_EQ(stored.doubleForKey(dpiKey), 1.0);
}

TEST_F(Panels, OnlyJPEGTakesAFactor) {
  ModifierDocument d(plain(4, 4));
  // The data takes its default method from the active layer's bitmap, so code 5 has to come back
  // as the default and as the checked button.
  d.bitmap().setCompression(5, 3);
  paneltest::ActiveLayer active(d);
  auto data = EngineData::engineDataForRootName(setcompression::rootName);
  EXPECT_EQ(data->intForKey(setcompression::methodKey), 5);
  auto panel = data->interface();
  auto* factor = child<QLineEdit>(*panel, "jpegFactor");
  EXPECT_TRUE(child<QRadioButton>(*panel, "method2")->isChecked());  // LZW
  EXPECT_FALSE(factor->isEnabled());
  // The button names count positions and are not the stored codes. The code that takes a factor
  // comes first, so the field is seen to go from disabled to enabled and back again.
  const std::pair<const char*, int> cells[] = {{"method3", 6}, {"method1", 32773}, {"method0", 1}};
  for (const auto& [name, code] : cells) {
    auto* cell = child<QRadioButton>(*panel, name);
    // Clicked near the left edge, on the indicator: a radio button reacts only over its indicator
    // and label, so the middle of a wide one could miss.
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(8, cell->height() / 2));
    EXPECT_EQ(factor->isEnabled(), code == 6) << name;
    EngineData stored;
    panel->modifyDataToReflectSettings(stored);
    EXPECT_EQ(stored.intForKey(setcompression::methodKey), code);
  }
}

TEST_F(Panels, ResizeKeepsSizesAndScalesTogether) {
  ModifierDocument d(plain(200, 100));  // at 72 dpi
  paneltest::ActiveLayer active(d);
  auto panel = panelFor(resize::rootName);  // relative, proportional, the width leads, 50 %
  // scale00 and scale10 hold the percentages for width and height; scale01 shows the reciprocal of
  // scale00, so 25 % stands beside 100 / 0.25 = 400 %.
  QLineEdit* scale00 = child<QLineEdit>(*panel, "scale00");
  QLineEdit* scale01 = child<QLineEdit>(*panel, "scale01");
  QLineEdit* scale10 = child<QLineEdit>(*panel, "scale10");
  QLineEdit* width = child<QLineEdit>(*panel, "width");
  QLineEdit* height = child<QLineEdit>(*panel, "height");
  EXPECT_TRUE(scale00->isEnabled());
  EXPECT_FALSE(scale10->isEnabled());  // the height follows
  EXPECT_FALSE(width->isEnabled());
  retype(scale00, "25");
  EXPECT_EQ(scale01->text(), "400.00");
  EXPECT_EQ(scale10->text(), "25");  // copied as typed
  // 25 % of 200 x 100 is 50 x 25 pixels. The fields are parsed and converted to pixels, so the
  // check does not depend on the unit they are shown in.
  EXPECT_NEAR(HVMeasurementUnit(width->text().toStdString()).valueInUnit(HVMeasurementUnit::pixel, 72), 50, 1e-6);
  EXPECT_NEAR(HVMeasurementUnit(height->text().toStdString()).valueInUnit(HVMeasurementUnit::pixel, 72), 25, 1e-6);
  // Absolute: the sizes lead, the scales follow.
  auto* relative = child<QCheckBox>(*panel, "relative");
  QTest::mouseClick(relative, Qt::LeftButton, {}, QPoint(8, relative->height() / 2));
  EXPECT_TRUE(width->isEnabled());
  EXPECT_FALSE(scale00->isEnabled());
  retype(width, "100 pixel");
  // 100 of 200 pixels is 50 %. A computed scale is written with two decimals, unlike the copied
  // "25" above.
  EXPECT_EQ(scale00->text(), "50.00");
  EXPECT_EQ(scale10->text(), "50.00");
  // The height keeps the proportion and follows to half of 100.
  EXPECT_NEAR(HVMeasurementUnit(height->text().toStdString()).valueInUnit(HVMeasurementUnit::pixel, 72), 50, 1e-6);
  EngineData stored;
  panel->modifyDataToReflectSettings(stored);
  EXPECT_FALSE(stored.boolForKey(resize::relativeKey));
  // The leading size keeps its typed text, while the scale derived from it is stored as a
  // fraction, 0.5, and not as the 50 shown in the field.
  EXPECT_EQ(stored.objectForKey(resize::widthKey).asString(), "100 pixel");
  EXPECT_FALSE(stored.boolForKey(resize::adjustVerticalKey));
  EXPECT_DOUBLE_EQ(stored.doubleForKey(resize::scaleXKey), 0.5);
}

TEST_F(Panels, ColourSpaceDefaultsToTheLayersModel) {
  auto cmyk = bitmapOf(3, 3, NSDeviceCMYKColorSpace, true,
                       [](int, int) { return std::array<uint8_t, 5>{1, 2, 3, 4, 255}; });
  ModifierDocument d(cmyk);
  paneltest::ActiveLayer active(d);
  auto data = EngineData::engineDataForRootName(colorspace::rootName);
  // Here the button names do carry the stored codes: 3 checks space3, and clicking space4 and
  // depth1 stores 4 and 1.
  EXPECT_EQ(data->intForKey(colorspace::colorspaceKey), 3);
  EXPECT_EQ(data->intForKey(colorspace::depthKey), 8);
  auto panel = data->interface();
  EXPECT_TRUE(child<QRadioButton>(*panel, "space3")->isChecked());
  auto* grey = child<QRadioButton>(*panel, "space4");
  QTest::mouseClick(grey, Qt::LeftButton, {}, QPoint(8, grey->height() / 2));
  // Clicked after the colour space: the two choices are separate groups, so picking a depth must
  // not undo the 4 chosen before.
  auto* one = child<QRadioButton>(*panel, "depth1");
  QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(8, one->height() / 2));
  EngineData stored;
  panel->modifyDataToReflectSettings(stored);
  EXPECT_EQ(stored.intForKey(colorspace::colorspaceKey), 4);
  EXPECT_EQ(stored.intForKey(colorspace::depthKey), 1);
  EXPECT_EQ(stored.objectForKey(engineKey).asString(), "ColorspaceEngine");
}

// Not a check: every modifier panel of both modules on screen, to be looked at:
//   shot out.png 4 -- build/tests/test_resample --gtest_also_run_disabled_tests --gtest_filter='PanelShot.*'
TEST(PanelShot, DISABLED_ShowModifierPanels) {
  testsupport::sharedManagerWithBuiltModules();
  ModifierDocument d(plain(640, 480));
  paneltest::ActiveLayer active(d);
  std::vector<std::shared_ptr<Interface>> panels;
  int x = 20, y = 20, rowHeight = 0;
  for (const char* root : {"Crop", "Resize", "Resample", "SetDpi", "SetCompression", "Colorspace", "Posterize", "Quantize"}) {
    auto panel = panelFor(root);
    ASSERT_TRUE(panel) << root;
    QWidget* window = panel->inspectorView()->window();
    // Shown before it is measured, since frameGeometry includes the window's frame only once the
    // window is on screen.
    window->show();
    window->adjustSize();
    // The windows are placed from left to right. One that would pass 1900 starts a new row, 40
    // below the tallest window of the row before.
    if (x + window->frameGeometry().width() > 1900) {
      x = 20;
      y += rowHeight + 40;
      rowHeight = 0;
    }
    window->move(x, y);
    x += window->frameGeometry().width() + 20;
    rowHeight = std::max(rowHeight, window->frameGeometry().height());
    // Holds the panels until the wait below is over; the loop's own handle ends with each pass.
    panels.push_back(panel);
  }
  // The wait keeps the event loop running, so the windows get painted. It lasts the milliseconds
  // given in the environment, or six seconds; a text that is no number counts as 0.
  QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000);
}

}  // namespace
