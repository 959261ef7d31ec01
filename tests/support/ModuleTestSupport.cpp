/*
 * Finds and loads built modules for tests, remembering in function statics what was already asked
 * for, so a folder or module is handled once per process.
 */
#include "support/ModuleTestSupport.h"

#include "platform/Bundle.h"

#include <map>
#include <set>

namespace testsupport {

std::string builtModulesDir() { return ORVELLA_MODULES_DIR; }

std::vector<std::string> builtModuleNames() {
  std::vector<std::string> names;
  std::string rest = ORVELLA_BUILT_MODULES;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    // For "A,B" the first pass takes A and leaves B; then comma is npos, substr takes all of B and
    // the loop ends.
    names.push_back(rest.substr(0, comma));
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
  }
  return names;
}

BundleManager& sharedManagerWithModulesIn(const std::string& folder) {
  static std::set<std::string> loaded;
  BundleManager& manager = BundleManager::sharedInstance();
  // Folders are compared as plain strings; insert reports false for a repeated one, which skips
  // the registration.
  if (loaded.insert(folder).second) {
    manager.identifyBundlesIn({folder});
    manager.registerBundles();
  }
  return manager;
}

bool loadBuiltModule(const std::string& name) {
  static std::map<std::string, bool> loaded;
  auto it = loaded.find(name);
  // A failed load is stored as false too, so it is not tried again.
  if (it == loaded.end())
    it = loaded.emplace(name, Bundle::bundleWithPath(builtModulesDir() + "/" + name + ".ovmodule") != nullptr).first;
  return it->second;
}

const BundleInfo* moduleWithPrincipal(const BundleManager& manager, const std::string& principal) {
  for (const auto& info : manager.bundles())
    if (info->principalClassName() == principal) return info.get();
  return nullptr;
}

}  // namespace testsupport
