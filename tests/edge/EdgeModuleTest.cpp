// The Edge module loaded as the application loads it: its ten operations in
// the manager's lists and menus, and the roots whose classes it does not
// bring yet, which must stay harmless everywhere.
#include "support/ModuleTestSupport.h"
#include "engine/core/ActionData.h"
#include "engine/modules/BundleMain.h"
#include "engine/modules/Interface.h"
#include "engine/modules/ParameterTable.h"
#include "platform/ClassRegistry.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using Names = std::vector<std::string>;
const Names kRoots{"Convolution", "Dilation", "Erosion", "Sharp",  "Abdou",
                   "Extremum",    "GaussianSharp", "Prewitt", "Sobel", "Span"};

std::unique_ptr<QMenu> menuWithPlaceholder(const char* title) {
  auto menu = std::make_unique<QMenu>(title);
  menu->addAction("placeholder");
  return menu;
}

// The item titled `text` anywhere in the menu or its submenus.
QAction* findItem(QMenu& menu, const QString& text) {
  for (QAction* item : menu.actions()) {
    if (item->text() == text) return item;
    if (item->menu())
      if (QAction* found = findItem(*item->menu(), text)) return found;
  }
  return nullptr;
}

struct EdgeModule : ::testing::Test {
  void SetUp() override {
    manager.identifyBundlesIn({testsupport::builtModulesDir()});
    manager.setMenus(actions.get(), tools.get());
    manager.registerBundles();
    info = testsupport::moduleWithPrincipal(manager, "Edge");
    ASSERT_TRUE(info) << "no Edge.ovmodule loaded from " << testsupport::builtModulesDir();
  }
  BundleManager manager;
  std::unique_ptr<QMenu> actions = menuWithPlaceholder("Actions");
  std::unique_ptr<QMenu> tools = menuWithPlaceholder("Tools");
  const BundleInfo* info = nullptr;
};

TEST_F(EdgeModule, ListsItsTenActionRootsInOrder) {
  EXPECT_TRUE(info->loaded());
  EXPECT_EQ(info->description(), "Edge.ovmodule");
  EXPECT_EQ(info->bundleClassRootNames(), kRoots);
  EXPECT_EQ(info->bundleClassStrippedNames(), kRoots);
  const Names displays = info->bundleClassDisplayNames();
  ASSERT_EQ(displays.size(), kRoots.size());
  EXPECT_EQ(displays[0], "Convolution");
  EXPECT_EQ(displays[3], "Sharpen");

  // All plain roots: they are actions, one block in module order.
  const Names all = manager.actionClassRootNames();
  auto first = std::search(all.begin(), all.end(), kRoots.begin(), kRoots.end());
  EXPECT_NE(first, all.end());
  const Names modifiers = manager.modifierClassRootNames();  // one list: begin and end of the same copy
  for (const std::string& root : kRoots) {
    EXPECT_EQ(manager.bundleInfoForRootName(root), info) << root;
    EXPECT_EQ(std::count(modifiers.begin(), modifiers.end(), root), 0);
  }
  EXPECT_EQ(manager.displayNameForRootName("GaussianSharp"), "Gaussian Sharpen");
}

// Roots whose classes are delivered; the others stay harmless.
const Names kDelivered = kRoots;
bool delivered(const std::string& root) {
  return std::find(kDelivered.begin(), kDelivered.end(), root) != kDelivered.end();
}

TEST_F(EdgeModule, OnlyOperationsWithAPanelClassHaveAnEnabledMenuItem) {
  QAction* convolution = findItem(*actions, "Convolution...");
  ASSERT_TRUE(convolution);
  EXPECT_TRUE(convolution->isEnabled());
  EXPECT_EQ(convolution->data().toString(), "ConvolutionInterface");
  const Names displays = info->bundleClassDisplayNames();
  for (size_t i = 0; i < kRoots.size(); ++i) {
    QAction* item = findItem(*actions, QString::fromStdString(displays[i]) + "...");
    ASSERT_TRUE(item) << displays[i];
    EXPECT_EQ(item->isEnabled(), delivered(kRoots[i])) << displays[i];
  }
  EXPECT_EQ(manager.actionsTitleTable().at("Dilate."), "Dilation");  // title "." shortcut
}

TEST_F(EdgeModule, RootsWithoutClassesGiveNoPanelNoActionAndNoEngine) {
  for (const std::string& root : kRoots) {
    if (delivered(root)) continue;
    SCOPED_TRACE(root);
    auto data = ActionData::engineDataForRootName(root);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->module(), root);
    EXPECT_FALSE(data->actionClass());
    EXPECT_FALSE(data->interfaceClass());
    EXPECT_EQ(data->engineForLevel(1), nullptr);
    EXPECT_EQ(data->engineForLevel(0), nullptr);
    EXPECT_EQ(data->interface(), nullptr);
    EXPECT_EQ(data->brushEngine(), nullptr);
    EXPECT_EQ(data->maskAction(), nullptr);
    EXPECT_TRUE(BundleMain::iconForClassRootName(root).isNull());
    EXPECT_EQ(data->icon(), Interface().icon());  // the base panel's image
  }
}

// Each delivered filter: its action and panel classes, its nib (shared by
// the erosion with the dilation, by the Prewitt and Abdou operators with
// Sobel's), and new data holding its table's defaults.
TEST_F(EdgeModule, DeliveredRootsResolveToTheirClassesAndNibs) {
  const std::map<std::string, std::string> nibs{{"Dilation", "Dilation"}, {"Erosion", "Dilation"},
                                                {"Sharp", "Sharp"},       {"GaussianSharp", "GaussianSharp"},
                                                {"Sobel", "Sobel"},       {"Prewitt", "Sobel"},
                                                {"Abdou", "Sobel"},       {"Extremum", "Extremum"},
                                                {"Span", "Span"}};
  for (const std::string& root : kDelivered) {
    if (root == "Convolution") continue;
    SCOPED_TRACE(root);
    auto data = ActionData::engineDataForRootName(root);
    EXPECT_EQ(data->actionClass(), root + "Action");
    EXPECT_EQ(data->interfaceClass(), root + "Interface");
    EXPECT_TRUE(data->engineForLevel(1));
    auto panel = ClassRegistry::shared().create<Interface>(root + "Interface");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->nibName(), nibs.at(root));
    const ParameterTable* table = ParameterTable::forRootName(root);
    ASSERT_TRUE(table);
    for (const Parameter& p : table->parameters()) EXPECT_FALSE(data->objectForKey(p.key).isNil()) << p.key;
  }
}

TEST_F(EdgeModule, ConvolutionResolvesToItsClasses) {
  auto data = ActionData::engineDataForRootName("Convolution");
  EXPECT_EQ(data->actionClass(), "ConvolutionAction");
  EXPECT_EQ(data->interfaceClass(), "ConvolutionInterface");
  EXPECT_TRUE(data->engineForLevel(1));
  auto panelClass = ClassRegistry::shared().create<Interface>("ConvolutionInterface");
  ASSERT_TRUE(panelClass);
  EXPECT_EQ(panelClass->nibName(), "Convolution");
  EXPECT_EQ(panelClass->interfaceType(), 0);
  // No icon of its own: the generic action image.
  EXPECT_EQ(panelClass->icon(), panelClass->unknownIcon());
}

}  // namespace
