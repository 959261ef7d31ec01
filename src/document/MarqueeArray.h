#pragma once
// An archivable array of selection-tree objects: the root object of the
// "SelGroupType" pasteboard data and of ".ovmarquee" entry files. Reading
// takes only selections and selection groups that hold nothing else, and no
// object twice, so a damaged or foreign archive never brings layers or bare
// nodes into a selection tree.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/GroupObject.h"
#include "platform/Archiver.h"

class MarqueeArray : public Archivable {
 public:
  MarqueeArray() = default;
  explicit MarqueeArray(GroupObjectList objects) : objects_(std::move(objects)) {}

  const GroupObjectList& objects() const { return objects_; }

  // Whether the object is a selection, or a selection group of such objects.
  static bool isSelectionTreeObject(const GroupObject* object);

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
