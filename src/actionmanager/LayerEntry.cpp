/*
 * Registers the "ovlayer" file type for LayerEntry and gives the entry its icon and its element, a
 * Layer unarchived from the file.
 */
#include "actionmanager/LayerEntry.h"

#include "document/layers/Layer.h"

OV_REGISTER_ARCHIVABLE(LayerEntry, 0, DocElmEntry, ObjMgrEntry)

void LayerEntry::initialize() {
  // The static's initializer runs once, so repeated calls register nothing again.
  static const bool registered = [] {
    registerFileTypes({"ovlayer"}, "LayerEntry");
    return true;
  }();
  (void)registered;
}

QImage LayerEntry::icon() {
  static const QImage image = resourceImage("LayerType");
  return image;
}

std::shared_ptr<GroupObject> LayerEntry::readElement(const std::string& path) const {
  return Unarchiver::unarchiveObjectWithFile<Layer>(path);
}
