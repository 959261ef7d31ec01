// The action sets the application ships: every operation of every loaded
// module in the expert set, the newcomer's operations in the basic set,
// each with its module's defaults, and a shelf file in each.
#include <gtest/gtest.h>

#include "ActionManagerTestSupport.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/EngineEntry.h"
#include "engine/modules/BundleInfo.h"
#include "engine/modules/BundleManager.h"

#include <functional>
#include <regex>

using namespace amtest;

namespace {

const fs::path kCatalogues = fs::path(ORVELLA_TEST_SOURCE_DIR) / "../resources/Library/Catalogues";

// Each engine entry of the set with its data (nil when unreadable).
void forEachEngineEntry(const fs::path& set,
                        const std::function<void(const EngineEntry&, const std::shared_ptr<EngineData>&)>& visit) {
  modules();
  ActionTree tree(set.string());
  std::vector<std::shared_ptr<ObjMgrEntry>> pending{tree.rootEntry()};
  while (!pending.empty()) {
    auto entry = pending.back();
    pending.pop_back();
    if (auto folder = std::dynamic_pointer_cast<ObjMgrDirectory>(entry))
      pending.insert(pending.end(), folder->entries().begin(), folder->entries().end());
    if (auto engine = std::dynamic_pointer_cast<EngineEntry>(entry)) visit(*engine, tree.dataForEngineEntry(engine.get()));
  }
}

// The engine entries of the set, by root name of their module.
std::map<std::string, std::shared_ptr<EngineData>> operationsIn(const fs::path& set) {
  std::map<std::string, std::shared_ptr<EngineData>> found;
  forEachEngineEntry(set, [&](const EngineEntry& engine, const std::shared_ptr<EngineData>& data) {
    EXPECT_TRUE(data) << engine.fullPath() << " is not readable";
    if (data) found[data->module().value_or("")] = data;
  });
  return found;
}

// The operations whose action class is loaded.
std::vector<std::string> loadedOperations() {
  std::vector<std::string> roots;
  for (const auto& root : modules().actionClassRootNames())
    if (ActionData::engineDataForRootName(root)->actionClass()) roots.push_back(root);
  return roots;
}

// The modifiers whose own engine class is loaded.
std::vector<std::string> loadedModifiers() {
  std::vector<std::string> roots;
  for (const auto& root : modules().modifierClassRootNames())
    if (EngineData::engineDataForRootName(root)->engineClass().value_or("Engine") != "Engine") roots.push_back(root);
  return roots;
}

// Only the operations of the modules the build ships (the test modules are
// loaded too).
bool isShipped(const std::string& root) {
  const auto* info = modules().bundleInfoForRootName(root);
  const std::string shipped = ORVELLA_MODULES_DIR;
  return info && info->bundlePath().compare(0, shipped.size(), shipped) == 0;
}

TEST(DefaultSets, ExpertHoldsEveryLoadedOperationWithItsDefaults) {
  const auto expert = operationsIn(kCatalogues / "Expert.omx3");
  for (const auto& root : loadedOperations()) {
    if (!isShipped(root)) continue;
    auto it = expert.find(root);
    ASSERT_NE(it, expert.end()) << root << " is missing from Expert.omx3";
    auto defaults = ActionData::engineDataForRootName(root);
    defaults->setTitle(it->second->title().value_or(""));
    EXPECT_TRUE(defaults->isEqual(*it->second)) << root << " does not hold its module's defaults";
  }
}

TEST(DefaultSets, ExpertHoldsEveryLoadedModifierWithItsDefaults) {
  const auto expert = operationsIn(kCatalogues / "Expert.omx3");
  const auto modifiers = loadedModifiers();
  EXPECT_FALSE(modifiers.empty());
  for (const auto& root : modifiers) {
    if (!isShipped(root)) continue;
    auto it = expert.find(root);
    ASSERT_NE(it, expert.end()) << root << " is missing from Expert.omx3";
    auto defaults = EngineData::engineDataForRootName(root);
    defaults->setTitle(it->second->title().value_or(""));
    EXPECT_TRUE(defaults->isEqual(*it->second)) << root << " does not hold its module's defaults";
  }
}

TEST(DefaultSets, BasicHoldsTheNewcomersOperationsWithTheirDefaultsAndEverySetAShelf) {
  const auto basic = operationsIn(kCatalogues / "Basic.omx3");
  for (const char* root : {"Convolution", "Brightness", "GaussianBlur"}) ASSERT_TRUE(basic.count(root)) << root;
  const auto modifiers = loadedModifiers();
  for (const auto& [root, data] : basic) {
    const bool modifier = std::find(modifiers.begin(), modifiers.end(), root) != modifiers.end();
    std::shared_ptr<EngineData> defaults = modifier ? EngineData::engineDataForRootName(root)
                                                    : ActionData::engineDataForRootName(root);
    defaults->setTitle(data->title().value_or(""));
    EXPECT_TRUE(defaults->isEqual(*data)) << root << " does not hold its module's defaults";
  }
  for (const char* set : {"Basic.omx3", "Expert.omx3"}) {
    auto shelf = PropertyList::readFile((kCatalogues / set / ".shelf").string());
    ASSERT_TRUE(shelf && shelf->isDictionary()) << set;
  }
  auto shelf = PropertyList::readFile((fs::path(ORVELLA_TEST_SOURCE_DIR) / "../resources/default.shelf").string());
  ASSERT_TRUE(shelf && shelf->isDictionary());
}

// What a user reads of the shipped sets: every entry is named as its data
// is titled, in words (no class names, one spelling of "color"), and every
// shipped operation has a display name of its own.
TEST(DefaultSets, EveryEntryHasAHumanName) {
  modules();
  const std::regex className("[a-z][A-Z]");
  for (const char* set : {"Basic.omx3", "Expert.omx3"}) {
    forEachEngineEntry(kCatalogues / set, [&](const EngineEntry& engine, const std::shared_ptr<EngineData>& data) {
      SCOPED_TRACE(engine.fullPath());
      ASSERT_TRUE(data);
      const std::string& name = engine.name();
      EXPECT_EQ(data->title().value_or(""), name);
      EXPECT_FALSE(std::regex_search(name, className));
      EXPECT_EQ(name.find("olour"), std::string::npos);
      EXPECT_EQ(data->comment().find("olour"), std::string::npos);
      const std::string root = data->module().value_or("");
      if (root != "Process") {
        EXPECT_EQ(name, modules().displayNameForRootName(root));
      }
    });
  }
  for (const auto& root : modules().bundleClassRootNames()) {
    if (!isShipped(root)) continue;
    const std::string shown = modules().displayNameForRootName(root);
    EXPECT_FALSE(std::regex_search(shown, className)) << root << " is shown as " << shown;
    EXPECT_EQ(shown.find("olour"), std::string::npos) << shown;
  }
}

}  // namespace
