#pragma once
// An archivable array of layer-tree objects: the root object of the
// "LayerGroupType" pasteboard data and of ".ovlayer" entry files. Reading
// takes only layers and layer groups that hold nothing else, so a damaged
// or foreign archive never brings selections or bare nodes into a layer
// tree, and no object twice.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/GroupObject.h"
#include "platform/Archiver.h"

class LayerArray : public Archivable {
 public:
  LayerArray() = default;
  explicit LayerArray(GroupObjectList objects) : objects_(std::move(objects)) {}

  const GroupObjectList& objects() const { return objects_; }

  // Whether the object is a layer, or a layer group of such objects.
  static bool isLayerTreeObject(const GroupObject* object);

  // The archive of the objects; empty when it cannot be written.
  static std::vector<uint8_t> archivedData(const GroupObjectList& objects);
  static bool archiveToFile(const GroupObjectList& objects, const std::string& path);  // atomic
  // The objects, each without a parent and a document; nil for damaged data.
  static std::optional<GroupObjectList> objectsWithData(const std::vector<uint8_t>& data);
  static std::optional<GroupObjectList> objectsWithFile(const std::string& path);

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  GroupObjectList objects_;
};
