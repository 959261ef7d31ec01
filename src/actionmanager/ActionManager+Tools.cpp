#include "actionmanager/ActionManager.h"
#include "actionmanager/ActionTree.h"

ActionManager* ActionManager::managerWithEntry(const ObjMgrEntry* entry) {
  if (!entry) return nullptr;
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
