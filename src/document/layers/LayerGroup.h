#pragma once
// The group node of the layer tree: a document's root layer group and the
// groups the user nests layers in. It behaves as every group does; its class
// side owns the layer pasteboard types.
#include <memory>

#include "document/objects/GroupRoot.h"

class LayerGroup : public GroupRoot {
 public:
  explicit LayerGroup(GroupRoot* supergroup = nullptr);  // the parent is not told
  ~LayerGroup() override;

  static ClassSide& classSide();
  ClassSide& groupClass() const override;

  // The group rendered through the environment's renderer (no cache).
  QImage iconWithSize(QSizeF size) override;

 protected:
  LayerGroup(const LayerGroup& other);
  std::shared_ptr<GroupRoot> copyWithoutChildren() const override;
};
