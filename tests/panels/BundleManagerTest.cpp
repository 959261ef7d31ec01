/*
 * Tests how modules are found, loaded and turned into menus. A manager first identifies module
 * names in folders; registerBundles then opens them, sorts their root names into actions,
 * modifiers and extensions, and fills the menus it was given before. The modules come from folders
 * the tests write, from the built panel module and from a class in this program. The lookups by
 * root name answer from the modules that were registered.
 */
#include "engine/modules/BundleInfo.h"
#include "engine/modules/BundleMain.h"
#include "engine/modules/BundleManager.h"
#include "support/ModuleTestSupport.h"
#include "kit/LibraryPaths.h"
#include "platform/Bundle.h"
#include "platform/ClassRegistry.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using namespace moduletest;
using Names = std::vector<std::string>;

// A module linked into the program itself.
class StaticModule : public BundleMain {
 public:
  // Linked.M has the modifier ending; Inside has none and so counts as an action.
  std::vector<std::string> bundleClassRootNames() const override { return {"Linked.M", "Inside"}; }
};
OV_REGISTER_CLASS(StaticModule, BundleMain)

std::unique_ptr<QMenu> menuWithPlaceholder(const char* title) {
  auto menu = std::make_unique<QMenu>(title);
  // The entry stands until the manager fills the menu, so its presence tells whether that has
  // happened.
  menu->addAction("placeholder");
  return menu;
}

struct LoadedPanelModule : ::testing::Test {
  void SetUp() override {
    // registerBundles has to come last: it works on the names found by identifyBundlesIn and fills
    // the menus handed over by setMenus.
    manager.identifyBundlesIn({panelModulesDir()});
    manager.setMenus(actions.get(), tools.get());
    manager.registerBundles();
  }
  BundleManager manager;
  std::unique_ptr<QMenu> actions = menuWithPlaceholder("Actions");
  std::unique_ptr<QMenu> tools = menuWithPlaceholder("Tools");
};

// An ending of .A or none makes an action, .M a modifier, .X an extension. The module's own list
// keeps the endings, the manager's lists drop them: Whet.A becomes Whet.
TEST_F(LoadedPanelModule, RootNamesAreSortedIntoKindsByTheirEnding) {
  ASSERT_EQ(manager.bundles().size(), 1u);
  const BundleInfo& info = *manager.bundles()[0];
  EXPECT_TRUE(info.loaded());
  EXPECT_EQ(info.principalClassName(), "PanelModule");
  EXPECT_EQ(info.description(), "PanelModule.ovmodule");
  EXPECT_EQ(info.bundleClassRootNames(), (Names{"Blur", "Whet.A", "Rescale.M", "Hook.X", "Emboss.A", "Ghost"}));
  EXPECT_EQ(manager.bundleClassRootNames(), (Names{"Blur", "Whet", "Rescale", "Hook", "Emboss", "Ghost"}));
  EXPECT_EQ(manager.actionClassRootNames(), (Names{"Blur", "Whet", "Emboss", "Ghost"}));
  EXPECT_EQ(manager.modifierClassRootNames(), (Names{"Rescale"}));
  EXPECT_EQ(manager.extensionClassRootNames(), (Names{"Hook"}));
  EXPECT_EQ(info.bundleClassDisplayNames(),
            (Names{"Gaussian Blur.g", "Wheten", "Resize Image.R", "Hook", "Emboss", "Ghost"}));
  ASSERT_TRUE(info.bundleClassCategoryNames());
  // Runs parallel to the root names, with an empty text where a name has no category.
  EXPECT_EQ(*info.bundleClassCategoryNames(), (Names{"Filters", "Filters", "", "", "", ""}));
}

TEST_F(LoadedPanelModule, MenusHoldOneItemPerOperationUnderItsCategory) {
  // Emboss and Ghost directly, then the Filters submenu: titles sort by
  // category and display name.
  const QList<QAction*> top = actions->actions();
  // Three entries also show that the placeholder is gone.
  ASSERT_EQ(top.size(), 3);
  EXPECT_EQ(top[0]->text(), "Emboss...");
  EXPECT_EQ(top[1]->text(), "Filters");
  EXPECT_EQ(top[2]->text(), "Ghost...");
  ASSERT_TRUE(top[1]->menu());
  const QList<QAction*> filters = top[1]->menu()->actions();
  ASSERT_EQ(filters.size(), 2);
  EXPECT_EQ(filters[0]->text(), "Gaussian Blur...");
  // The letter after the dot in Gaussian Blur.g is the shortcut; a lower-case letter takes Ctrl
  // alone, while a capital, as in Resize Image.R, adds Shift.
  EXPECT_EQ(filters[0]->shortcut(), QKeySequence("Ctrl+G"));
  EXPECT_EQ(filters[1]->text(), "Wheten...");
  EXPECT_TRUE(filters[1]->shortcut().isEmpty());
  EXPECT_TRUE(top[0]->shortcut().isEmpty());

  // Each item's target is its panel class; Ghost has none and opens nothing.
  EXPECT_EQ(filters[0]->data().toString(), "BlurInterface");
  EXPECT_TRUE(filters[0]->isEnabled());
  EXPECT_FALSE(top[2]->data().isValid());
  EXPECT_FALSE(top[2]->isEnabled());

  const QList<QAction*> toolItems = tools->actions();
  ASSERT_EQ(toolItems.size(), 1);
  EXPECT_EQ(toolItems[0]->text(), "Resize Image...");
  EXPECT_EQ(toolItems[0]->shortcut(), QKeySequence("Ctrl+Shift+R"));

  // Each key joins category, slash, display name, dot and shortcut, and leads to the root name.
  // The slash goes when there is no category, but the dot stays when there is no shortcut, as in
  // the key of Ghost.
  EXPECT_EQ(manager.actionsTitleTable(), (BundleManager::TitleTable{{"Emboss.", "Emboss"},
                                                                    {"Filters/Gaussian Blur.g", "Blur"},
                                                                    {"Filters/Wheten.", "Whet"},
                                                                    {"Ghost.", "Ghost"}}));
  EXPECT_EQ(manager.toolsTitleTable(), (BundleManager::TitleTable{{"Resize Image.R", "Rescale"}}));
}

TEST_F(LoadedPanelModule, LookupsByRootName) {
  struct Case {
    const char* name;
    const char* display;
    const char* shortcut;
    const char* category;
    bool held;
  };
  // An unknown name comes back as its own display name, with empty shortcut and category, just as
  // Hook does; bundleMainForRootName tells the two apart by returning null for the unknown one.
  const Case cases[] = {
      {"Blur", "Gaussian Blur", "g", "Filters", true},
      {"Whet", "Wheten", "", "Filters", true},
      {"Emboss", "Emboss", "", "", true},  // an empty table entry
      {"Hook", "Hook", "", "", true},      // no table entry
      {"Nowhere", "Nowhere", "", "", false},
      {"Whet.A", "Whet.A", "", "", false},  // lookups take stripped names
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manager.displayNameForRootName(c.name), c.display) << c.name;
    EXPECT_EQ(manager.shortcutForRootName(c.name), c.shortcut) << c.name;
    EXPECT_EQ(manager.categoryNameForRootName(c.name), c.category) << c.name;
    auto principal = manager.bundleMainForRootName(c.name);
    EXPECT_EQ(static_cast<bool>(principal), c.held) << c.name;
    if (principal) {
      EXPECT_EQ(principal->className(), "PanelModule");
    }
  }
}

TEST(BundleManager, FiveStartUpStepsWhateverTheNumberOfModules) {
  const fs::path folder = testsupport::makeTempDir("steps");
  for (int i = 1; i <= 7; ++i)
    makeStepModule(folder, "Module" + std::to_string(i), "StepModule" + std::to_string(i));

  struct Case {
    std::vector<std::string> folders;
    std::vector<size_t> loadedAtEachStep;
    std::vector<bool> placeholderAtEachStep;
  };
  // Seven modules load two at a time, so the fourth step brings the last one and the fifth adds
  // none. The placeholder goes in the step that completes the loading, which is the fourth for
  // seven modules and the first for none.
  const Case cases[] = {
      {{folder.string()}, {2, 4, 6, 7, 7}, {true, true, true, false, false}},
      {{}, {0, 0, 0, 0, 0}, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    BundleManager manager;
    auto actions = menuWithPlaceholder("Actions");
    auto tools = menuWithPlaceholder("Tools");
    manager.setMenus(actions.get(), tools.get());
    std::vector<size_t> loaded;
    std::vector<bool> placeholder;
    // Set before registerBundles, during which the samples are taken. The isEmpty test must
    // precede first(), which needs a list that is not empty.
    manager.setStepCallback([&] {
      loaded.push_back(manager.bundles().size());
      placeholder.push_back(!actions->actions().isEmpty() && actions->actions().first()->text() == "placeholder");
    });
    manager.identifyBundlesIn(c.folders);
    manager.registerBundles();
    EXPECT_EQ(loaded, c.loadedAtEachStep);
    EXPECT_EQ(placeholder, c.placeholderAtEachStep);
  }
}

TEST(BundleManager, ModulesAreLoadedInFolderOrder) {
  const fs::path folder = testsupport::makeTempDir("order");
  // B is made before A, so creation order would put Step2 first.
  makeStepModule(folder, "B", "StepModule2");
  makeStepModule(folder, "A", "StepModule5");
  BundleManager manager;
  manager.identifyBundlesIn({folder.string(), folder.string()});
  manager.registerBundles();
  // Found twice, opened twice: no duplicate check.
  EXPECT_EQ(manager.bundleClassRootNames(), (Names{"Step5", "Step2", "Step5", "Step2"}));
  EXPECT_EQ(manager.bundleMainForRootName("Step2")->className(), "StepModule2");
}

TEST(BundleManager, FoldersThatAreNoModulesAreSkipped) {
  const fs::path folder = testsupport::makeTempDir("broken");
  makeStepModule(folder, "NoLibrary", "StepModule3", true, false);
  makeStepModule(folder, "NoInfo", "StepModule3", false, true);
  makeStepModule(folder, "NoPrincipal", "NoSuchPrincipal");
  makeStepModule(folder, "EmptyPrincipal", "");
  // This class is registered, but not under BundleMain, so it cannot serve as a module.
  makeStepModule(folder, "WrongKind", "NotAPrincipal");
  makeStepModule(folder, "Good", "StepModule3");
  writeText(folder / "File.ovmodule", "not a folder");
  makeStepModule(folder / "Nested", "Deeper", "StepModule4");  // subfolders are not walked
  fs::create_directories(folder / "Other.bundle");

  BundleManager manager;
  // The platform tests' module has a principal that is no module class.
  manager.identifyBundlesIn({folder.string(), testsupport::testModulesDir()});
  // Identification takes eight names, while registration keeps just Good; a module that cannot be
  // used is dropped without stopping the run.
  EXPECT_EQ(manager.bundleNames().size(), 8u);
  manager.registerBundles();
  ASSERT_EQ(manager.bundles().size(), 1u);
  EXPECT_EQ(manager.bundles()[0]->description(), "Good.ovmodule");
  EXPECT_EQ(manager.bundleClassRootNames(), (Names{"Step3"}));
  // Step4 is named only by Nested/Deeper, so null shows that Nested was not entered.
  EXPECT_EQ(manager.bundleMainForRootName("Step4"), nullptr);
}

TEST(BundleManager, IdentifyBundlesWalksTheApplicationsModulesThenTheUsers) {
  const fs::path user = modulePath();
  // The whole folder from modulePath is deleted at the end, so in a test run it must not hold
  // anything worth keeping.
  fs::create_directories(user / "Mine.ovmodule");
  BundleManager manager;
  manager.identifyBundles();
  ASSERT_FALSE(manager.bundleNames().empty());
  EXPECT_EQ(fs::path(manager.bundleNames().back()), user / "Mine.ovmodule");
  const std::string own = Bundle::mainBundle().resourcePath() + "/Modules/";
  // Every name but the last must lie in the program's own Modules folder. Writing i + 1 < size()
  // avoids subtracting from an unsigned size.
  for (size_t i = 0; i + 1 < manager.bundleNames().size(); ++i)
    EXPECT_EQ(manager.bundleNames()[i].rfind(own, 0), 0u) << manager.bundleNames()[i];
  fs::remove_all(user);
}

TEST(BundleManager, AnInstalledApplicationsModulesAreFoundInItsResourcesAndTheirModulesFolder) {
  // An installed layout: share/Orvella3 holding one module directly, as the
  // application's resources, and the rest in its Modules folder.
  const fs::path prefix = testsupport::makeTempDir("installed");
  const fs::path resources = prefix / "share" / "Orvella3";
  fs::create_directories(resources / "Dropped.ovmodule");
  fs::create_directories(resources / "Modules" / "Edge.ovmodule");
  fs::create_directories(resources / "Modules" / "Nested" / "Deeper.ovmodule");  // not walked into
  fs::create_directories(resources / "Gradients");
  // The resources folder comes before its Modules folder, hence Dropped before Edge. Gradients has
  // no module extension and is passed over.
  const auto folders = BundleManager::applicationModuleFolders(resources.string());
  BundleManager manager;
  manager.identifyBundlesIn(folders);
  EXPECT_EQ(manager.bundleNames(), (std::vector<std::string>{(resources / "Dropped.ovmodule").string(),
                                                             (resources / "Modules" / "Edge.ovmodule").string()}));
  fs::remove_all(prefix);

  // The build tree's own resources hold the built modules the same way.
  BundleManager built;
  built.identifyBundlesIn(BundleManager::applicationModuleFolders(Bundle::mainBundle().resourcePath()));
  bool edge = false;
  for (const std::string& name : built.bundleNames()) edge = edge || fs::path(name).filename() == "Edge.ovmodule";
  EXPECT_TRUE(edge);
}

TEST(BundleManager, StaticModulesByClassName) {
  BundleManager manager;
  // Only the first name is registered as a BundleMain, so the other two are left out and one
  // bundle remains.
  manager.registerStaticModuleNames({"StaticModule", "NoSuchModule", "NotAPrincipal"});
  ASSERT_EQ(manager.bundles().size(), 1u);
  const BundleInfo& info = *manager.bundles()[0];
  // Without a folder the class name takes the place of the path, and there is no Bundle object.
  EXPECT_EQ(info.bundlePath(), "StaticModule");
  EXPECT_EQ(info.bundle(), nullptr);
  // No tables in the application's resources: the stripped names, no categories.
  EXPECT_EQ(info.bundleClassDisplayNames(), (Names{"Linked", "Inside"}));
  EXPECT_FALSE(info.bundleClassCategoryNames());
  EXPECT_EQ(manager.modifierClassRootNames(), (Names{"Linked"}));
  EXPECT_EQ(manager.actionClassRootNames(), (Names{"Inside"}));
  EXPECT_EQ(manager.categoryNameForRootName("Linked"), "");
}

TEST(BundleMain, StringTablesOfTheModuleHoldingTheName) {
  // mainStringTableForClass is called without a manager, so the panel module has to be loaded
  // first.
  sharedManagerWithPanelModule();
  auto table = BundleMain::mainStringTableForClass("Blur");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->at("Greeting"), "Hello");
  EXPECT_FALSE(BundleMain::mainStringTableForClass("Nowhere"));
  // Only the part after the last dot is the ending; a name without a dot has an empty one.
  EXPECT_EQ(BundleMain::strippedName("A.B.M"), "A.B");
  EXPECT_EQ(BundleMain::rootNameEnding("A.B.M"), "M");
  EXPECT_EQ(BundleMain::rootNameEnding("Plain"), "");
}

}  // namespace
