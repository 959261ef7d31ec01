#pragma once
// Finds the module bundles (".ovmodule" folders) in the application's
// modules folder and then in the user's "Modules" folder, loads them, and
// fills the Actions and Tools menus with one item per operation. Afterwards
// it answers lookups by stripped root name: the module that holds it, its
// display name, menu shortcut and category. Modules are never unloaded.
// Used on the main thread.
#include "kit/HVWalker.h"
#include "kit/HVWalkerDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BundleInfo;
class BundleMain;
class QMenu;

class BundleManager : public HVWalkerDelegate {
 public:
  using TitleTable = std::map<std::string, std::string>;  // menu title -> stripped name
  using StepCallback = std::function<void()>;

  static BundleManager& sharedInstance();
  BundleManager();  // a manager of its own (tests)
  ~BundleManager() override;
  BundleManager(const BundleManager&) = delete;
  BundleManager& operator=(const BundleManager&) = delete;

  // Walks the application's module folders, then the user's "Modules"
  // folder, noting every ".ovmodule" entry (not walking into them).
  void identifyBundles();
  // Where an application whose resources are at the path keeps modules: the
  // resources folder itself, then its "Modules" folder, where the build and
  // the install lay the modules out.
  static std::vector<std::string> applicationModuleFolders(const std::string& resourcePath);
  // The same walk over the given folders, in order.
  void identifyBundlesIn(const std::vector<std::string>& folders);
  bool fileFound(const std::string& path) override;  // notes the path, walks on
  const std::vector<std::string>& bundleNames() const { return bundleNames_; }

  // Where registerBundles puts its items (each menu's first item is a
  // placeholder that it removes) and whom it tells of each of its five
  // start-up steps. Unset, the menus are left alone and no one is told.
  void setMenus(QMenu* actionsMenu, QMenu* toolsMenu);
  void setStepCallback(StepCallback callback) { step_ = std::move(callback); }

  // Loads every noted module (a folder that is no module is skipped) and
  // builds both menus, advancing the start-up panel exactly five times.
  void registerBundles();
  // Adds the modules linked into the application, by principal class name.
  void registerStaticModuleNames(const std::vector<std::string>& classNames);
  const std::vector<std::unique_ptr<BundleInfo>>& bundles() const { return bundles_; }

  // Stripped names of all modules in module order, and those of each kind
  // (no ending or "A", "M", "X").
  std::vector<std::string> bundleClassRootNames() const;
  std::vector<std::string> actionClassRootNames() const;
  std::vector<std::string> modifierClassRootNames() const;
  std::vector<std::string> extensionClassRootNames() const;

  // The first loaded module holding the stripped name; nil when none does.
  std::shared_ptr<BundleMain> bundleMainForRootName(const std::string& strippedName) const;
  const BundleInfo* bundleInfoForRootName(const std::string& strippedName) const;
  // The display entry before its last dot (the name itself when no module
  // holds it), the text after that dot ("" then) and the category ("").
  std::string displayNameForRootName(const std::string& strippedName);
  std::string shortcutForRootName(const std::string& strippedName);
  std::string categoryNameForRootName(const std::string& strippedName);

  // Builds one menu: an item titled display name + "..." per name, sorted
  // by category and display name, with the shortcut as key equivalent,
  // inside a submenu per category; choosing one runs the panel class's
  // runImmediateDialog. The table maps each title to its stripped name.
  // With a nil menu only the table is filled.
  void setupMenusForMenuItem(QMenu* menu, const std::vector<std::string>& entryList, TitleTable& table);

  const TitleTable& actionsTitleTable() const { return actionsTable_; }
  const TitleTable& toolsTitleTable() const { return toolsTable_; }

 private:
  std::vector<std::string> rootNamesWithEnding(const std::vector<std::string>& endings) const;
  bool cacheNamesFor(const std::string& strippedName, bool categories);
  std::string displayEntry(const std::string& strippedName);
  void step();

  std::vector<std::unique_ptr<BundleInfo>> bundles_;
  std::vector<std::string> bundleNames_;
  std::map<std::string, std::string> displayNames_;  // cache: stripped name -> display entry
  std::map<std::string, std::string> groupNames_;    // cache: stripped name -> category
  HVWalker walker_;
  TitleTable actionsTable_;
  TitleTable toolsTable_;
  QMenu* actionsMenu_ = nullptr;  // not owned: the application's menus
  QMenu* toolsMenu_ = nullptr;
  StepCallback step_;
  int stepsMade_ = 0;
};
