/*
 * Ties the "ovaction" file type to this entry class and has ActionData read such files.
 */
#include "actionmanager/ActionEntry.h"

#include "engine/core/ActionData.h"

OV_REGISTER_ARCHIVABLE(ActionEntry, 0, EngineEntry, ObjMgrEntry)

void ActionEntry::initialize() {
  EngineEntry::initialize();
  // The static makes the registration happen once, however often this is called.
  static const bool registered = [] {
    registerFileTypes({"ovaction"}, "ActionEntry");
    return true;
  }();
  (void)registered;
}

std::shared_ptr<EngineData> ActionEntry::dataFromFile(const std::string& path) const {
  return ActionData::engineDataFromFile(path);
}
