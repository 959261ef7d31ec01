#pragma once
// A node of a document's layer tree or selection tree. The base answers
// every tree query for a leaf (a leaf is its own whole subtree); groups
// (GroupRoot) and transform objects (TransformObject) override them.
//
// Coordinates are document points, y upwards. A zoom is the view's
// magnification (1.0 = 100 %): n / zoom document points are n screen points.
// Drawing goes to the painter the view draws with, in document coordinates.
//
// Nodes are always owned by std::shared_ptr (make them with make_shared):
// the tree queries answer lists that include the node itself. A tree and the
// nodes linked into it are used from one thread (the main thread for a
// document's trees; an engine's private copy is a tree of its own).
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "document/documents/DocumentQuery.h"
#include "kit/HVFileWrapper.h"
#include "platform/Archiver.h"

class Document;
class GroupRoot;
class QPainter;

using GroupObjectList = std::vector<std::shared_ptr<GroupObject>>;

class GroupObject : public HVFileWrapper, public Archivable, public std::enable_shared_from_this<GroupObject> {
 public:
  GroupObject();  // name "", active, not collapsed, no parent
  ~GroupObject() override;

  // A copy of the node without a parent; kinds copy their own fields on top.
  virtual std::shared_ptr<GroupObject> copy() const;
  // Bytes the node holds beyond the tree (undo estimates memory with it).
  virtual int memorySize() const;

  // Tree links. The parent link is set by the group on insertion; setting it
  // here tells the group nothing.
  GroupRoot* supergroup() const { return supergroup_; }
  void setSupergroup(GroupRoot* group);
  // Removes the node from its parent's children (not from deeper groups).
  // The answer keeps the node alive for the caller, who may hold it only
  // through the tree; empty when the node had no parent.
  std::shared_ptr<GroupObject> removeFromSupergroup();
  // Indentation level in the object lists: a leaf answers its parent's level + 1.
  virtual int level() const;

  // Name, anchor and flags.
  void setName(const std::string& name);
  std::string name() const override;
  virtual std::string description() const;  // the name
  virtual void setAnchor(QPointF anchor);
  virtual QPointF anchor() const;
  virtual bool isActive() const;
  virtual void setIsActive(bool active);
  virtual void collapse(bool collapsed, bool deep);
  bool isCollapsed() const { return collapsed_; }
  virtual bool canBeNested() const;  // whether the node holds objects
  virtual bool isNested() const;

  // While set, tools are dragging objects and drawing leaves handles out.
  static void setIsCaching(bool caching);
  static bool isCaching();

  // Geometry and drawing.
  virtual QRectF boundingBox() const;  // the zero rectangle for a bare node
  virtual QRectF redrawFrame() const;  // what a view invalidates for the node
  virtual void centerForDocSize(QSizeF size);
  virtual void drawAtZoom(QPainter& painter, double zoom, const QRectF& visibleRect, DocumentQuery* context);
  virtual QImage iconWithSize(QSizeF size);  // null: a bare node has no icon
  // In the bounding box by the half-open point-in-rectangle rule.
  virtual bool isPointInObject(QPointF point, double zoom) const;
  // On the outline: a band one screen point wide inside the bounding box.
  virtual bool isPointOnObject(QPointF point, double zoom) const;

  // Tree queries; the context may be null (nothing is highlighted then).
  virtual bool isHighlightedInContext(const DocumentQuery* context) const;
  virtual bool areAllHighlightedInContext(const DocumentQuery* context) const;
  virtual GroupObjectList deepSelectedLayersInContext(const DocumentQuery* context) const;
  virtual GroupObjectList deepActiveLayers() const;
  virtual GroupObjectList layers() const;
  virtual GroupObjectList deepLayers() const;
  virtual GroupObjectList collapsedLayers() const;
  virtual bool containsLayer(const GroupObject* object, bool deep) const;

  // Archiving: origin, name, then the parent as a conditional object. Reading
  // leaves the node active and open; the group that holds it sets its parent.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;
  // The folder form of documents; only layers and selections write and read it.
  virtual bool archiveToPath(const std::string& path, bool compressed) const;
  static std::shared_ptr<GroupObject> unarchiveFromPath(const std::string& path, Document* document);

  // Bounds handles (category Knob), numbered row × 3 + column over the
  // bounding box: 0 lower-left, 1 bottom middle, 2 lower-right, 3 and 5 the
  // middles of the left and right edges, 6 upper-left ... 8 upper-right;
  // 4, the centre, is no handle.
  virtual int boundsKnobAtPoint(QPointF point, double zoom) const;  // -1: none
  virtual void drawKnobsWithZoom(QPainter& painter, double zoom) const;

 protected:
  // The node copy: every field but the parent link.
  GroupObject(const GroupObject& other);
  GroupObject& operator=(const GroupObject&) = delete;

  std::shared_ptr<GroupObject> self() const;

 private:
  friend class GroupRoot;

  // Single precision, like the platform's geometry.
  float originX_ = 0.0f;
  float originY_ = 0.0f;
  // The group that holds the node: a back pointer, not owning. The group
  // clears it when it goes away before the node does.
  GroupRoot* supergroup_ = nullptr;
  std::string name_;
  bool active_ = true;
  bool collapsed_ = false;

  static std::atomic<bool> caching_;
};
