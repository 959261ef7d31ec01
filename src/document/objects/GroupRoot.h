#pragma once
// A group of the object tree: an ordered list of children (layers,
// selections or further groups), index 0 on top of the stacking order (drawn
// last, first in the object lists), and the answers to the tree queries for
// the whole subtree.
//
// The class side also holds the one pasteboard context of the program: the
// view and the objects of the last copy or drag of objects, whose data is
// written when the pasteboard asks for it, or at the latest when the
// context's document is about to change or closes. The kinds of groups
// (LayerGroup, MarqueeGroup) supply the data formats through their class
// side, a PasteboardOwner.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/objects/GroupObject.h"
#include "platform/Notification.h"
#include "platform/Pasteboard.h"

class GroupRoot : public GroupObject {
 public:
  // The class side of a kind of group: pasteboard owner and drag source.
  // Each kind has one instance (classSide()); the base writes no data.
  class ClassSide : public PasteboardOwner {
   public:
    virtual ~ClassSide() = default;
    // Writes what the kind owes the pasteboard, then ends the context.
    virtual void flushPBContents();
    void pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) override;
    void pasteboardChangedOwner(Pasteboard& pasteboard) override;  // ends the context
    // The objects the kind reads back from a pasteboard; empty when none.
    virtual GroupObjectList objectFromPasteboard(Pasteboard& pasteboard);
    virtual GroupObjectList objectRefFromPasteboard(Pasteboard& pasteboard);
    virtual bool canInitWithPasteboard(Pasteboard& pasteboard);
    // The platform's operation masks: copy and generic inside the
    // application, copy to another one.
    static constexpr int kDragOperationCopy = 1;
    static constexpr int kDragOperationGeneric = 4;
    virtual int draggingSourceOperationMaskForLocal(bool local);
    virtual bool ignoreModifierKeysWhileDragging();
  };

  explicit GroupRoot(GroupRoot* supergroup = nullptr);  // the parent is not told
  ~GroupRoot() override;

  // A deep copy: every child copied, in order, with the copy as its parent.
  std::shared_ptr<GroupObject> copy() const override;
  // A copy that keeps only the children in the filter, nested groups only
  // when they are in the filter themselves, copied with the same filter;
  // empty when nothing was kept.
  std::shared_ptr<GroupRoot> copyTreeWithFilter(const GroupObjectList& filter) const;

  // Children. layers() answers the children (index 0 on top).
  GroupObjectList layers() const override;
  size_t count() const { return layers_.size(); }
  // At the index when 0 <= index < count, else at the bottom; the object is
  // not removed from another group first. A group is never inserted into
  // itself or its own subtree.
  void insertLayer(const std::shared_ptr<GroupObject>& object, int index);
  void addLayer(const std::shared_ptr<GroupObject>& object);  // at the bottom
  int indexOfLayer(const GroupObject* object) const;          // -1: no direct child
  bool containsLayer(const GroupObject* object, bool deep) const override;
  // Removes a direct child, or with deep the object from every child group
  // that holds it; false when it is not in the searched tree. The removed
  // object keeps its parent link.
  bool removeLayer(const GroupObject* object, bool deep);

  // Subtree queries, children top first.
  GroupObjectList deepLayers() const override;  // pre-order, the group first
  GroupObjectList deepActiveLayers() const override;
  GroupObjectList collapsedLayers() const override;  // the rows of an outline list
  GroupObjectList deepSelectedLayersInContext(const DocumentQuery* context) const override;
  GroupObjectList selectionInContext(const DocumentQuery* context) const;
  int minSelectedIndexInContext(const DocumentQuery* context) const;
  bool isHighlightedInContext(const DocumentQuery* context) const override;
  bool areAllHighlightedInContext(const DocumentQuery* context) const override;
  QRectF boundingBox() const override;  // union of the children's
  void recalc();                        // anchor to the box's lower-left corner

  // Flags and levels.
  bool isActive() const override;  // any child active
  void setIsActive(bool active) override;  // passed to every child
  void collapse(bool collapsed, bool deep) override;
  int level() const override;  // 0 without a parent
  bool canBeNested() const override;
  bool isNested() const override;
  std::string description() const override;

  // Draws the children bottom first.
  void drawAtZoom(QPainter& painter, double zoom, const QRectF& visibleRect, DocumentQuery* context) override;

  // Moving rows of the object lists between groups and views.
  static void moveLayers(const GroupObjectList& objects, DocumentQuery* fromContext, GroupRoot* toGroup,
                         DocumentQuery* toContext, int index);
  static void addLayers(const GroupObjectList& objects, GroupRoot* toGroup, DocumentQuery* context, int index);

  // The pasteboard context. The caller has declared the types with this
  // kind's class side as the owner.
  void setPBContext(const std::shared_ptr<DocumentQuery>& context, Pasteboard* pasteboard);
  static Pasteboard* pasteboard();
  static std::shared_ptr<DocumentQuery> context();
  static GroupObjectList pbSelection();
  static ClassSide* contextOwner();
  // Observing "MayChange" and "DocDied" of the context's document: when the
  // notification comes from it, the owner writes its data now and the
  // context ends. setPBContext and unlisten post "NewPasteboard" with the
  // pasteboard.
  static void flushPasteboard(const Notification& notification);
  static void unlisten();

  static ClassSide& classSide();
  // This object's kind.
  virtual ClassSide& groupClass() const;

  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  // The node copy without children, of the kind of the group; each kind
  // with fields or a class side of its own answers its own.
  virtual std::shared_ptr<GroupRoot> copyWithoutChildren() const;
  GroupRoot(const GroupRoot& other);  // node fields only, no children

 private:
  friend class GroupObject;
  void adopt(const std::shared_ptr<GroupObject>& child);
  static void insertAt(const GroupObjectList& objects, GroupRoot* toGroup, DocumentQuery* context, int index);

  GroupObjectList layers_;
  // Every node whose parent link names this group (children and removed
  // nodes that kept the link), kept up to date by the nodes, so that the
  // links can be cleared when the group goes first.
  std::unordered_set<GroupObject*> backLinks_;
};
