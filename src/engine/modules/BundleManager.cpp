/*
 * Collects module paths, turns them into BundleInfo records and builds the menus from those
 * records. The calls go in order: identifyBundles fills bundleNames_ through the walker's
 * fileFound callback, setMenus names the targets, and registerBundles loads the modules and then
 * builds both menus. Lookups by stripped name search the records in load order, so the first
 * holder wins. Display entries and categories are copied into two caches at the first question and
 * answered from there afterwards.
 */
#include "engine/modules/BundleManager.h"

#include "engine/modules/BundleInfo.h"
#include "engine/modules/BundleMain.h"
#include "engine/modules/Interface.h"
#include "kit/LibraryPaths.h"
#include "platform/Bundle.h"
#include "platform/ClassRegistry.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <algorithm>

namespace {

// registerBundles uses this both to space its steps over the modules and to top them up at the
// end, so changing it changes how often the callback runs.
constexpr int kLoadingSteps = 5;

// A key equivalent as a shortcut with the command modifier; an upper-case
// letter asks for Shift as well, as key equivalents are case sensitive.
QKeySequence keySequenceFor(const std::string& key) {
  // An empty sequence leaves the menu item without a shortcut.
  if (key.empty()) return QKeySequence();
  QString text = QString::fromStdString(key);
  if (text.size() == 1 && text[0].isLetter() && text[0].isUpper())
    return QKeySequence(QStringLiteral("Ctrl+Shift+") + text);
  // "b" becomes Ctrl+B, while "B" has already left above as Ctrl+Shift+B. Qt shows Ctrl as the
  // Command key on macOS.
  return QKeySequence(QStringLiteral("Ctrl+") + text.toUpper());
}

}  // namespace

BundleManager& BundleManager::sharedInstance() {
  static BundleManager* manager = new BundleManager;  // lives until the application quits
  return *manager;
}

BundleManager::BundleManager() {
  // The walker reports its finds to this object, and the file type is given without its dot.
  walker_.setDelegate(this);
  walker_.setRecursive(false);
  walker_.setFileTypes({"ovmodule"});
}

BundleManager::~BundleManager() = default;

void BundleManager::identifyBundles() {
  // The application's folders come before the user's, and this order carries over to bundles_.
  // When both hold a module with the same stripped name, lookups therefore answer with the
  // application's.
  std::vector<std::string> folders = applicationModuleFolders(Bundle::mainBundle().resourcePath());
  folders.push_back(modulePath());
  identifyBundlesIn(folders);
}

std::vector<std::string> BundleManager::applicationModuleFolders(const std::string& resourcePath) {
  return {resourcePath, resourcePath + "/Modules"};
}

void BundleManager::identifyBundlesIn(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) walker_.walkTree(folder);
}

bool BundleManager::fileFound(const std::string& path) {
  bundleNames_.push_back(path);
  return true;
}

void BundleManager::setMenus(QMenu* actionsMenu, QMenu* toolsMenu) {
  actionsMenu_ = actionsMenu;
  toolsMenu_ = toolsMenu;
}

void BundleManager::step() {
  // Counted even when no callback is set, since the closing loop of registerBundles waits for this
  // number to reach the total.
  ++stepsMade_;
  if (step_) step_();
}

void BundleManager::registerBundles() {
  stepsMade_ = 0;
  const size_t n = bundleNames_.size();
  // Rounded up, so that the loop never makes more than five steps. With 7 modules s is 2: steps
  // follow modules 2, 4 and 6, and the closing loop adds the other two. With no modules s is 0,
  // but the loop body and its division are not reached and all five steps come at the end.
  const size_t s = (n + kLoadingSteps - 1) / kLoadingSteps;
  for (size_t i = 0; i < n; ++i) {
    // A path that fails to load still counts towards the steps, because they follow the index and
    // not the number of records.
    if (auto info = BundleInfo::initWithBundleAt(bundleNames_[i])) bundles_.push_back(std::move(info));
    if ((i + 1) % s == 0) step();
  }
  // The menus are built from the records in bundles_, so this has to follow the loading loop.
  setupMenusForMenuItem(actionsMenu_, actionClassRootNames(), actionsTable_);
  setupMenusForMenuItem(toolsMenu_, modifierClassRootNames(), toolsTable_);
  while (stepsMade_ < kLoadingSteps) step();
}

// Adds records only and leaves the menus untouched. To appear in them, linked-in modules must be
// registered before registerBundles runs.
void BundleManager::registerStaticModuleNames(const std::vector<std::string>& classNames) {
  for (const std::string& name : classNames)
    if (auto info = BundleInfo::initWithStaticModuleClassName(name)) bundles_.push_back(std::move(info));
}

std::vector<std::string> BundleManager::bundleClassRootNames() const {
  std::vector<std::string> names;
  for (const auto& info : bundles_)
    names.insert(names.end(), info->bundleClassStrippedNames().begin(), info->bundleClassStrippedNames().end());
  return names;
}

// The ending is compared whole: "Edge.M" matches "M" and is returned as "Edge". A root name
// without a dot has the ending "", which actionClassRootNames accepts beside "A".
std::vector<std::string> BundleManager::rootNamesWithEnding(const std::vector<std::string>& endings) const {
  std::vector<std::string> names;
  for (const auto& info : bundles_)
    for (const std::string& root : info->bundleClassRootNames())
      if (std::find(endings.begin(), endings.end(), BundleMain::rootNameEnding(root)) != endings.end())
        names.push_back(BundleMain::strippedName(root));
  return names;
}

std::vector<std::string> BundleManager::actionClassRootNames() const { return rootNamesWithEnding({"", "A"}); }
std::vector<std::string> BundleManager::modifierClassRootNames() const { return rootNamesWithEnding({"M"}); }
std::vector<std::string> BundleManager::extensionClassRootNames() const { return rootNamesWithEnding({"X"}); }

const BundleInfo* BundleManager::bundleInfoForRootName(const std::string& strippedName) const {
  for (const auto& info : bundles_) {
    const auto& names = info->bundleClassStrippedNames();
    // The pointer stays valid as bundles_ grows, because the vector moves the owning pointers and
    // not the records, and no record is removed.
    if (std::find(names.begin(), names.end(), strippedName) != names.end()) return info.get();
  }
  return nullptr;
}

std::shared_ptr<BundleMain> BundleManager::bundleMainForRootName(const std::string& strippedName) const {
  const BundleInfo* info = bundleInfoForRootName(strippedName);
  return info ? info->principalClass() : nullptr;
}

// Copies the pairs of every module holding the name into the cache, until
// the name is there; NO when no module holds it.
bool BundleManager::cacheNamesFor(const std::string& strippedName, bool categories) {
  auto& cache = categories ? groupNames_ : displayNames_;
  if (cache.count(strippedName)) return true;
  for (const auto& info : bundles_) {
    const auto& names = info->bundleClassStrippedNames();
    if (std::find(names.begin(), names.end(), strippedName) == names.end()) continue;
    // BundleInfo::fill has made the display list, and the category list if there is one, as long
    // as the names, so i is in range for both.
    for (size_t i = 0; i < names.size(); ++i) {
      std::string value;
      if (!categories)
        value = info->bundleClassDisplayNames()[i];
      else if (info->bundleClassCategoryNames())
        value = (*info->bundleClassCategoryNames())[i];
      // emplace leaves an existing entry alone, so a name held by two modules keeps the value
      // cached first. A module without categories stores "", which also spares the next search.
      cache.emplace(names[i], std::move(value));
    }
    if (cache.count(strippedName)) return true;
  }
  return false;
}

std::string BundleManager::displayEntry(const std::string& strippedName) {
  if (!cacheNamesFor(strippedName, false)) return strippedName;
  return displayNames_[strippedName];
}

std::string BundleManager::displayNameForRootName(const std::string& strippedName) {
  if (!cacheNamesFor(strippedName, false)) return strippedName;
  const std::string& entry = displayNames_[strippedName];
  // The last dot divides name and key, so "Blur.b" gives "Blur" here and "b" in
  // shortcutForRootName. An entry without a dot is all name.
  const size_t dot = entry.rfind('.');
  return dot == std::string::npos ? entry : entry.substr(0, dot);
}

std::string BundleManager::shortcutForRootName(const std::string& strippedName) {
  if (!cacheNamesFor(strippedName, false)) return std::string();
  const std::string& entry = displayNames_[strippedName];
  const size_t dot = entry.rfind('.');
  return dot == std::string::npos ? std::string() : entry.substr(dot + 1);
}

// "" can mean either that no module holds the name or that it has no category; the menu puts both
// at the top level.
std::string BundleManager::categoryNameForRootName(const std::string& strippedName) {
  if (!cacheNamesFor(strippedName, true)) return std::string();
  return groupNames_[strippedName];
}

namespace {

// A menu shows "&" as the mark of the next letter's mnemonic: a name's own
// ampersand ("Brightness & Contrast") is doubled to be shown as it is.
QString menuTitle(const std::string& name) { return QString::fromStdString(name).replace('&', QStringLiteral("&&")); }

}  // namespace

void BundleManager::setupMenusForMenuItem(QMenu* menu, const std::vector<std::string>& entryList,
                                          TitleTable& table) {
  // Whatever stands first is taken for the placeholder, so each menu should be built only once.
  // removeAction does not delete: an action whose parent is the menu is deleted here, any other is
  // left to its owner.
  if (menu && !menu->actions().isEmpty()) {
    QAction* placeholder = menu->actions().first();
    menu->removeAction(placeholder);
    if (placeholder->parent() == menu) delete placeholder;
  }

  std::vector<std::string> titles;
  for (const std::string& name : entryList) {
    const std::string category = categoryNameForRootName(name);
    // The dot is added even without a shortcut, so the title can be split again below. Category
    // "Focus" and entry "Blur.b" give "Focus/Blur.b"; with no category and no key it is "Blur.".
    std::string title = displayNameForRootName(name) + "." + shortcutForRootName(name);
    if (!category.empty()) title = category + "/" + title;
    titles.push_back(title);
    table[title] = name;
  }
  // The category leads the title, so its items end up together. The comparison is by character
  // code, which puts upper-case letters before lower-case ones.
  std::sort(titles.begin(), titles.end());
  if (!menu) return;

  for (const std::string& title : titles) {
    // Takes the title apart again: "Focus/Blur.b" yields the category "Focus", the key "b" and the
    // item title "Blur...".
    const size_t slash = title.rfind('/');
    const std::string category = slash == std::string::npos ? std::string() : title.substr(0, slash);
    const std::string last = slash == std::string::npos ? title : title.substr(slash + 1);
    const size_t dot = last.rfind('.');
    const std::string key = dot == std::string::npos ? std::string() : last.substr(dot + 1);
    const std::string itemTitle = (dot == std::string::npos ? last : last.substr(0, dot)) + "...";

    QMenu* into = menu;
    if (!category.empty()) {
      const QString categoryTitle = menuTitle(category);
      into = nullptr;
      // Reuses the submenu made for an earlier title. The comparison needs the doubled ampersands,
      // as the item's text was set that way, and an ordinary item with the same text is passed
      // over.
      for (QAction* item : menu->actions())
        if (item->text() == categoryTitle && item->menu()) {
          into = item->menu();
          break;
        }
      if (!into) into = menu->addMenu(categoryTitle);
    }

    QAction* item = into->addAction(menuTitle(itemTitle));
    item->setShortcut(keySequenceFor(key));
    // The target is the operation's panel class; without one the item
    // opens nothing.
    const std::string panelClass = table[title] + "Interface";
    if (ClassRegistry::shared().isKindOf<Interface>(panelClass)) {
      item->setData(QString::fromStdString(panelClass));
      // The lambda holds its own copy of the class name, since the loop's string is gone when the
      // item is chosen. With the item as context, the connection ends when the item is deleted.
      // Each choice creates its panel anew.
      QObject::connect(item, &QAction::triggered, item, [panelClass] {
        if (auto panel = ClassRegistry::shared().create<Interface>(panelClass)) panel->runImmediateDialog();
      });
    } else {
      item->setEnabled(false);
    }
  }
}
