/*
 * Translates between the browser's path and selected cells on one side and entries of the action
 * tree on the other. Paths are slash-separated from "/", and the selected cells are plain names
 * that share one parent folder, so a selection is resolved by finding that folder first and then
 * looking up each name in it. Where nothing is selected or a path leads nowhere, most lookups fall
 * back to the root entry.
 */
#include "actionmanager/AMBrowser.h"
#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionManager.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/ObjMgrDirectory.h"

bool ActionManager::hasSelection() const { return !browser_->selectedCells().empty(); }

// Also true when nothing is selected; selectedEntry() then yields the root entry, and the callers'
// casts decide whether it counts.
bool ActionManager::hasSingleSelection() const { return browser_->selectedCells().size() < 2; }

std::shared_ptr<ObjMgrEntry> ActionManager::entryNamed(const std::string& fullPath) const {
  return root_->entryWithFullPath(fullPath);
}

std::string ActionManager::fileNameForObjectEntry(const ObjMgrEntry* entry) const {
  return root_->fileNameForObjectEntry(entry);
}

std::shared_ptr<ObjMgrEntry> ActionManager::branchWithSelection() const {
  const std::string path = browser_->path();
  const auto slash = path.rfind('/');
  // "/Blur/Soft" gives "/Blur", while "/Blur" and a path without a slash both give "/".
  return entryNamed(slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash));
}

ObjMgrEntryList ActionManager::selectedEntries() const {
  ObjMgrEntryList entries;
  const auto names = browser_->selectedCells();
  if (names.empty()) {
    entries.push_back(root_->rootEntry());
    return entries;
  }
  auto branch = std::dynamic_pointer_cast<ObjMgrDirectory>(branchWithSelection());
  if (!branch) return entries;
  // Names that no longer exist in the folder are dropped, so the result can be shorter than the
  // cell selection.
  for (const auto& name : names)
    if (auto entry = branch->entryNamed(name)) entries.push_back(entry);
  return entries;
}

std::shared_ptr<ObjMgrEntry> ActionManager::selectedEntry() const {
  const auto entries = selectedEntries();
  return entries.empty() ? nullptr : entries.front();
}

std::shared_ptr<ActionEntry> ActionManager::selectedAction() const {
  return hasSingleSelection() ? std::dynamic_pointer_cast<ActionEntry>(selectedEntry()) : nullptr;
}

std::shared_ptr<EngineEntry> ActionManager::selectedEngine() const {
  return hasSingleSelection() ? std::dynamic_pointer_cast<EngineEntry>(selectedEntry()) : nullptr;
}

namespace {
std::shared_ptr<ObjMgrEntry> nearestFolder(std::shared_ptr<ObjMgrEntry> entry) {
  while (entry && !entry->isDirectory()) entry = entry->root();
  return entry;
}
}  // namespace

std::shared_ptr<ObjMgrEntry> ActionManager::selectedDirectory() const {
  auto folder = nearestFolder(entryNamed(browser_->path()));
  return folder ? folder : root_->rootEntry();
}

std::shared_ptr<ObjMgrEntry> ActionManager::directoryInColumn(int column) const {
  const std::string path = browser_->pathToColumn(column);
  auto folder = nearestFolder(entryNamed(path.empty() ? "/" : path));
  return folder ? folder : root_->rootEntry();
}

int ActionManager::columnOfEntry(const ObjMgrEntry* entry) {
  int column = 0;
  // Counts the ancestors: the root entry and null give 0, an entry in a folder directly below the
  // root gives 2.
  for (auto folder = entry ? entry->root() : nullptr; folder; folder = folder->root()) ++column;
  return column;
}

void ActionManager::selectEntries(const ObjMgrEntryList& entries) {
  if (entries.empty()) return;
  browser_->setPath("/");
  browser_->setPath(entries.front()->fullPath());
  // Further entries are added by name alone, so they must lie in the first one's folder. The
  // action is sent once, after the selection is complete.
  for (size_t i = 1; i < entries.size(); ++i) browser_->addSelectionOfName(entries[i]->name());
  browser_->sendAction();
}
