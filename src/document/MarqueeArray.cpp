#include "document/MarqueeArray.h"

#include <algorithm>
#include <memory>

#include "document/GroupPasteboardSupport.h"
#include "document/Marquee.h"
#include "document/MarqueeGroup.h"

bool MarqueeArray::isSelectionTreeObject(const GroupObject* object) {
  if (dynamic_cast<const Marquee*>(object)) return true;
  const auto* group = dynamic_cast<const MarqueeGroup*>(object);
  if (!group) return false;
  const GroupObjectList children = group->layers();
  return std::all_of(children.begin(), children.end(), [](const auto& c) { return isSelectionTreeObject(c.get()); });
}

std::vector<uint8_t> MarqueeArray::archivedData(const GroupObjectList& objects) {
  return Archiver::archivedDataWithRootObject(std::make_shared<MarqueeArray>(objects));
}

bool MarqueeArray::archiveToFile(const GroupObjectList& objects, const std::string& path) {
  return Archiver::archiveRootObjectToFile(std::make_shared<MarqueeArray>(objects), path);
}

std::optional<GroupObjectList> MarqueeArray::objectsWithData(const std::vector<uint8_t>& data) {
  auto array = Unarchiver::unarchiveObjectWithData<MarqueeArray>(data);
  if (!array) return std::nullopt;
  return array->objects_;
}

std::optional<GroupObjectList> MarqueeArray::objectsWithFile(const std::string& path) {
  auto array = Unarchiver::unarchiveObjectWithFile<MarqueeArray>(path);
  if (!array) return std::nullopt;
  return array->objects_;
}

void MarqueeArray::encodeWithCoder(Archiver& coder) const { coder.encodeObjects(objects_); }

bool MarqueeArray::initWithCoder(Unarchiver& coder) {
  auto objects = GroupPasteboardSupport::decodeObjects(coder, &isSelectionTreeObject);
  if (!objects) return false;
  objects_ = std::move(*objects);
  return true;
}

OV_REGISTER_ARCHIVABLE(MarqueeArray, 0)
