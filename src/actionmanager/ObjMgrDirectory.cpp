/*
 * Keeps a directory's child entries in a sorted list, with each added child's root pointing back
 * to the directory. addEntry and removeEntry update the list and the root together, and merging
 * and decoding go through addEntry to get the same result.
 */
#include "actionmanager/ObjMgrDirectory.h"

#include <algorithm>

#include "platform/ClassRegistry.h"

OV_REGISTER_ARCHIVABLE(ObjMgrDirectory, 0, ObjMgrEntry)

void ObjMgrDirectory::initialize() {
  static const bool registered = [] {
    registerFileTypes({"omx3"}, "ObjMgrDirectory");
    return true;
  }();
  (void)registered;
}

void ObjMgrDirectory::addEntry(const std::shared_ptr<ObjMgrEntry>& entry) {
  if (!entry) return;
  // An entry moving from another directory leaves that one first, so it is not listed in both.
  if (auto previous = entry->root(); previous && previous.get() != this) previous->removeEntry(entry.get());
  entries_.push_back(entry);
  // shared_from_this needs a shared_ptr that already owns this directory, so entries cannot be
  // added in a constructor.
  entry->setRoot(std::static_pointer_cast<ObjMgrDirectory>(shared_from_this()));
  sortEntries();
}

void ObjMgrDirectory::removeEntry(const ObjMgrEntry* entry) {
  if (!entry) return;
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.get() == entry; });
  if (it == entries_.end()) return;
  // Holds a reference across the erase, which may drop the last other one; the root is still read
  // afterwards.
  auto removed = *it;
  entries_.erase(it);
  if (removed->root().get() == this) removed->setRoot(nullptr);
}

void ObjMgrDirectory::removeEntryNamed(const std::string& name) { removeEntry(entryNamed(name).get()); }

std::shared_ptr<ObjMgrEntry> ObjMgrDirectory::entryNamed(const std::string& name) const {
  for (const auto& entry : entries_)
    if (entry->name() == name) return entry;
  return nullptr;
}

void ObjMgrDirectory::sortEntries() {
  // The sort is stable, so a new entry, appended at the end, lands behind those that compare
  // equal.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
}

bool ObjMgrDirectory::mergeEntry(const std::shared_ptr<ObjMgrEntry>& entry, int scheme) {
  if (!entry) return false;
  switch (scheme) {
    case kMergeUnique:
    case kMergeUniqueToo:
      // Renamed before addEntry, so the sort there sees the final name.
      entry->setUniqueNameInRoot(entry->name(), this);
      break;
    case kMergeReplace:
      removeEntryNamed(entry->name());
      break;
    case kMergeSkip:
      if (entryNamed(entry->name())) return false;
      break;
    default:
      return false;
  }
  addEntry(entry);
  return true;
}

QImage ObjMgrDirectory::icon() {
  static const QImage image = resourceImage("Action_Folder");
  return image;
}

std::shared_ptr<ObjMgrEntry> ObjMgrDirectory::copy() { return ObjMgrEntry::copy(); }

void ObjMgrDirectory::encodeWithCoder(Archiver& coder) const {
  ObjMgrEntry::encodeWithCoder(coder);
  coder.encodeObjects(entries_);
}

bool ObjMgrDirectory::initWithCoder(Unarchiver& coder) {
  if (!ObjMgrEntry::initWithCoder(coder)) return false;
  auto children = coder.decodeObjects<ObjMgrEntry>();
  // Checked before the list is cleared, so a failed decode leaves the present entries alone.
  if (coder.failed()) return false;
  entries_.clear();
  // addEntry sets each child's root and drops null children, which assigning the list would not
  // do.
  for (auto& child : children) addEntry(child);
  return true;
}
