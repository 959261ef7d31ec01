#pragma once
// The group node of the selection tree: every document's root of selections
// and the groups nested in the selection list. Turns the tree into the one
// mask an operation writes through: all add members first, then the
// subtract members, then the intersect members, each in list order.
#include "document/layers/LayerPlacement.h"
#include "document/objects/GroupRoot.h"

class Mask;
class IntensityMap;

class MarqueeGroup : public GroupRoot {
 public:
  explicit MarqueeGroup(GroupRoot* supergroup = nullptr);  // type add; the parent is not told
  ~MarqueeGroup() override;

  void empty();  // removes every member
  void setMarqueeType(int type) { marqueeType_ = type; }
  int marqueeType() const { return marqueeType_; }

  // The combined mask; the whole layer for an empty group, null when every
  // member renders to nothing.
  std::shared_ptr<Mask> maskForLayer(const LayerPlacement& layer) const;

  QImage iconWithSizeForFrame(QSizeF size, const QRectF& frame) const;
  QImage iconWithSize(QSizeF size) override;

  static ClassSide& classSide();
  ClassSide& groupClass() const override;

  // The group values, then the combine type (kept, so that a reloaded group
  // combines as the user set it).
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  MarqueeGroup(const MarqueeGroup& other);
  std::shared_ptr<GroupRoot> copyWithoutChildren() const override;

 private:
  int marqueeType_ = 0;
};

// Trims the map to the smallest rectangle outside which every weight is 0,
// never below 1 × 1; x and y answer the offset of the trimmed map in the old one.
void shrinkMap(std::shared_ptr<IntensityMap>& map, int& x, int& y);
