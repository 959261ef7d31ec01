/*
 * Registers the "ovmarquee" file type for MarqueeEntry and gives the entry its icon and its
 * element, a Marquee unarchived from the file.
 */
#include "actionmanager/MarqueeEntry.h"

#include "document/selections/Marquee.h"

OV_REGISTER_ARCHIVABLE(MarqueeEntry, 0, DocElmEntry, ObjMgrEntry)

void MarqueeEntry::initialize() {
  // The static's initializer runs once, so repeated calls register nothing again.
  static const bool registered = [] {
    registerFileTypes({"ovmarquee"}, "MarqueeEntry");
    return true;
  }();
  (void)registered;
}

QImage MarqueeEntry::icon() {
  static const QImage image = resourceImage("Marquee");
  return image;
}

std::shared_ptr<GroupObject> MarqueeEntry::readElement(const std::string& path) const {
  return Unarchiver::unarchiveObjectWithFile<Marquee>(path);
}
