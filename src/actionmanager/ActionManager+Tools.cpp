/*
 * Lists the available modules as browser entries and loads or stores single entries through
 * whichever open manager owns them. The static helpers receive just an entry, so managerWithEntry
 * searches the open managers' trees for it, and an entry that no tree contains is passed over
 * without an error. Whether modules are grouped by category depends on one process-wide flag,
 * which starts as true.
 */
#include "actionmanager/ActionManager.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/BundleEntry.h"
#include "document/layers/LayerEnvironment.h"
#include "engine/modules/BundleManager.h"

ActionManager* ActionManager::managerWithEntry(const ObjMgrEntry* entry) {
  if (!entry) return nullptr;
  // A manager joins instances() before its tree is built, so root_ can still be null here.
  for (ActionManager* manager : instances())
    if (manager->root_ && manager->root_->contains(entry)) return manager;
  return nullptr;
}

void ActionManager::assignDataToEntry(ObjMgrEntry* entry) {
  if (ActionManager* manager = managerWithEntry(entry)) manager->root_->fetchObjectEntry(entry);
}

void ActionManager::flushDataFromEntry(ObjMgrEntry* entry) {
  if (ActionManager* manager = managerWithEntry(entry)) manager->root_->writeObjectEntry(entry);
}

QImage ActionManager::imageForEntries(const ObjMgrEntryList& entries) {
  if (entries.empty()) return {};
  if (entries.size() == 1) return entries.front()->icon();
  static const QImage multiple = ObjMgrEntry::resourceImage("Multiple");
  return multiple;
}

namespace {
bool& nestedFlag() {
  static bool nested = true;
  return nested;
}
}  // namespace

void ActionManager::setCreatesNested(bool nested) { nestedFlag() = nested; }

bool ActionManager::createsNested() { return nestedFlag(); }

// With nesting on, a module in category "Blur" goes into a "Blur" folder, created at the first
// such module, and again into "All", which is added last. With nesting off or an empty category it
// sits directly under pseudo.
void ActionManager::assignAvailableModulesToEntry(const std::shared_ptr<ObjMgrDirectory>& pseudo) {
  if (!pseudo) return;
  BundleManager& modules = BundleManager::sharedInstance();
  const bool nested = createsNested();
  std::shared_ptr<BundleEntry> all;
  if (nested) {
    all = std::make_shared<BundleEntry>();
    all->ObjMgrEntry::setName(LayerEnvironment::current().localizedString("All"));
  }
  // Makes a fresh leaf per call: an entry has a single root(), so the category folder and "All"
  // can't share one.
  auto leafFor = [](const std::string& root, const std::string& name) {
    auto leaf = std::make_shared<BundleEntry>();
    leaf->setBundleClassName(root);
    leaf->ObjMgrEntry::setName(name);
    return leaf;
  };
  for (const auto& root : modules.actionClassRootNames()) {
    const std::string display = modules.displayNameForRootName(root);
    const std::string category = modules.categoryNameForRootName(root);
    std::shared_ptr<ObjMgrDirectory> target = pseudo;
    if (nested && !category.empty()) {
      target = std::dynamic_pointer_cast<ObjMgrDirectory>(pseudo->entryNamed(category));
      if (!target) {
        auto folder = std::make_shared<BundleEntry>();
        folder->ObjMgrEntry::setName(category);
        pseudo->addEntry(folder);
        target = folder;
      }
    }
    target->addEntry(leafFor(root, display));
    if (nested) all->addEntry(leafFor(root, display));
  }
  if (nested) pseudo->addEntry(all);
}

void ActionManager::recLoadEntries(const ObjMgrEntryList& entries) {
  for (const auto& entry : entries)
    if (entry) root_->recFetchObjectEntry(entry.get());
}
