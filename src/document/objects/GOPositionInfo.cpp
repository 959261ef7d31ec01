/*
 * Records where a tree object sits and how it is placed, reading everything in the constructor so
 * that later edits to the tree leave the record unchanged. GOUndoEntry compares two such records
 * of one object to decide what to move.
 */
#include "document/objects/GOPositionInfo.h"

#include "document/objects/GroupRoot.h"
#include "document/objects/TransformObject.h"
#include "raster/HVAffineTransform.h"

GOPositionInfo::GOPositionInfo() = default;

GOPositionInfo::GOPositionInfo(const std::shared_ptr<GroupObject>& object) : object_(object) {
  if (!object_) return;
  if (GroupRoot* group = object_->supergroup()) {
    parent_ = std::static_pointer_cast<GroupRoot>(group->weak_from_this().lock());
    index_ = group->indexOfLayer(object_.get());
  }
  if (auto* placed = dynamic_cast<TransformObject*>(object_.get()))
    transform_ = std::make_shared<HVAffineTransform>(placed->transform());
}

int GOPositionInfo::size() const { return object_ ? object_->memorySize() : 0; }

bool GOPositionInfo::hasSameHierarchyAs(const GOPositionInfo& other) const {
  // The transform is left out on purpose: an object that was only moved or scaled counts as
  // unchanged here and stays in its group.
  return parent() == other.parent() && object_ == other.object_ && index_ == other.index_;
}

void GOPositionInfo::encodeWithCoder(Archiver& coder) const {
  coder.encodeConditionalObject(std::static_pointer_cast<const Archivable>(parent()));
  coder.encodeObject(object_);
  coder.encodeObject(transform_);
  coder.encodeInt(index_);
}

bool GOPositionInfo::initWithCoder(Unarchiver& coder) {
  auto parent = coder.decodeConditionalObject<GroupRoot>();
  auto object = coder.decodeObject<GroupObject>();
  auto transform = coder.decodeObject<HVAffineTransform>();
  const int32_t index = coder.decodeInt();
  // Fields are assigned only after all checks, so a failed read leaves the info as it was.
  if (coder.failed() || !object || index < -1) return false;
  parent_ = parent;
  object_ = std::move(object);
  transform_ = std::move(transform);
  index_ = index;
  return true;
}

OV_REGISTER_ARCHIVABLE(GOPositionInfo, 1)
