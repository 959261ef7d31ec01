#pragma once
// An ordered list of masks combined span by span: the combined mask of a
// selection tree. Inside the group's bounds a span starts at 0 and every
// member, in list order, combines its own weights into it by its own type,
// so the order matters. The group's own transfer and intensity are never
// used; its own type only matters when it is a member of another group.
#include "document/masks/Mask.h"

#include <memory>
#include <vector>

class MaskGroup : public Mask {
 public:
  // Empty bounds that the members widen or narrow.
  MaskGroup();
  MaskGroup(int x, int y, int width, int height);

  // Appends a member (null is ignored). An add member widens the bounds to
  // the union, an intersect member narrows them to the intersection, a
  // subtract member leaves them alone.
  void addMask(std::shared_ptr<Mask> mask);
  int count() const { return int(list_.size()); }
  const std::vector<std::shared_ptr<Mask>>& list() const { return list_; }

  // Null without members, the single member itself, else this group (which
  // must then be held by a shared pointer).
  std::shared_ptr<Mask> collapse();

  void setUpMask() override;
  void getSpan(unsigned char* buffer, int x, int y, int count) const override;
  // A group inside a group: outside its bounds the buffer is zeroed only
  // for the intersect type; inside, the members combine straight into the
  // caller's buffer and the group's own type plays no part.
  void addSpan(unsigned char* buffer, int x, int y, int count) const override;

 private:
  std::vector<std::shared_ptr<Mask>> list_;
};
