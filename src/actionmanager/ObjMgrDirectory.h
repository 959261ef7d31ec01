#pragma once
// A folder of an action set: its children, kept sorted by name, looked up by
// name, and the merge of copied entries under a clash of names. It holds its
// children; each child points back weakly.
#include "actionmanager/ObjMgrEntry.h"

class ObjMgrDirectory : public ObjMgrEntry {
 public:
  // What mergeEntry does when the folder holds a child of the same name.
  enum MergeScheme { kMergeUnique = 0, kMergeUniqueToo = 1, kMergeReplace = 2, kMergeSkip = 3 };

  ObjMgrDirectory() = default;
  static void initialize();  // registers "omx3"

  const ObjMgrEntryList& entries() const { return entries_; }
  // Appends the entry, becomes its folder and sorts the children. An entry
  // held by another folder leaves it first.
  void addEntry(const std::shared_ptr<ObjMgrEntry>& entry);
  // By identity; the entry then has no folder. Nil is ignored.
  void removeEntry(const ObjMgrEntry* entry);
  void removeEntryNamed(const std::string& name);
  // The first child in the current order with exactly that name; nil when none.
  std::shared_ptr<ObjMgrEntry> entryNamed(const std::string& name) const;
  void sortEntries();
  // YES when the entry was added (see MergeScheme; other values add nothing).
  bool mergeEntry(const std::shared_ptr<ObjMgrEntry>& entry, int scheme);

  std::string fileExtension() const override { return "omx3"; }
  bool isLeaf() const override { return false; }
  bool isDirectory() const override { return true; }
  bool hasPhysicalRepresentation() const override { return true; }
  QImage icon() override;
  // A copy of a folder holds no children: nothing copies folders, and the
  // children must keep their own folder.
  std::shared_ptr<ObjMgrEntry> copy() override;

  // The base values, then the children.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  ObjMgrEntryList entries_;
};
