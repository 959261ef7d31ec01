#pragma once
// A saved document element: one archived layer or selection. The element is
// read from the entry's file on first request and only through the
// unarchiver, as the kind the entry names (elementKindMatches), so a file
// holding anything else reads as no element.
#include "actionmanager/ObjMgrEntry.h"

class GroupObject;

class DocElmEntry : public ObjMgrEntry {
 public:
  DocElmEntry() = default;

  // Keeps a copy of the element.
  void setDocElement(const std::shared_ptr<GroupObject>& element);
  const std::shared_ptr<GroupObject>& docElement() const { return docElement_; }

  bool hasPhysicalRepresentation() const override { return true; }
  // Reads the file unless an element is held; YES even when nothing could be read.
  bool setupFromFile(const std::string& path) override;
  // NO without an element.
  bool archiveToFile(const std::string& path) override;
  void clearDynamicData() override { docElement_.reset(); }
  std::shared_ptr<ObjMgrEntry> copy() override;

 protected:
  // The element of the kind's class read from the file; nil for anything else.
  virtual std::shared_ptr<GroupObject> readElement(const std::string& path) const = 0;

 private:
  std::shared_ptr<GroupObject> docElement_;
};
