#include "document/selections/MarqueeGroup.h"

#include "document/selections/MarqueeGroupPasteboard.h"
#include "document/masks/IntensityMap.h"
#include "document/selections/Marquee.h"
#include "document/masks/MaskGroup.h"

MarqueeGroup::MarqueeGroup(GroupRoot* supergroup) : GroupRoot(supergroup) {}

MarqueeGroup::MarqueeGroup(const MarqueeGroup& other) : GroupRoot(other), marqueeType_(other.marqueeType_) {}

MarqueeGroup::~MarqueeGroup() {
  // Pending data is written while the objects it names still exist, and the
  // one context ends. A pending copy of layers writes its own data first
  // rather than being dropped.
  GroupRoot::ClassSide* owner = GroupRoot::contextOwner();
  (owner ? *owner : classSide()).flushPBContents();
}

std::shared_ptr<GroupRoot> MarqueeGroup::copyWithoutChildren() const {
  return std::shared_ptr<GroupRoot>(new MarqueeGroup(*this));
}

void MarqueeGroup::empty() {
  for (const auto& child : layers()) removeLayer(child.get(), false);
}

namespace {
int typeOf(const GroupObject& o) {
  if (auto* m = dynamic_cast<const Marquee*>(&o)) return m->marqueeType();
  if (auto* g = dynamic_cast<const MarqueeGroup*>(&o)) return g->marqueeType();
  return -1;
}

std::shared_ptr<Mask> maskOf(const GroupObject& o, const LayerPlacement& layer) {
  if (auto* m = dynamic_cast<const Marquee*>(&o)) return m->maskForLayer(layer);
  // A nested group only chooses the pass; inside it the members keep their
  // own types and act on the parent's weights directly. Its mask group keeps
  // the add type, so it widens the parent's bounds by its own and clears
  // nothing outside them.
  if (auto* g = dynamic_cast<const MarqueeGroup*>(&o)) return g->maskForLayer(layer);
  return nullptr;
}
}  // namespace

std::shared_ptr<Mask> MarqueeGroup::maskForLayer(const LayerPlacement& layer) const {
  const GroupObjectList members = layers();
  if (members.empty()) return std::make_shared<Mask>(0, 0, layer.pixelsWide, layer.pixelsHigh);
  bool anyAdd = false;
  for (const auto& m : members)
    if (typeOf(*m) == Marquee::kAdd) anyAdd = true;
  auto group = std::make_shared<MaskGroup>();
  // Without an add member, the others cut into the whole layer.
  if (!anyAdd) group->addMask(std::make_shared<Mask>(0, 0, layer.pixelsWide, layer.pixelsHigh));
  for (int type = Marquee::kAdd; type <= Marquee::kIntersect; ++type)
    for (const auto& m : members)
      if (typeOf(*m) == type) {
        std::shared_ptr<Mask> mask = maskOf(*m, layer);
        // A selection that covers none of the layer still intersects: it leaves nothing.
        if (!mask && type == Marquee::kIntersect) {
          mask = std::make_shared<Mask>(0, 0, 0, 0);
          mask->setMarqueeType(Marquee::kIntersect);
        }
        group->addMask(mask);
      }
  return group->collapse();
}

QImage MarqueeGroup::iconWithSizeForFrame(QSizeF size, const QRectF& frame) const {
  std::vector<std::shared_ptr<Marquee>> marquees;
  for (const auto& m : layers())
    if (auto marquee = std::dynamic_pointer_cast<Marquee>(m)) marquees.push_back(marquee);
  return Marquee::iconWithSizeForMarquees(size, marquees, frame);
}

QImage MarqueeGroup::iconWithSize(QSizeF size) { return iconWithSizeForFrame(size, boundingBox()); }

GroupRoot::ClassSide& MarqueeGroup::classSide() { return MarqueeGroupPasteboard::shared(); }

GroupRoot::ClassSide& MarqueeGroup::groupClass() const { return classSide(); }

void MarqueeGroup::encodeWithCoder(Archiver& coder) const {
  GroupRoot::encodeWithCoder(coder);
  coder.encodeInt(marqueeType_);
}

bool MarqueeGroup::initWithCoder(Unarchiver& coder) {
  if (!GroupRoot::initWithCoder(coder)) return false;
  marqueeType_ = coder.versionForClassName("MarqueeGroup") >= 1 ? coder.decodeInt() : 0;
  return !coder.failed();
}

void shrinkMap(std::shared_ptr<IntensityMap>& map, int& x, int& y) {
  x = y = 0;
  if (!map) return;
  const int w = map->width(), h = map->height();
  int left = 0, right = w - 1, bottom = 0, top = h - 1;
  bool doBottom = true, doTop = true, doLeft = true, doRight = true;
  while (doBottom || doTop || doLeft || doRight) {
    if (doBottom) {
      if (bottom < top && map->isZeroRow(bottom, left, right)) ++bottom;
      else doBottom = false;
    }
    if (doTop) {
      if (bottom < top && map->isZeroRow(top, left, right)) --top;
      else doTop = false;
    }
    if (doLeft) {
      if (left < right && map->isZeroCol(left, bottom, top)) ++left;
      else doLeft = false;
    }
    if (doRight) {
      if (left < right && map->isZeroCol(right, bottom, top)) --right;
      else doRight = false;
    }
  }
  const int nw = right - left + 1, nh = top - bottom + 1;
  if (nw != w || nh != h) {
    auto trimmed = map->intensityMapAt(left, bottom, nw, nh);
    if (!trimmed) return;
    map = std::move(trimmed);
    x = left;
    y = bottom;
  }
}

OV_REGISTER_ARCHIVABLE(MarqueeGroup, 1, GroupRoot, GroupObject)
