#pragma once
// The shelf above the browser: a grid of 48 x 42-point boxes, each holding
// a shortcut to one entry or to a group of sibling entries of the window's
// set. A click selects a box's entries, a double click opens one action or
// engine in its inspector, a drag takes the shortcut off the shelf and
// carries the entries' references; references dropped on an empty box make
// a shortcut there, and a box holding one folder takes copies and moves.
// The boxes are kept in the set's shelf file through representation.
// Boxes are numbered down the columns, row 0 at the bottom. Main thread only.
#include <QFrame>
#include <QImage>

#include <map>
#include <optional>

#include "actionmanager/ActionReferenceSource.h"
#include "actionmanager/ObjMgrEntry.h"
#include "platform/PropertyList.h"

class ActionShelf : public QFrame, public ActionReferenceSource {
  Q_OBJECT

 public:
  static constexpr int kBoxWidth = 48;
  static constexpr int kBoxHeight = 42;

  struct Grid {
    int rows = 0, columns = 0;
    double boxWidth = 0, boxHeight = 0;
  };
  // The grid of a view of that size; no boxes when it holds no whole one.
  static Grid gridFor(QSizeF size);
  // The box under a point given with y growing upward from the bottom.
  static int boxForPoint(QPointF point, QSizeF size);
  // The width a tiled shelf keeps: whole columns.
  static double tiledWidth(double width);

  explicit ActionShelf(QWidget* parent = nullptr);
  ~ActionShelf() override;

  void setOwner(ActionManager* owner) { owner_ = owner; }  // not owned
  int visibleRows() const;
  int visibleColumns() const;
  // The box's rectangle in widget coordinates.
  QRectF boxRect(int box) const;
  // The box under a widget point; -1 outside the grid.
  int boxAt(QPointF point) const;

  // Box number -> array of full paths.
  PlistValue representation() const;
  // Paths that name no entry are skipped; each box keeps the siblings of
  // its first entry.
  void loadRepresentation(const PlistValue& info);
  void consistencyCheck();
  void reloadIcons();
  bool containsEntry(const ObjMgrEntry* entry) const;
  void removeEntry(const ObjMgrEntry* entry);
  // The entries the window removed, and what lies below them.
  void enginesRemoved(const ObjMgrEntryList& removed, const ActionManager* manager);
  const std::map<int, ObjMgrEntryList>& table() const { return table_; }
  // Puts the entries in a box, replacing what it held.
  void setBox(int box, const ObjMgrEntryList& entries);

  // What a drop of the data over the box would do: a link (a shortcut on
  // an empty box), a copy or a move (into a box's one folder), or nothing.
  Qt::DropAction draggingMask(const QMimeData* data, Qt::DropActions allowed, int box) const;
  bool performDrop(const QMimeData* data, Qt::DropActions allowed, int box);
  // The data a drag of the box carries; the box leaves the shelf.
  QMimeData* takeBoxForDrag(int box);

  // --- ActionReferenceSource ---
  ActionManager* owner() const override { return owner_; }
  std::vector<std::string> types() const override { return {kOMXReferenceType, kActionType, kFilenamesType}; }
  std::shared_ptr<ObjMgrEntry> absoluteRoot() const override;

  int selectedBox() const { return selBox_; }
  int dragBox() const { return dragBox_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void invalidateDragging();
  void drawBox(QPainter& painter, int box);
  std::vector<std::string> draggedPaths(const QMimeData* data) const;

  ActionManager* owner_ = nullptr;
  std::map<int, ObjMgrEntryList> table_;
  std::map<int, QImage> icons_;
  bool dragging_ = false;
  QImage dragImage_;
  int dragBox_ = -1;
  int selBox_ = -1;
  Qt::DropAction oldReturn_ = Qt::IgnoreAction;
  std::optional<std::vector<std::string>> dragRef_;
};
