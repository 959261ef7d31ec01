// The panel of both colour reductions, driven with real events: the field
// and the slider follow each other, the count is stored as typed, and the
// controls are laid out.
#include "Reduction/ReductionParameters.h"
#include "support/ModifierPanelSupport.h"
#include "support/ModuleTestSupport.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace reduction;
using paneltest::child;

TEST(ColorCountPanel, FieldAndSliderFollowEachOtherAndTheCountIsStoredAsTyped) {
  testsupport::sharedManagerWithBuiltModules();
  for (const std::string* root : {&posterize::rootName, &quantize::rootName}) {
    SCOPED_TRACE(*root);
    auto data = EngineData::engineDataForRootName(*root);
    EXPECT_EQ(data->intForKey(colorCountKey), 8);
    auto panel = data->interface();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->interfaceType(), 1);
    paneltest::expectTidyLayout(*panel);
    auto* field = child<QLineEdit>(*panel, "colorField");
    auto* slider = child<QSlider>(*panel, "colorSlider");
    ASSERT_TRUE(field && slider);
    EXPECT_EQ(field->text(), "8");
    EXPECT_EQ(slider->value(), 8);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "40");
    EXPECT_EQ(slider->value(), 40);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(field->text(), "41");
    field->selectAll();
    QTest::keyClicks(field, "1000");
    EngineData stored;
    panel->modifyDataToReflectSettings(stored);
    EXPECT_EQ(stored.intForKey(colorCountKey), 1000);
    EXPECT_EQ(stored.objectForKey(engineKey).asString(), *root + "Engine");
  }
}

}  // namespace
