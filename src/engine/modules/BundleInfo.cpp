/*
 * Builds the record of one module from a folder or from a linked-in class name. Both factories
 * create the principal through ClassRegistry and pass it to fill, which asks for the name lists
 * once, so later lookups read stored copies. A failed step returns nil before any record exists.
 */
#include "engine/modules/BundleInfo.h"

#include "engine/modules/BundleMain.h"
#include "platform/ClassRegistry.h"

std::unique_ptr<BundleInfo> BundleInfo::initWithBundleAt(const std::string& path) {
  std::shared_ptr<Bundle> bundle = Bundle::bundleWithPath(path);
  if (!bundle) return nullptr;
  const std::string name = bundle->principalClassName();
  if (name.empty()) return nullptr;
  // Only a registered module class: a principal named by Info.plist cannot
  // make anything else.
  std::shared_ptr<BundleMain> principal = ClassRegistry::shared().create<BundleMain>(name);
  if (!principal) return nullptr;
  std::unique_ptr<BundleInfo> info(new BundleInfo);
  info->bundle_ = std::move(bundle);
  info->fill(std::move(principal), name, path);
  return info;
}

std::unique_ptr<BundleInfo> BundleInfo::initWithStaticModuleClassName(const std::string& className) {
  std::shared_ptr<BundleMain> principal = ClassRegistry::shared().create<BundleMain>(className);
  if (!principal) return nullptr;
  std::unique_ptr<BundleInfo> info(new BundleInfo);
  // The bundle stays nil here, and BundleMain::mainStringTableForClass then reads the tables from
  // the main bundle.
  info->fill(std::move(principal), className, className);
  return info;
}

void BundleInfo::fill(std::shared_ptr<BundleMain> principal, std::string principalName, std::string path) {
  principal_ = std::move(principal);
  principalName_ = std::move(principalName);
  bundlePath_ = std::move(path);
  rootNames_ = principal_->bundleClassRootNames();
  displayNames_ = principal_->bundleClassDisplayNames();
  categoryNames_ = principal_->bundleClassCategoryNames();
  strippedNames_ = principal_->bundleClassStrippedNames();
  // A category list of another length than the names would be read out of
  // bounds by every lookup; such a module has no categories.
  if (categoryNames_ && categoryNames_->size() != strippedNames_.size()) categoryNames_.reset();
  // Callers index display names by the position of the stripped name, so on a wrong count the
  // stripped names replace the whole list.
  if (displayNames_.size() != strippedNames_.size()) displayNames_ = strippedNames_;
  loaded_ = true;
}

std::string BundleInfo::description() const {
  // "/Modules/Edge.ovmodule/" gives "Edge.ovmodule"; a linked-in module's class name has no slash
  // and comes back whole.
  std::string path = bundlePath_;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
