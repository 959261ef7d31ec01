#include "document/layers/LayerGroup.h"

#include "document/layers/LayerGroupPasteboard.h"

LayerGroup::LayerGroup(GroupRoot* supergroup) : GroupRoot(supergroup) {}

LayerGroup::LayerGroup(const LayerGroup& other) : GroupRoot(other) {}

LayerGroup::~LayerGroup() = default;

std::shared_ptr<GroupRoot> LayerGroup::copyWithoutChildren() const {
  return std::shared_ptr<GroupRoot>(new LayerGroup(*this));
}

GroupRoot::ClassSide& LayerGroup::classSide() {
  // Its own, so that a copy of layers and one of selections are told apart;
  // the tree's own flush before a change then writes the layers.
  return LayerGroupPasteboard::shared();
}

GroupRoot::ClassSide& LayerGroup::groupClass() const { return classSide(); }

QImage LayerGroup::iconWithSize(QSizeF size) { return LayerGroupPasteboard::iconWithSize(*this, size); }

OV_REGISTER_ARCHIVABLE(LayerGroup, 0, GroupRoot, GroupObject)
