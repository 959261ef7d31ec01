#include "document/LayerArray.h"

#include <algorithm>
#include <memory>

#include "document/GroupPasteboardSupport.h"
#include "document/Layer.h"
#include "document/LayerGroup.h"

bool LayerArray::isLayerTreeObject(const GroupObject* object) {
  if (dynamic_cast<const Layer*>(object)) return true;
  const auto* group = dynamic_cast<const LayerGroup*>(object);
  if (!group) return false;
  const GroupObjectList children = group->layers();
  return std::all_of(children.begin(), children.end(), [](const auto& c) { return isLayerTreeObject(c.get()); });
}

std::vector<uint8_t> LayerArray::archivedData(const GroupObjectList& objects) {
  return Archiver::archivedDataWithRootObject(std::make_shared<LayerArray>(objects));
}

bool LayerArray::archiveToFile(const GroupObjectList& objects, const std::string& path) {
  return Archiver::archiveRootObjectToFile(std::make_shared<LayerArray>(objects), path);
}

std::optional<GroupObjectList> LayerArray::objectsWithData(const std::vector<uint8_t>& data) {
  auto array = Unarchiver::unarchiveObjectWithData<LayerArray>(data);
  if (!array) return std::nullopt;
  return array->objects_;
}

std::optional<GroupObjectList> LayerArray::objectsWithFile(const std::string& path) {
  auto array = Unarchiver::unarchiveObjectWithFile<LayerArray>(path);
  if (!array) return std::nullopt;
  return array->objects_;
}

void LayerArray::encodeWithCoder(Archiver& coder) const { coder.encodeObjects(objects_); }

bool LayerArray::initWithCoder(Unarchiver& coder) {
  auto objects = GroupPasteboardSupport::decodeObjects(coder, &isLayerTreeObject);
  if (!objects) return false;
  objects_ = std::move(*objects);
  return true;
}

OV_REGISTER_ARCHIVABLE(LayerArray, 0)
