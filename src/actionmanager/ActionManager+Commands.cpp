// The editing commands of a window: new actions and folders, renaming,
// duplicating, deleting and redefining entries, and the copies and moves
// that the drops of the browser, the shelf and the file view ask for.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <filesystem>

#include "actionmanager/AMBrowser.h"
#include "actionmanager/ActionInspector.h"
#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionManager.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/BundleEntry.h"
#include "actionmanager/OAMPrefs.h"
#include "app/documents/DocMgr.h"
#include "document/layers/LayerEnvironment.h"
#include "engine/core/ActionData.h"
#include "kit/StringPaths.h"
#include "platform/NotificationCenter.h"

namespace fs = std::filesystem;

namespace {

std::string localized(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

// Updates held back while the browser is rebuilt, so the window shows the
// end state only.
struct HeldUpdates {
  // A null window is accepted and nothing is held then. The destructor switches updates on again,
  // so every way out of the scope restores them.
  explicit HeldUpdates(QWidget* w) : window(w) {
    if (window) window->setUpdatesEnabled(false);
  }
  ~HeldUpdates() {
    if (window) window->setUpdatesEnabled(true);
  }
  QWidget* window;
};

}  // namespace

void ActionManager::selectNameField() {
  actionName_->setFocus();
  actionName_->selectAll();
}

void ActionManager::bringToFront() {
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
}

void ActionManager::newAction() { newActionNamed(localized("Untitled")); }

void ActionManager::newActionNamed(const std::string& name) {
  auto pseudo = std::make_shared<BundleEntry>();
  auto folder = std::dynamic_pointer_cast<ObjMgrDirectory>(selectedDirectory());
  if (!folder) return DocMgr::beep();
  const int column = columnOfEntry(pseudo.get()) + columnOfEntry(folder.get());
  pseudo->setUniqueNameInRoot(name, folder.get());
  folder->addEntry(pseudo);
  assignAvailableModulesToEntry(pseudo);
  {
    HeldUpdates held(panel_);
    // The column must list the new row before setPath can select it, and setPath sends no action,
    // so the send has to follow.
    browser_->reloadColumn(column);
    browser_->setPath(pseudo->fullPath());
    browser_->sendAction();
    selectNameField();
  }
  bringToFront();
}

// Turns the chosen module into a saved action that takes over the name and folder of the
// new-action entry. With "/Mine/Untitled/Filters/Blur" selected and Mine a real folder, the climb
// starts at Filters, moves to Untitled and stops there, because the folder of Untitled is a
// directory.
void ActionManager::assignFamily() {
  auto leaf = std::dynamic_pointer_cast<BundleEntry>(selectedEntry());
  if (!leaf || !leaf->bundleClassName()) return;
  const std::string rootName = *leaf->bundleClassName();
  // Up to the new action: the pseudo-folder whose own folder is a real one.
  std::shared_ptr<ObjMgrEntry> pseudo = leaf->root();
  while (pseudo && pseudo->root() && !pseudo->root()->isDirectory()) pseudo = pseudo->root();
  if (!pseudo || !pseudo->root()) return;
  auto folder = pseudo->root();
  const std::string name = pseudo->name();
  // Fetched before anything is removed, so a failure beeps and leaves the tree as it was.
  auto data = ActionData::engineDataForRootName(rootName);
  if (!data) return DocMgr::beep();
  folder->removeEntry(pseudo.get());
  auto entry = std::make_shared<ActionEntry>();
  data->setTitle(name);
  // The qualified call runs the base version and skips any override of setName.
  entry->ObjMgrEntry::setName(name);
  entry->setData(data);
  folder->addEntry(entry);
  root_->writeObjectEntry(entry.get());
  browser_->loadColumnZero();
  browser_->setPath(entry->fullPath());
  browser_->sendAction();
  selectNameField();
  inspect();
}

void ActionManager::redefine() {
  if (!hasSingleSelection()) return;
  auto action = std::dynamic_pointer_cast<ActionEntry>(selectedEntry());
  if (!action) return;
  // Copied before the removal, since the new entry is to carry the same name. The removal leaves
  // the browser on the old parent folder.
  const std::string name = action->name();
  remove();
  newActionNamed(name);
}

void ActionManager::newDirectory() {
  auto folder = std::dynamic_pointer_cast<ObjMgrDirectory>(selectedDirectory());
  if (!folder) return DocMgr::beep();
  auto directory = std::make_shared<ObjMgrDirectory>();
  directory->setUniqueNameInRoot(localized("Untitled"), folder.get());
  folder->addEntry(directory);
  // A folder is written at once, unlike a new action. When that fails it is taken out again, so
  // the tree shows no folder that was not saved.
  if (!root_->writeObjectEntry(directory.get())) {
    folder->removeEntry(directory.get());
    return DocMgr::beep();
  }
  {
    HeldUpdates held(panel_);
    browser_->reloadColumn(columnOfEntry(directory.get()));
    browser_->setPath(directory->fullPath());
    browser_->sendAction();
    selectNameField();
  }
  bringToFront();
}

void ActionManager::rename() {
  auto entry = entryNamed(browser_->path());
  const std::string name = actionName_->text().toStdString();
  auto parent = entry ? entry->root() : nullptr;
  // A sibling of that name blocks the rename unless it is the entry itself, so confirming an
  // unchanged name passes.
  auto sibling = parent ? parent->entryNamed(name) : nullptr;
  if (!entry || name.empty() || (sibling && sibling != entry)) {
    DocMgr::beep();
  } else {
    // The order counts: the fetch meets the entry under its old name, the write under its new one.
    // The full path read for setPath below is then already the new path.
    root_->fetchObjectEntry(entry.get());
    root_->renameEntry(entry->fullPath(), name);
    root_->writeObjectEntry(entry.get());
    browser_->loadColumnZero();
    browser_->setPath(entry->fullPath());
    NotificationCenter::defaultCenter().postNotificationName("AMTreeModified", this);
  }
  // Runs after a refusal too. The browser's selection has not changed then, and the name field is
  // selected for another try.
  browser_->sendAction();
  selectNameField();
}

// Works through files: entries without a physical representation are left out, and mergeFile gives
// each copy a name of its own. All copies go to the folder of the first entry.
void ActionManager::duplicate() {
  const auto entries = selectedEntries();
  if (entries.empty() || !entries.front()->root()) return DocMgr::beep();
  std::vector<std::string> files;
  for (const auto& entry : entries)
    if (entry->hasPhysicalRepresentation()) files.push_back(fileNameForObjectEntry(entry.get()));
  const auto merged = mergeFiles(files, entries.front()->root());
  if (merged.empty()) return DocMgr::beep();
  browser_->loadColumnZero();
  bringToFront();
  browser_->setPath(merged.front()->fullPath());
  browser_->sendAction();
}

void ActionManager::remove() { removeEntries(selectedEntries()); }

// The double click: an engine entry opens its inspector if that is enabled, a module leaf becomes
// an action, and anything else, such as a folder, does nothing.
void ActionManager::pressed2() {
  auto entry = selectedEntry();
  if (std::dynamic_pointer_cast<EngineEntry>(entry)) {
    if (inspect_->isEnabled()) inspect();
  } else if (auto leaf = std::dynamic_pointer_cast<BundleEntry>(entry); leaf && leaf->bundleClassName()) {
    assignFamily();
  }
}

// True for an empty list. One failed deletion makes the answer false, but the remaining entries
// are still tried.
bool ActionManager::removeEntries(const ObjMgrEntryList& entries) {
  if (entries.empty()) return true;
  auto parent = entries.front()->root();
  // Kept as text before the deletions, so the browser can return to the folder of the first entry
  // afterwards.
  const std::string kept = parent ? parent->fullPath() : "/";
  // Before anything goes: the shelf and the inspectors let go of them.
  Notification note{"DeleteAction", nullptr, {}};
  // A bare pointer to the caller's list, so an observer must not keep it beyond this call.
  note.object = &entries;
  note.userInfo["Entries"] = entries;
  note.userInfo["ActionMgrID"] = this;
  NotificationCenter::defaultCenter().postNotification(note);
  bool all = true;
  for (const auto& entry : entries)
    if (!root_->deleteEntry(entry->fullPath())) all = false;
  HeldUpdates held(panel_);
  browser_->loadColumnZero();
  browser_->setPath(kept);
  browser_->sendAction();
  return all;
}

// Copies a file into the folder on disk and adds an entry read from the copy to the tree. The
// returned entry is not the one in the tree; it only names the copy's place, so callers use its
// path. Null means no entry could be made from the file, while *copied alone tells whether the
// copy exists.
std::shared_ptr<ObjMgrEntry> ActionManager::mergeFile(const std::string& given,
                                                     const std::shared_ptr<ObjMgrDirectory>& folder, bool* copied) {
  *copied = false;
  const std::string path = stringByExpandingTildeInPath(given);
  auto entry = ObjMgrEntry::newWithFile(path);
  if (!entry) return nullptr;
  // A name from outside: the copy's file must stay inside its folder.
  if (!ObjMgrEntry::isValidName(entry->name())) entry->ObjMgrEntry::setName(localized("Untitled"));
  entry->setUniqueNameInRoot(entry->name(), folder.get());
  // Joins the folder for a moment only, so that the target can be worked out from its place in the
  // tree. It must leave again before the entry read from the copy comes in under the same name.
  folder->addEntry(entry);
  const auto target = root_->safeFileNameFor(entry.get());
  folder->removeEntry(entry.get());
  // Out of the folder, but still naming the place of its copy.
  entry->setRoot(folder);
  if (!target) return entry;
  std::error_code ec;
  // Never over a file the set does not know: it is still somebody's.
  if (fs::exists(*target, ec)) return entry;
  // Recursive, because an entry may be a directory on disk. With the error code passed in, a
  // failure is reported there and not thrown.
  fs::copy(path, *target, fs::copy_options::recursive, ec);
  if (ec) {
    // Clears away a half-made copy, which would otherwise block the name for a later try.
    fs::remove_all(*target, ec);
    return entry;
  }
  auto copy = root_->entriesFromPath(*target);
  if (!copy) return entry;
  // Named again after reading, so the tree shows the very name that was made unique above.
  copy->ObjMgrEntry::setName(entry->name());
  folder->addEntry(copy);
  *copied = true;
  return entry;
}

ObjMgrEntryList ActionManager::mergeFiles(const std::vector<std::string>& paths,
                                          const std::shared_ptr<ObjMgrDirectory>& folder) {
  ObjMgrEntryList merged;
  // The folder must belong to this window's own tree; for a null or foreign one the list comes
  // back empty.
  if (!folder || !root_->contains(folder.get())) return merged;
  for (const auto& path : paths) {
    bool copied = false;
    if (auto entry = mergeFile(path, folder, &copied)) merged.push_back(entry);
  }
  return merged;
}

std::vector<std::string> ActionManager::filesToCopy(const std::vector<std::string>& paths,
                                                    const ObjMgrDirectory& folder) const {
  const std::string destination = fileNameForObjectEntry(&folder);
  std::vector<std::string> kept;
  for (const auto& given : paths) {
    const std::string path = stringByExpandingTildeInPath(given);
    if (destination.compare(0, path.size(), path) == 0) continue;
    if (!ObjMgrEntry::couldInitWithFile(path)) continue;
    kept.push_back(path);
  }
  return kept;
}

bool ActionManager::copyFiles(const std::vector<std::string>& paths, int column) {
  return copyFiles(paths, std::dynamic_pointer_cast<ObjMgrDirectory>(directoryInColumn(column)));
}

bool ActionManager::copyFiles(const std::vector<std::string>& paths, const std::shared_ptr<ObjMgrDirectory>& folder) {
  if (!folder) return false;
  const auto merged = mergeFiles(filesToCopy(paths, *folder), folder);
  if (merged.empty()) return false;
  browser_->loadColumnZero();
  browser_->setPath(merged.front()->fullPath());
  return true;
}

bool ActionManager::copyEntries(const ObjMgrEntryList& entries, int column) {
  // The path to the next column includes what is selected in this one, so a drop goes into a
  // selected folder. If "/A/Blur" is selected and Blur is no directory, the climb ends at "/A".
  // When nothing is found, the folder the column lists is used.
  std::shared_ptr<ObjMgrEntry> target = entryNamed(browser_->pathToColumn(column + 1));
  while (target && !target->isDirectory()) target = target->root();
  if (!target) target = directoryInColumn(column);
  return copyEntries(entries, std::dynamic_pointer_cast<ObjMgrDirectory>(target), true);
}

bool ActionManager::copyEntries(const ObjMgrEntryList& entries, const std::shared_ptr<ObjMgrDirectory>& folder,
                                bool select) {
  if (!folder) return false;
  bool any = false;
  ObjMgrEntryList collected;
  // Read once, so one drop follows one scheme throughout.
  const int scheme = OAMPrefs::sharedInstance()->actionMerge();
  for (const auto& entry : entries) {
    if (!entry) continue;
    // The tree gets a copy, so the entries handed in stay where they are. Only copies that the
    // folder accepted are written.
    auto copy = entry->copy();
    if (!copy || !ObjMgrEntry::isValidName(copy->name())) continue;
    if (!folder->mergeEntry(copy, scheme)) continue;
    root_->recWriteObjectEntry(copy.get());
    any = true;
    if (select) collected.push_back(copy);
  }
  // Read before the browser is reloaded, because loading column 0 drops the selection that is to
  // be restored.
  if (!select) collected = selectedEntries();
  browser_->loadColumnZero();
  selectEntries(collected);
  if (select) bringToFront();
  return any;
}

bool ActionManager::moveEntries(const std::vector<std::string>& paths, int column, ActionManager* owner) {
  return moveEntries(paths, std::dynamic_pointer_cast<ObjMgrDirectory>(directoryInColumn(column)), owner);
}

bool ActionManager::moveEntries(const std::vector<std::string>& paths, const std::shared_ptr<ObjMgrDirectory>& folder,
                                ActionManager* owner) {
  if (!owner || !folder) return false;
  // Removing the sources moves the owner's browser, and the owner may be this very window, so the
  // path is noted first and set again at the end.
  const std::string remembered = browser_->path();
  // Each source is copied first; only the sources whose copy exists leave
  // their old place, so a failed copy never loses a saved entry.
  ObjMgrEntryList merged;
  std::vector<std::string> copiedPaths;
  for (const auto& path : paths) {
    // The paths belong to the owner's tree, so entries and file names are looked up there, while
    // the copies go into this window's folder.
    auto entry = owner->entryNamed(path);
    if (!entry || !entry->hasPhysicalRepresentation()) continue;
    const auto files = filesToCopy({owner->fileNameForObjectEntry(entry.get())}, *folder);
    if (files.empty()) continue;
    bool copied = false;
    if (auto made = mergeFile(files.front(), folder, &copied)) merged.push_back(made);
    if (copied) copiedPaths.push_back(path);
  }
  // A move in which no copy exists moved nothing.
  if (copiedPaths.empty()) return false;
  ObjMgrEntryList sources;
  for (const auto& path : copiedPaths)
    if (auto entry = owner->entryNamed(path)) sources.push_back(entry);
  // The owner removes the sources, as they are in its tree; its own observers and browser are
  // dealt with on the way.
  owner->removeEntries(sources);
  browser_->loadColumnZero();
  browser_->setPath(remembered);
  return true;
}

// False as soon as one entry contains the target: "/A" cannot go into "/A/B". Unknown paths and a
// null folder raise no objection.
bool ActionManager::canMoveEntries(const std::vector<std::string>& paths, const ObjMgrEntry* folder) const {
  for (const auto& path : paths) {
    auto entry = entryNamed(path);
    if (entry && folder && folder->isDescendantOf(entry.get())) return false;
  }
  return true;
}

// The action inspector opens for a single selected action only; every other selection goes to the
// engine inspector.
void ActionManager::inspect() {
  if (auto action = std::dynamic_pointer_cast<ActionEntry>(selectedEntry()); action && hasSingleSelection())
    ActionInspector::inspectEngine(action);
  else
    EngineInspector::inspectEngine(selectedEngine());
}
