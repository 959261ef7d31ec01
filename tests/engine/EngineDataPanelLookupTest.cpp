// The panel side of class lookup: which panel class a data names, its
// panel, icon, preview icon and display name.
#include "engine/core/EngineData.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"
#include "support/ModuleTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace moduletest;

// Previews are compared as text made by looks, and every row below expects this one, with or
// without a panel class.
const std::string kDefaultPreview = "#000000 80x80";  // its corner is transparent
const std::string kEngineIcon = "#20a040 32x32";
const std::string kUnknownIcon = "#c02020 32x32";
const std::string kBlurIcon = "#e0e020 16x16";

// Each row names a module and states what the lookup gives for it. The class is found under the
// module name plus "Interface", so "Blur" leads to "BlurInterface".
TEST(EngineDataClassLookup, PanelSideOfTheData) {
  sharedManagerWithPanelModule();
  // Registered under the very name that "WrongKind" leads to, yet it derives from no panel class.
  // The name alone must therefore not be enough: its row expects no class, no panel and the
  // unknown icon.
  class WrongKindInterface {};
  ClassRegistry::shared().registerClass<WrongKindInterface>("WrongKindInterface");

  struct Case {
    const char* module;  // nullptr: no "ModuleName"
    std::optional<std::string> interfaceClass;
    std::string icon;
    std::string preview;
    std::string displayName;
  };
  const Case cases[] = {
      {"Blur", "BlurInterface", kBlurIcon, kDefaultPreview, "Gaussian Blur"},
      {"Rescale", "RescaleInterface", kEngineIcon, kDefaultPreview, "Resize Image"},
      {"Hook", std::nullopt, kUnknownIcon, kDefaultPreview, "Hook"},
      {"WrongKind", std::nullopt, kUnknownIcon, kDefaultPreview, "WrongKind"},
      {nullptr, std::nullopt, kUnknownIcon, kDefaultPreview, ""},
  };
  for (const Case& c : cases) {
    EngineData data;
    // The nullptr row leaves the data without a module entry, which must give an empty display
    // name, whereas "Hook" has no panel class and falls back to its own module name.
    if (c.module) data.setObject(PlistValue(c.module), moduleKey);
    const std::string what = c.module ? c.module : "no module";
    EXPECT_EQ(data.interfaceClass(), c.interfaceClass) << what;
    auto panel = data.interface();
    EXPECT_EQ(static_cast<bool>(panel), c.interfaceClass.has_value()) << what;
    // Without the widget application a panel builds no views.
    if (panel) {
      EXPECT_FALSE(panel->inspectorView()) << what;
      EXPECT_FALSE(panel->inspectorPanel()) << what;
    }
    EXPECT_EQ(looks(data.icon()), c.icon) << what;
    EXPECT_EQ(looks(data.previewIcon()), c.preview) << what;
    EXPECT_EQ(data.moduleDisplayName(), c.displayName) << what;
  }
}

}  // namespace
