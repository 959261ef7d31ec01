/*
 * Turns a module's root names into the parallel lists of stripped, display and category names, and
 * reads the string tables behind them. The table of a principal is found by its registered class
 * name plus a suffix and then kept in a process-wide cache. Localized strings take a longer way,
 * through BundleManager, so they are found only once the module has been registered there. Icons
 * come from a panel object made just for the question.
 */
#include "engine/modules/BundleMain.h"

#include "engine/modules/BundleInfo.h"
#include "engine/modules/BundleManager.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"

#include <map>
#include <mutex>

namespace {

// Tables read once per principal class and kind; a missing table is not
// remembered, so a file added later is found.
std::mutex tablesLock;
// Call with tablesLock held, and keep it while using the result: the lookup itself may insert a
// new inner map.
std::map<std::string, BundleMain::StringTable>& tableCache(const std::string& suffix) {
  static std::map<std::string, std::map<std::string, BundleMain::StringTable>> caches;
  return caches[suffix];
}

}  // namespace

std::vector<std::string> BundleMain::bundleClassRootNames() const { return {}; }

// Only the last dot counts: "Edge.M" gives "Edge", and "A.B.M" gives "A.B".
std::string BundleMain::strippedName(const std::string& rootName) {
  const size_t dot = rootName.rfind('.');
  return dot == std::string::npos ? rootName : rootName.substr(0, dot);
}

std::string BundleMain::rootNameEnding(const std::string& rootName) {
  const size_t dot = rootName.rfind('.');
  return dot == std::string::npos ? std::string() : rootName.substr(dot + 1);
}

std::string BundleMain::className() const { return ClassRegistry::shared().nameOf(*this); }

// The cache key is the principal name without the bundle, so a name already cached is answered
// without looking at the bundle passed in.
std::optional<BundleMain::StringTable> BundleMain::tableForPrincipal(const Bundle& bundle,
                                                                     const std::string& principalName,
                                                                     const std::string& suffix) {
  {
    std::lock_guard<std::mutex> guard(tablesLock);
    auto& cache = tableCache(suffix);
    auto it = cache.find(principalName);
    if (it != cache.end()) return it->second;
  }
  // An unregistered class has an empty name, which would otherwise ask for a table called by the
  // suffix alone.
  if (principalName.empty()) return std::nullopt;
  auto table = bundle.stringTable(principalName + suffix);
  if (!table) return std::nullopt;
  // The file was read without the lock, so another thread may have stored the same table
  // meanwhile. try_emplace then keeps the earlier one, and both callers get equal treatment.
  std::lock_guard<std::mutex> guard(tablesLock);
  return tableCache(suffix).try_emplace(principalName, std::move(*table)).first->second;
}

std::vector<std::string> BundleMain::bundleClassStrippedNames() const {
  std::vector<std::string> names;
  for (const std::string& root : bundleClassRootNames()) names.push_back(strippedName(root));
  return names;
}

std::vector<std::string> BundleMain::bundleClassDisplayNames() const {
  std::vector<std::string> names = bundleClassStrippedNames();
  auto table = tableForPrincipal(Bundle::bundleForClass(*this), className(), "DisplayNames");
  if (!table) return names;
  for (std::string& name : names) {
    auto it = table->find(name);
    if (it != table->end() && !it->second.empty()) name = it->second;
  }
  return names;
}

std::optional<std::vector<std::string>> BundleMain::bundleClassCategoryNames() const {
  auto table = tableForPrincipal(Bundle::bundleForClass(*this), className(), "CategoryNames");
  if (!table) return std::nullopt;
  std::vector<std::string> categories;
  for (const std::string& name : bundleClassStrippedNames()) {
    auto it = table->find(name);
    // A name without an entry still adds "", which keeps position i of this list on position i of
    // the stripped names.
    categories.push_back(it == table->end() ? std::string() : it->second);
  }
  return categories;
}

std::optional<BundleMain::StringTable> BundleMain::mainStringTableForClass(const std::string& className) {
  const BundleInfo* info = BundleManager::sharedInstance().bundleInfoForRootName(className);
  if (!info) return std::nullopt;
  const Bundle& bundle = info->bundle() ? *info->bundle() : Bundle::mainBundle();
  return tableForPrincipal(bundle, info->principalClassName(), "Localized");
}

std::optional<BundleMain::StringTable> BundleMain::mainStringTable() const {
  return mainStringTableForClass(className());
}

// Nil covers three cases: no loaded module lists this class name, its table is missing, or the key
// is absent. An empty entry is returned as an empty string.
std::optional<std::string> BundleMain::localizedStringForKey(const std::string& key) const {
  auto table = mainStringTable();
  if (!table) return std::nullopt;
  auto it = table->find(key);
  if (it == table->end()) return std::nullopt;
  return it->second;
}

namespace {
// "Edge" asks for "EdgeInterface"; the result is nil when no such panel is registered, and the
// icon functions then return a null image.
std::shared_ptr<Interface> panelClass(const std::string& strippedName) {
  auto panel = ClassRegistry::shared().create<Interface>(strippedName + "Interface");
  return panel;
}
}  // namespace

QImage BundleMain::iconForClassRootName(const std::string& strippedName) {
  auto panel = panelClass(strippedName);
  return panel ? panel->icon() : QImage();
}

QImage BundleMain::previewIconForClassRootName(const std::string& strippedName) {
  auto panel = panelClass(strippedName);
  return panel ? panel->previewIconForEngineData(nullptr) : QImage();
}
