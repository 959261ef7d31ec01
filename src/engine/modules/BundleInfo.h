#pragma once
// What is known of one loaded module: its bundle, its principal class and
// the principal's name lists, asked once when the module is loaded.
#include "platform/Bundle.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BundleMain;

class BundleInfo {
 public:
  // Opens the module folder and makes its principal class (this loads the
  // module's code). Nil when the folder is no loadable module or its
  // principal is not a registered BundleMain.
  static std::unique_ptr<BundleInfo> initWithBundleAt(const std::string& path);
  // A module linked into the application, by its principal's class name,
  // which also stands for the path; nil when no such BundleMain exists.
  static std::unique_ptr<BundleInfo> initWithStaticModuleClassName(const std::string& className);

  const std::shared_ptr<Bundle>& bundle() const { return bundle_; }  // nil for a linked-in module
  const std::shared_ptr<BundleMain>& principalClass() const { return principal_; }
  const std::string& principalClassName() const { return principalName_; }
  const std::string& bundlePath() const { return bundlePath_; }
  const std::vector<std::string>& bundleClassRootNames() const { return rootNames_; }
  const std::vector<std::string>& bundleClassDisplayNames() const { return displayNames_; }
  const std::optional<std::vector<std::string>>& bundleClassCategoryNames() const { return categoryNames_; }
  const std::vector<std::string>& bundleClassStrippedNames() const { return strippedNames_; }
  bool loaded() const { return loaded_; }
  std::string description() const;  // the last component of the path

 private:
  BundleInfo() = default;
  void fill(std::shared_ptr<BundleMain> principal, std::string principalName, std::string path);

  std::shared_ptr<Bundle> bundle_;
  std::shared_ptr<BundleMain> principal_;
  std::string principalName_;
  std::string bundlePath_;
  std::vector<std::string> rootNames_;
  std::vector<std::string> displayNames_;
  std::optional<std::vector<std::string>> categoryNames_;
  std::vector<std::string> strippedNames_;
  bool loaded_ = false;
};
