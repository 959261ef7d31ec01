/*
 * Writes a list of tree objects as one archive, in memory or in a file, and reads it back. Both
 * writers wrap the list in a temporary array object that the archiver encodes; both readers
 * unarchive such an object and hand out its list. Decoding passes the kind test along, and when
 * that yields no list the read fails as a whole.
 */
#pragma once
// The members of TreeObjectArray, included by the source that instantiates
// each kind (it knows the complete leaf and group classes).
#include <algorithm>
#include <memory>

#include "document/objects/GroupPasteboardSupport.h"
#include "document/objects/TreeObjectArray.h"

template <class Leaf, class Group>
bool TreeObjectArray<Leaf, Group>::isTreeObject(const GroupObject* object) {
  // A null object fails both casts and so answers false.
  if (dynamic_cast<const Leaf*>(object)) return true;
  const auto* group = dynamic_cast<const Group*>(object);
  if (!group) return false;
  const GroupObjectList children = group->layers();
  // Recurses through nested groups, so one foreign object deep inside rejects the outermost group;
  // an empty group passes.
  return std::all_of(children.begin(), children.end(), [](const auto& c) { return isTreeObject(c.get()); });
}

template <class Leaf, class Group>
std::vector<uint8_t> TreeObjectArray<Leaf, Group>::archivedData(const GroupObjectList& objects) {
  return Archiver::archivedDataWithRootObject(std::make_shared<TreeObjectArray>(objects));
}

template <class Leaf, class Group>
bool TreeObjectArray<Leaf, Group>::archiveToFile(const GroupObjectList& objects, const std::string& path) {
  return Archiver::archiveRootObjectToFile(std::make_shared<TreeObjectArray>(objects), path);
}

template <class Leaf, class Group>
std::optional<GroupObjectList> TreeObjectArray<Leaf, Group>::objectsWithData(const std::vector<uint8_t>& data) {
  auto array = Unarchiver::unarchiveObjectWithData<TreeObjectArray>(data);
  // nullopt means a failed read; an archive of an empty list answers an empty list instead.
  if (!array) return std::nullopt;
  return array->objects_;
}

template <class Leaf, class Group>
std::optional<GroupObjectList> TreeObjectArray<Leaf, Group>::objectsWithFile(const std::string& path) {
  auto array = Unarchiver::unarchiveObjectWithFile<TreeObjectArray>(path);
  if (!array) return std::nullopt;
  return array->objects_;
}

template <class Leaf, class Group>
void TreeObjectArray<Leaf, Group>::encodeWithCoder(Archiver& coder) const {
  coder.encodeObjects(objects_);
}

template <class Leaf, class Group>
bool TreeObjectArray<Leaf, Group>::initWithCoder(Unarchiver& coder) {
  auto objects = GroupPasteboardSupport::decodeObjects(coder, &isTreeObject);
  // On failure objects_ keeps its former value.
  if (!objects) return false;
  objects_ = std::move(*objects);
  return true;
}
