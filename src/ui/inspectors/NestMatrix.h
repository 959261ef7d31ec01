#pragma once
// The one-column list of an object list: a row per object, 32 high. A click
// means what its modifier keys and its zone say (the icon starts a drag,
// the status image toggles visibility, the rest selects); Delete removes
// the selected objects; objects dropped between rows are moved or copied
// to that place in the tree. The layer and selection matrices say which
// pasteboard types and which group class the drags use.
//
// Modifiers as Qt names them: Qt::ControlModifier is the command key,
// Qt::MetaModifier (or Alt) the control key.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/documents/DocumentQuery.h"
#include "document/objects/GroupRoot.h"

class NestCell;
class NestInspector;
class Pasteboard;
class QDrag;
class QLineEdit;
class QMimeData;

class NestMatrix : public QWidget {
 public:
  static constexpr int kRowHeight = 32;
  static constexpr int kSpacing = 1;
  static constexpr int kWidth = 200;
  static constexpr int kDragZoneLeft = 2;
  static constexpr int kDragZoneRight = 44;
  static constexpr int kStatusZone = 190;
  // The platform's operations: copy, and the generic move.
  static constexpr int kCopy = GroupRoot::ClassSide::kDragOperationCopy;
  static constexpr int kMove = GroupRoot::ClassSide::kDragOperationGeneric;

  explicit NestMatrix(QWidget* parent = nullptr);
  ~NestMatrix() override;

  void setController(NestInspector* controller) { controller_ = controller; }  // not owned
  NestInspector* controller() const { return controller_; }
  void setIsActive(bool flag) { active_ = flag; }
  // A disabled list (its document busy) still selects; only a drag start
  // is refused, with a beep.
  void setIsEnabled(bool flag) { listEnabled_ = flag; }
  bool isListEnabled() const { return listEnabled_; }

  // Rows.
  void renewRows(int count);
  int numberOfRows() const { return static_cast<int>(cells_.size()); }
  NestCell* cellAtRow(int row) const;
  QRect cellFrame(int row) const;
  // The row under a point; -1 below the last row or in the spacing.
  int rowAt(QPoint point) const;
  void sizeToCells();

  // The matrix selection: highlighted rows.
  void deselectAllCells();
  void selectCellAtRow(int row);
  void addSelection(int row);
  std::vector<int> selectedRows() const;
  int selectedRow() const;  // the first, -1 when none

  // Hooks of the two kinds of list.
  virtual std::vector<std::string> draggingSourceObjects() const { return {}; }
  virtual std::string refType() const { return {}; }
  virtual std::string reorderNotification() const { return {}; }
  virtual GroupRoot::ClassSide& rootEntryClass() const { return GroupRoot::classSide(); }
  virtual bool canReorder() const;
  // Copy and Cut while the list has the keyboard.
  virtual void copy() {}
  virtual void cut() {}

  // Dropping: 0 refuse, 1 copy only, 5 copy or move, at a point of the list.
  int checkDraggingAt(QPoint point);
  static int draggingMaskForPossible(int op, int mask);
  void drawDraggingMarkAt(QPoint point);
  void undrawDraggingMark();
  int hilitedCell() const { return hilitedCell_; }
  int draggingOrigin() const { return draggingOrigin_; }

  // Renaming in place.
  void editCellAtRow(int row);
  void endEditing();
  QLineEdit* fieldEditor() const { return editor_; }

  // The pasteboard every list drag is made on.
  static Pasteboard& dragPasteboard();
  // Runs a drag that was set up; QDrag::exec unless a test replaces it.
  using DragRunner = std::function<void(QDrag& drag)>;
  static void setDragRunner(DragRunner runner);
  // Data for a QDrag that reads the drag pasteboard's types lazily, and the
  // drag run with the operations of a mask (kCopy | kMove).
  static QMimeData* newDragData();
  static void runDrag(QDrag& drag, int mask);

 protected:
  virtual std::unique_ptr<NestCell> makeCell() const;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void startDragAtRow(int row, QPoint at);
  int draggingEntered(const QMimeData* data, QPoint point, int mask);
  int draggingUpdated(const QMimeData* data, QPoint point, int mask);
  void draggingExited();
  bool performDragOperation(const QMimeData* data, QPoint point, int mask);
  void redrawRow(int row);

  NestInspector* controller_ = nullptr;
  std::vector<std::unique_ptr<NestCell>> cells_;
  QLineEdit* editor_ = nullptr;
  int editedRow_ = -1;
  bool active_ = true;
  bool listEnabled_ = true;
  bool draggingOk_ = false;
  bool dupeAllowed_ = false;
  int draggingOrigin_ = 0;
  GroupObjectList dispLayers_;
  GroupObjectList dragLayers_;
  int hilitedCell_ = -1;
};
