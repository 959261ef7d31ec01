#include "document/LayerGroup.h"

LayerGroup::LayerGroup(GroupRoot* supergroup) : GroupRoot(supergroup) {}

LayerGroup::LayerGroup(const LayerGroup& other) : GroupRoot(other) {}

LayerGroup::~LayerGroup() = default;

std::shared_ptr<GroupRoot> LayerGroup::copyWithoutChildren() const {
  return std::shared_ptr<GroupRoot>(new LayerGroup(*this));
}

GroupRoot::ClassSide& LayerGroup::classSide() {
  // Its own, so that a copy of layers and one of selections are told apart.
  static ClassSide* side = new ClassSide;
  return *side;
}

GroupRoot::ClassSide& LayerGroup::groupClass() const { return classSide(); }

OV_REGISTER_ARCHIVABLE(LayerGroup, 0, GroupRoot, GroupObject)
