/*
 * Holds one document element for an entry, reading it through the subclass's readElement when
 * first needed.
 */
#include "actionmanager/DocElmEntry.h"

#include "document/objects/GroupObject.h"

OV_REGISTER_ARCHIVABLE(DocElmEntry, 0, ObjMgrEntry)

void DocElmEntry::setDocElement(const std::shared_ptr<GroupObject>& element) {
  docElement_ = element ? element->copy() : nullptr;
}

bool DocElmEntry::setupFromFile(const std::string& path) {
  // A failed read leaves no element, so the next call tries the file again; a held element is
  // never replaced from disk.
  if (!docElement_) docElement_ = readElement(path);
  return true;
}

bool DocElmEntry::archiveToFile(const std::string& path) {
  if (!docElement_) return false;
  return Archiver::archiveRootObjectToFile(docElement_, path);
}

std::shared_ptr<ObjMgrEntry> DocElmEntry::copy() {
  auto copy = ObjMgrEntry::copy();
  if (auto element = std::dynamic_pointer_cast<DocElmEntry>(copy); element && docElement_)
    element->setDocElement(docElement_);
  return copy;
}
