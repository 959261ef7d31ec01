#pragma once
// One tree object's place at one moment: the group it sat in, its index
// there and a copy of its placement transform. Object-tree undo keeps two of
// these per object, from before and after an edit.
#include <memory>

#include "platform/Archiver.h"

class GroupObject;
class GroupRoot;
class HVAffineTransform;

class GOPositionInfo : public Archivable {
 public:
  GOPositionInfo();  // for archives
  // The object as it is now; the object is kept alive by the info.
  explicit GOPositionInfo(const std::shared_ptr<GroupObject>& object);

  const std::shared_ptr<GroupObject>& object() const { return object_; }
  // The group the object sat in (not retained); null when it never had one
  // or the group is gone. A removed object still names its former group.
  std::shared_ptr<GroupRoot> parent() const { return parent_.lock(); }
  // The index in the parent (0 on top); -1: not in the tree.
  int index() const { return index_; }
  // A copy of the object's transform, or null for objects without one.
  const std::shared_ptr<HVAffineTransform>& transform() const { return transform_; }

  int size() const;  // the object's memory size
  // Negative when this one comes first; out-of-tree infos (-1) come first.
  int compare(const GOPositionInfo& other) const { return index_ - other.index_; }
  bool hasSameHierarchyAs(const GOPositionInfo& other) const;

  // The parent (a back pointer), the object, the transform (may be nil), the index.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  std::shared_ptr<GroupObject> object_;
  std::weak_ptr<GroupRoot> parent_;  // not retained
  std::shared_ptr<HVAffineTransform> transform_;
  int index_ = -1;
};
