/*
 * Implements a tree node that behaves as a leaf: tree queries answer with the node itself or with
 * nothing. The link to the parent is kept on both sides, as supergroup_ here and as an entry in
 * the group's backLinks_, and setSupergroup() updates the two together. Hit tests and redraw areas
 * go through the virtual boundingBox(), so a kind that overrides it changes them as well.
 */
#include "document/objects/GroupObject.h"

#include <algorithm>

#include "document/objects/GroupRoot.h"

std::atomic<bool> GroupObject::caching_{false};

GroupObject::GroupObject() = default;

// The copy starts with a fresh enable_shared_from_this base and no parent, because no group lists
// it in backLinks_ yet. A kind adding fields must copy them itself.
GroupObject::GroupObject(const GroupObject& other)
    : HVFileWrapper(other),
      Archivable(other),
      std::enable_shared_from_this<GroupObject>(),
      originX_(other.originX_),
      originY_(other.originY_),
      supergroup_(nullptr),
      name_(other.name_),
      active_(other.active_),
      collapsed_(other.collapsed_) {}

// Takes the node out of the parent's backLinks_, which would otherwise keep a pointer to a
// destroyed node.
GroupObject::~GroupObject() { setSupergroup(nullptr); }

std::shared_ptr<GroupObject> GroupObject::copy() const {
  // The copy constructor is protected, so make_shared cannot reach it. Kinds must override copy(),
  // or the result is a bare GroupObject.
  return std::shared_ptr<GroupObject>(new GroupObject(*this));
}

int GroupObject::memorySize() const { return 0; }

std::shared_ptr<GroupObject> GroupObject::self() const {
  // shared_from_this() throws std::bad_weak_ptr when no shared_ptr owns the node, so this must not
  // be called from a constructor or destructor.
  return std::const_pointer_cast<GroupObject>(shared_from_this());
}

// Tree links

void GroupObject::setSupergroup(GroupRoot* group) {
  // Besides saving work, this keeps the erase and insert below for real changes of parent. The
  // group's list of children is not touched.
  if (supergroup_ == group) return;
  if (supergroup_) supergroup_->backLinks_.erase(this);
  supergroup_ = group;
  if (group) group->backLinks_.insert(this);
}

std::shared_ptr<GroupObject> GroupObject::removeFromSupergroup() {
  if (!supergroup_) return nullptr;
  // Held across the removal: the parent's array may have been the last owner.
  std::shared_ptr<GroupObject> keep = self();
  supergroup_->removeLayer(this, false);
  return keep;
}

int GroupObject::level() const { return supergroup_ ? supergroup_->level() + 1 : 1; }

// Name, anchor, flags

void GroupObject::setName(const std::string& name) { name_ = name; }

std::string GroupObject::name() const { return name_; }

std::string GroupObject::description() const { return name(); }

void GroupObject::setAnchor(QPointF anchor) {
  // Narrowing to float loses digits: above 16777216 not even every whole point can be stored, so
  // anchor() may differ slightly from what was set.
  originX_ = static_cast<float>(anchor.x());
  originY_ = static_cast<float>(anchor.y());
}

QPointF GroupObject::anchor() const { return QPointF(originX_, originY_); }

bool GroupObject::isActive() const { return active_; }

void GroupObject::setIsActive(bool active) { active_ = active; }

void GroupObject::collapse(bool collapsed, bool /*deep*/) { collapsed_ = collapsed; }

bool GroupObject::canBeNested() const { return false; }

bool GroupObject::isNested() const { return false; }

void GroupObject::setIsCaching(bool caching) { caching_ = caching; }

bool GroupObject::isCaching() { return caching_; }

// Geometry

QRectF GroupObject::boundingBox() const { return QRectF(); }

QRectF GroupObject::redrawFrame() const { return boundingBox(); }

void GroupObject::centerForDocSize(QSizeF size) { setAnchor(QPointF(size.width() / 2, size.height() / 2)); }

void GroupObject::drawAtZoom(QPainter&, double, const QRectF&, DocumentQuery*) {}

QImage GroupObject::iconWithSize(QSizeF) { return QImage(); }

namespace {
// The platform's rule: the minimum edges are inside, the maximum edges outside.
bool pointInRect(QPointF p, const QRectF& r) {
  return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}
}  // namespace

bool GroupObject::isPointInObject(QPointF point, double) const { return pointInRect(point, boundingBox()); }

// Inside the box but outside the box shrunk by one screen point. At zoom 2 the inset is 0.5, so in
// a box from 0 to 10, x = 0.25 is on the outline and x = 5 is not, if y is well inside.
bool GroupObject::isPointOnObject(QPointF point, double zoom) const {
  if (!isPointInObject(point, zoom)) return false;
  if (!(zoom > 0)) return false;  // no view magnifies by nothing
  const double inset = 1.0 / zoom;
  const QRectF inner = boundingBox().adjusted(inset, inset, -inset, -inset);
  // A box no wider or higher than two screen points has no interior left, so every point in it
  // counts as outline.
  if (!(inner.width() > 0) || !(inner.height() > 0)) return true;
  return !pointInRect(point, inner);
}

// Tree queries of a leaf

bool GroupObject::isHighlightedInContext(const DocumentQuery* context) const {
  if (!context) return false;
  const GroupObjectList& selected = context->selectedLayers();
  // Compares addresses, so a copy of a selected node is not highlighted.
  return std::any_of(selected.begin(), selected.end(), [this](const auto& o) { return o.get() == this; });
}

bool GroupObject::areAllHighlightedInContext(const DocumentQuery* context) const {
  return isHighlightedInContext(context);
}

GroupObjectList GroupObject::deepSelectedLayersInContext(const DocumentQuery* context) const {
  if (isHighlightedInContext(context)) return {self()};
  return {};
}

GroupObjectList GroupObject::deepActiveLayers() const {
  if (isActive()) return {self()};
  return {};
}

GroupObjectList GroupObject::layers() const { return {self()}; }

GroupObjectList GroupObject::deepLayers() const { return {self()}; }

GroupObjectList GroupObject::collapsedLayers() const { return {self()}; }

bool GroupObject::containsLayer(const GroupObject* object, bool) const { return object == this; }

// Archiving

void GroupObject::encodeWithCoder(Archiver& coder) const {
  // initWithCoder() must read these in the same order. The active and collapsed flags are not
  // written, which is why reading resets them.
  coder.encodeFloat(originX_);
  coder.encodeFloat(originY_);
  coder.encodeString(name_);
  coder.encodeConditionalObject(static_cast<const Archivable*>(supergroup_));
}

bool GroupObject::initWithCoder(Unarchiver& coder) {
  originX_ = coder.decodeFloat();
  originY_ = coder.decodeFloat();
  name_ = coder.decodeString();
  // Only checked for its kind: the group that reads this node as its child
  // sets the link, so no link can name a group that does not hold the node.
  coder.decodeConditionalObject<GroupRoot>();
  // Also drops a link the node had before reading, together with its entry in that group's
  // backLinks_.
  setSupergroup(nullptr);
  active_ = true;
  collapsed_ = false;
  return !coder.failed();
}

bool GroupObject::archiveToPath(const std::string&, bool) const { return false; }

std::shared_ptr<GroupObject> GroupObject::unarchiveFromPath(const std::string&, Document*) { return nullptr; }

OV_REGISTER_ARCHIVABLE(GroupObject, 0)
