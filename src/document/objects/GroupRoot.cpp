/*
 * Keeps an ordered tree of shared children, answers questions about a subtree by asking each child
 * in turn, and holds the single pasteboard context. A child list and a child's parent link are
 * separate: insertion fills the list and then sets the link, while removal only erases the list
 * entry. For the pasteboard, setPBContext records view, selection and owner and registers with the
 * view's document. A notification from that document makes flushPasteboard call the owner's class
 * side, and unlisten empties the shared state again.
 */
#include "document/objects/GroupRoot.h"

#include <algorithm>

#include "platform/NotificationCenter.h"

namespace {

// The one pasteboard context of the program, shared by every kind of group.
struct PasteboardContext {
  // Shared ownership keeps the view alive until unlisten lets go of it or a later setPBContext
  // replaces it.
  std::shared_ptr<DocumentQuery> context;
  Pasteboard* pasteboard = nullptr;  // not owned
  GroupObjectList selection;
  // The class side asked to write the data; flushPasteboard falls back to the base class side when
  // this is null.
  GroupRoot::ClassSide* owner = nullptr;
};

PasteboardContext& pbContext() {
  static PasteboardContext* state = new PasteboardContext;  // alive for the whole run
  return *state;
}

// The context's registrations with the notification centre go by this name.
const void* observerOfDocuments() { return &pbContext(); }

const char* const kMayChange = "MayChange";
const char* const kDocDied = "DocDied";
const char* const kNewPasteboard = "NewPasteboard";

// Compares identity, not content, so a filter has to list the very nodes of the tree and not
// copies of them.
bool contains(const GroupObjectList& list, const GroupObject* object) {
  return std::any_of(list.begin(), list.end(), [object](const auto& o) { return o.get() == object; });
}

// Moves the pointers out of the source list, which must not be used afterwards; the callers pass
// temporaries.
void append(GroupObjectList& to, GroupObjectList&& more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

GroupRoot::GroupRoot(GroupRoot* supergroup) { setSupergroup(supergroup); }

// Both the child list and backLinks_ start empty: the nodes that point to the other group do not
// point to this one.
GroupRoot::GroupRoot(const GroupRoot& other) : GroupObject(other) {}

GroupRoot::~GroupRoot() {
  // Nodes that outlive the group (held by undo, engines, the pasteboard, or
  // removed earlier and kept) must not keep a link to it.
  for (GroupObject* node : backLinks_) node->supergroup_ = nullptr;
  backLinks_.clear();
}

// Sets only the parent link; callers put the child into layers_ themselves, or the two sides would
// disagree.
void GroupRoot::adopt(const std::shared_ptr<GroupObject>& child) { child->setSupergroup(this); }

// Copying

std::shared_ptr<GroupRoot> GroupRoot::copyWithoutChildren() const {
  return std::shared_ptr<GroupRoot>(new GroupRoot(*this));
}

// The node itself comes from the virtual copyWithoutChildren, so a derived kind stays its own kind
// at every depth. Pushing straight into layers_ skips insertLayer's subtree test, which fresh
// copies do not need.
std::shared_ptr<GroupObject> GroupRoot::copy() const {
  std::shared_ptr<GroupRoot> group = copyWithoutChildren();
  for (const auto& child : layers_) {
    std::shared_ptr<GroupObject> c = child->copy();
    group->layers_.push_back(c);
    group->adopt(c);
  }
  return group;
}

// The group it is called on is not looked up in the filter, only its descendants are. For G[A,
// H[B]], the filter {A, H} gives G[A], because H keeps no child and is dropped, and the filter {B}
// gives null, because H is not listed and its children are never reached.
std::shared_ptr<GroupRoot> GroupRoot::copyTreeWithFilter(const GroupObjectList& filter) const {
  std::shared_ptr<GroupRoot> group = copyWithoutChildren();
  for (const auto& child : layers_) {
    if (!contains(filter, child.get())) continue;
    std::shared_ptr<GroupObject> kept;
    if (const auto* nested = dynamic_cast<const GroupRoot*>(child.get()))
      kept = nested->copyTreeWithFilter(filter);
    else
      kept = child->copy();
    // A nested group that kept nothing comes back as null and must not enter the list.
    if (!kept) continue;
    group->layers_.push_back(kept);
    group->adopt(kept);
  }
  if (group->layers_.empty()) return nullptr;
  return group;
}

// Children

GroupObjectList GroupRoot::layers() const { return layers_; }

// The test against this is needed besides containsLayer, which does not count a group as part of
// itself. Null and refused objects leave the tree unchanged, without any report to the caller.
void GroupRoot::insertLayer(const std::shared_ptr<GroupObject>& object, int index) {
  // A group inside its own subtree would own itself and make every walk endless.
  if (!object || object.get() == this || object->containsLayer(this, true)) return;
  // With three children, 0 to 2 insert before the child at that index; 3, larger values and -1 all
  // append.
  if (index >= 0 && static_cast<size_t>(index) < layers_.size())
    layers_.insert(layers_.begin() + index, object);
  else
    layers_.push_back(object);
  adopt(object);
}

void GroupRoot::addLayer(const std::shared_ptr<GroupObject>& object) { insertLayer(object, -1); }

int GroupRoot::indexOfLayer(const GroupObject* object) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].get() == object) return static_cast<int>(i);
  return -1;
}

// The direct children are compared first, and only then is each child asked to search its own
// subtree.
bool GroupRoot::containsLayer(const GroupObject* object, bool deep) const {
  if (indexOfLayer(object) >= 0) return true;
  if (!deep) return false;
  return std::any_of(layers_.begin(), layers_.end(), [object](const auto& c) { return c->containsLayer(object, true); });
}

// A direct child is erased and the search ends there, with or without deep. Only when the object
// lies further down are the child groups walked.
bool GroupRoot::removeLayer(const GroupObject* object, bool deep) {
  if (!containsLayer(object, deep)) return false;
  const int index = indexOfLayer(object);
  if (index >= 0) {
    // This may drop the last reference to the object, so the raw pointer is not used after it.
    layers_.erase(layers_.begin() + index);
    return true;
  }
  const GroupObjectList children = layers_;  // keeps every child alive through the walk
  for (const auto& child : children) {
    if (!child->containsLayer(object, true)) continue;
    if (auto* nested = dynamic_cast<GroupRoot*>(child.get())) nested->removeLayer(object, true);
  }
  return true;
}

// Subtree queries

GroupObjectList GroupRoot::deepLayers() const {
  // For G[A, H[B]] the order is G, A, H, B, which is also the order of the rows from top to
  // bottom.
  GroupObjectList out{self()};
  for (const auto& child : layers_) append(out, child->deepLayers());
  return out;
}

// A group counts as active through its children, so a group with one active child is listed ahead
// of that child.
GroupObjectList GroupRoot::deepActiveLayers() const {
  GroupObjectList out = deepLayers();
  out.erase(std::remove_if(out.begin(), out.end(), [](const auto& o) { return !o->isActive(); }), out.end());
  return out;
}

// A collapsed group still lists itself but nothing below it, even where groups inside it are open.
GroupObjectList GroupRoot::collapsedLayers() const {
  GroupObjectList out{self()};
  if (!isCollapsed())
    for (const auto& child : layers_) append(out, child->collapsedLayers());
  return out;
}

// A fully highlighted group is listed together with its own descendants, so the result can hold a
// node and its parent. A caller that writes trees has to reduce it first, as
// GroupPasteboardSupport::outermost is there to do.
GroupObjectList GroupRoot::deepSelectedLayersInContext(const DocumentQuery* context) const {
  GroupObjectList out;
  for (const auto& child : layers_) {
    if (!child->areAllHighlightedInContext(context)) continue;  // partly highlighted gives nothing
    if (child->canBeNested()) out.push_back(child);
    append(out, child->deepSelectedLayersInContext(context));
  }
  return out;
}

// A fully highlighted group answers itself as one entry only if it has a parent; the root answers
// its highlighted children instead.
GroupObjectList GroupRoot::selectionInContext(const DocumentQuery* context) const {
  if (supergroup() && areAllHighlightedInContext(context)) return {self()};
  return deepSelectedLayersInContext(context);
}

// A child group counts as soon as anything inside it is highlighted, so the index may be that of a
// partly highlighted group.
int GroupRoot::minSelectedIndexInContext(const DocumentQuery* context) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i]->isHighlightedInContext(context)) return static_cast<int>(i);
  return -1;
}

bool GroupRoot::isHighlightedInContext(const DocumentQuery* context) const {
  return std::any_of(layers_.begin(), layers_.end(),
                     [context](const auto& c) { return c->isHighlightedInContext(context); });
}

bool GroupRoot::areAllHighlightedInContext(const DocumentQuery* context) const {
  // all_of is true for an empty list, so without this an empty group would count as fully
  // highlighted and enter selections.
  if (layers_.empty()) return false;
  return std::all_of(layers_.begin(), layers_.end(),
                     [context](const auto& c) { return c->areAllHighlightedInContext(context); });
}

QRectF GroupRoot::boundingBox() const {
  // The platform's union: an empty rectangle adds nothing.
  QRectF box;
  for (const auto& child : layers_) {
    const QRectF b = child->boundingBox();
    // Skipped explicitly because Qt's united ignores only null rectangles: a child at (0, 0) with
    // width 0 and height 5 would otherwise stretch the box to the origin. The negated comparisons
    // also turn away NaN sizes.
    if (!(b.width() > 0) || !(b.height() > 0)) continue;
    box = (box.width() > 0 && box.height() > 0) ? box.united(b) : b;
  }
  return box;
}

// When no child has an area the box is the default one, and the anchor becomes (0, 0).
void GroupRoot::recalc() { setAnchor(boundingBox().topLeft()); }  // top-left in Qt's terms is the minimum corner

// Flags and levels

bool GroupRoot::isActive() const {
  return std::any_of(layers_.begin(), layers_.end(), [](const auto& c) { return c->isActive(); });
}

// The group stores no flag of its own, so an empty group stays inactive whatever is passed.
void GroupRoot::setIsActive(bool active) {
  for (const auto& child : layers_) child->setIsActive(active);
}

void GroupRoot::collapse(bool collapsed, bool deep) {
  GroupObject::collapse(collapsed, deep);
  if (deep)
    for (const auto& child : layers_) child->collapse(collapsed, true);
}

// Follows parent links and not child lists, so a removed group still counts its former parent
// while that one lives.
int GroupRoot::level() const { return supergroup() ? supergroup()->level() + 1 : 0; }

bool GroupRoot::canBeNested() const { return true; }

// Tells whether the group has children, not whether it sits inside another group.
bool GroupRoot::isNested() const { return !layers_.empty(); }

std::string GroupRoot::description() const {
  std::string out = "(";
  for (size_t i = 0; i < layers_.size(); ++i) {
    if (i) out += ", ";
    out += layers_[i]->description();
  }
  return out + ")";
}

void GroupRoot::drawAtZoom(QPainter& painter, double zoom, const QRectF& visibleRect, DocumentQuery* context) {
  const GroupObjectList children = layers_;  // drawing may not change the tree under us
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->drawAtZoom(painter, zoom, visibleRect, context);
}

// Moving objects

void GroupRoot::moveLayers(const GroupObjectList& objects, DocumentQuery* fromContext, GroupRoot* toGroup,
                           DocumentQuery* toContext, int index) {
  // Both views are told before the first removal, while the tree is still in its old state.
  if (fromContext) fromContext->notifyMayChange();
  if (toContext) toContext->notifyMayChange();
  for (const auto& object : objects)
    if (object && object->supergroup()) object->supergroup()->removeLayer(object.get(), false);
  // The index counts in the list after the removal: moving A of [A, B, C] to index 2 of the same
  // group first leaves [B, C], then appends, giving [B, C, A].
  insertAt(objects, toGroup, toContext, index);
}

void GroupRoot::addLayers(const GroupObjectList& objects, GroupRoot* toGroup, DocumentQuery* context, int index) {
  if (context) context->notifyMayChange();
  insertAt(objects, toGroup, context, index);
}

void GroupRoot::insertAt(const GroupObjectList& objects, GroupRoot* toGroup, DocumentQuery* context, int index) {
  if (index < 0 || !toGroup) return;
  DocumentQuery* view = context ? context->viewController() : nullptr;
  // Raising the index with each object keeps their order: X and Y put at 1 into [P, Q] give [P, X,
  // Y, Q].
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i]) continue;
    toGroup->insertLayer(objects[i], index + static_cast<int>(i));
    // The whole subtree is passed, so the view also gets the nodes inside a moved group.
    if (view) view->makeActive(objects[i]->deepLayers());
  }
}

// The pasteboard context

void GroupRoot::setPBContext(const std::shared_ptr<DocumentQuery>& context, Pasteboard* pasteboard) {
  PasteboardContext& pb = pbContext();
  pb.context = context;
  pb.pasteboard = pasteboard;
  if (!context) return;
  if (supergroup() && areAllHighlightedInContext(context.get()))
    pb.selection = {self()};  // a nested group selected as a whole goes as a group
  else if (isHighlightedInContext(context.get()))
    pb.selection = deepSelectedLayersInContext(context.get());
  else
    pb.selection = deepActiveLayers();  // nothing selected: every active object
  // groupClass is virtual, so a later flush reaches the class side of this object's kind and not
  // the base.
  pb.owner = &groupClass();

  // Before the copy's document changes or closes, its data is written.
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // Drops the registrations for the previous document, whose changes no longer concern the
  // pasteboard.
  center.removeObserver(observerOfDocuments());
  if (const Document* document = context->document()) {  // no sender would mean every sender
    auto flush = [](const Notification& n) { GroupRoot::flushPasteboard(n); };
    center.addObserver(observerOfDocuments(), kMayChange, document, flush);
    center.addObserver(observerOfDocuments(), kDocDied, document, flush);
  }
  // Posted once the fields are set, so an observer that asks context() or pbSelection() gets the
  // new values.
  center.postNotificationName(kNewPasteboard, pasteboard);
}

Pasteboard* GroupRoot::pasteboard() { return pbContext().pasteboard; }

std::shared_ptr<DocumentQuery> GroupRoot::context() { return pbContext().context; }

GroupObjectList GroupRoot::pbSelection() { return pbContext().selection; }

GroupRoot::ClassSide* GroupRoot::contextOwner() { return pbContext().owner; }

void GroupRoot::flushPasteboard(const Notification& notification) {
  PasteboardContext& pb = pbContext();
  // Without the sender test, a context that has no document would match a notification that has no
  // sender.
  if (!pb.context || !notification.object) return;
  // Only the addresses are compared, so other documents cannot end this context.
  if (static_cast<const void*>(pb.context->document()) != notification.object) return;
  (pb.owner ? pb.owner : &classSide())->flushPBContents();
}

void GroupRoot::unlisten() {
  PasteboardContext& pb = pbContext();
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // Posted while the fields are still filled, so observers can read the context that is about to
  // end.
  center.postNotificationName(kNewPasteboard, pb.pasteboard);
  // Taken out first: letting go of the context may run the view's code.
  GroupObjectList selection = std::move(pb.selection);
  pb.selection.clear();
  center.removeObserver(observerOfDocuments());
  // The local pointer is released on return, when the shared fields are already empty; view code
  // that runs then finds no context left.
  std::shared_ptr<DocumentQuery> context = std::move(pb.context);
  pb.context.reset();
  pb.pasteboard = nullptr;
  pb.owner = nullptr;
}

// Created on first use and never deleted, so the raw owner pointer in the context stays valid.
GroupRoot::ClassSide& GroupRoot::classSide() {
  static ClassSide* side = new ClassSide;
  return *side;
}

GroupRoot::ClassSide& GroupRoot::groupClass() const { return classSide(); }

void GroupRoot::ClassSide::flushPBContents() { GroupRoot::unlisten(); }

void GroupRoot::ClassSide::pasteboardProvideDataForType(Pasteboard&, const std::string&) {}

// Once another owner has the pasteboard the promised data is no longer wanted, so the context ends
// without writing.
void GroupRoot::ClassSide::pasteboardChangedOwner(Pasteboard&) { GroupRoot::unlisten(); }

GroupObjectList GroupRoot::ClassSide::objectFromPasteboard(Pasteboard&) { return {}; }

GroupObjectList GroupRoot::ClassSide::objectRefFromPasteboard(Pasteboard&) { return {}; }

bool GroupRoot::ClassSide::canInitWithPasteboard(Pasteboard&) { return false; }

// Gives 1 | 4 = 5 inside the application and 1 towards others.
int GroupRoot::ClassSide::draggingSourceOperationMaskForLocal(bool local) {
  return local ? (kDragOperationCopy | kDragOperationGeneric) : kDragOperationCopy;
}

bool GroupRoot::ClassSide::ignoreModifierKeysWhileDragging() { return false; }

// Archiving

void GroupRoot::encodeWithCoder(Archiver& coder) const {
  // The base fields come first, then the children; initWithCoder reads in the same order.
  GroupObject::encodeWithCoder(coder);
  coder.encodeObjects(layers_);
}

bool GroupRoot::initWithCoder(Unarchiver& coder) {
  if (!GroupObject::initWithCoder(coder)) return false;
  GroupObjectList children = coder.decodeObjects<GroupObject>();
  if (coder.failed()) return false;
  layers_.clear();
  for (auto& child : children) {
    // A node in two groups (or twice in one) is no tree, and sharing lets a
    // small archive stand for an exponentially large one.
    if (child->supergroup()) return false;
    layers_.push_back(child);
    // Adopting inside the loop is what makes the test above work: for the children [A, A], the
    // first pass links A and the second finds the link and fails. After a failure the group may
    // hold some of the children.
    adopt(child);
  }
  return true;
}

OV_REGISTER_ARCHIVABLE(GroupRoot, 0, GroupObject)
