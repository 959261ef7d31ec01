#pragma once
// An archivable array of tree objects of one kind: the root object of a
// group pasteboard type and of its entry files. Reading takes only leaves of
// the kind and groups of the kind that hold nothing else, and no object
// twice, so a damaged or foreign archive never brings objects of another
// tree (or bare nodes) into this one. LayerArray and MarqueeArray are its two kinds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/objects/GroupObject.h"
#include "platform/Archiver.h"

template <class Leaf, class Group>
class TreeObjectArray : public Archivable {
 public:
  TreeObjectArray() = default;
  explicit TreeObjectArray(GroupObjectList objects) : objects_(std::move(objects)) {}

  const GroupObjectList& objects() const { return objects_; }

  // Whether the object is a leaf, or a group of such objects.
  static bool isTreeObject(const GroupObject* object);

  // The archive of the objects; empty when it cannot be written.
  static std::vector<uint8_t> archivedData(const GroupObjectList& objects);
  static bool archiveToFile(const GroupObjectList& objects, const std::string& path);  // atomic
  // The objects, each without a parent; nil for damaged data.
  static std::optional<GroupObjectList> objectsWithData(const std::vector<uint8_t>& data);
  static std::optional<GroupObjectList> objectsWithFile(const std::string& path);

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  GroupObjectList objects_;
};
