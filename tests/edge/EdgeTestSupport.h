#pragma once
// The Edge module as the application loads it at start-up: every module of
// the build's modules folder identified and registered by the shared
// manager, whose tables the panels' lookups (comments, titles) ask.
#include "engine/BundleInfo.h"
#include "engine/BundleManager.h"

#include <string>

namespace edgetest {

inline std::string modulesDir() { return ORVELLA_MODULES_DIR; }

inline BundleManager& sharedManagerWithModules() {
  static const bool loaded = [] {
    BundleManager::sharedInstance().identifyBundlesIn({modulesDir()});
    BundleManager::sharedInstance().registerBundles();
    return true;
  }();
  (void)loaded;
  return BundleManager::sharedInstance();
}

// The loaded Edge module; null when it did not load.
inline const BundleInfo* edgeModule(const BundleManager& manager) {
  for (const auto& info : manager.bundles())
    if (info->principalClassName() == "Edge") return info.get();
  return nullptr;
}

}  // namespace edgetest
