/*
 * Shows an inspector's object list as a column of cells and turns mouse, key and drag input on it
 * into calls to the controller. Highlights are kept in the cells, while the selection itself is
 * changed through the controller, so handlers often do both. A drag puts references to objects on
 * one shared pasteboard; the receiving list resolves them on entry, judges each position against
 * that snapshot, and changes the document only at the drop. The inline name editor is a temporary
 * child widget whose text goes to the controller when editing ends.
 */
#include "ui/inspectors/NestMatrix.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>

#include <algorithm>

#include "document/documents/Document.h"
#include "document/objects/GOUndoEntry.h"
#include "document/objects/GroupObject.h"
#include "document/objects/GroupPasteboardSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationQueue.h"
#include "platform/Pasteboard.h"
#include "ui/inspectors/NestCell.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/window/DocView.h"

namespace {

// The drag's data for Qt: the drag pasteboard's types, each read from the
// pasteboard (and so from its owner) only when a receiver asks.
class DragPasteboardData : public QMimeData {
 public:
  // Read live from the shared pasteboard, so the answer changes as soon as other types are
  // declared there.
  QStringList formats() const override {
    QStringList out;
    for (const std::string& type : NestMatrix::dragPasteboard().types()) out << QString::fromStdString(type);
    return out;
  }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    // Inside the application the drop targets read the objects or their
    // references; a file is asked for by another application, which gets
    // the image rather than an archive it cannot read.
    if (type.toStdString() == NSFilenamesPboardType)
      if (GroupRoot::ClassSide* owner = GroupRoot::contextOwner()) owner->draggingSourceOperationMaskForLocal(false);
    // A type without data becomes an invalid QVariant. Otherwise the byte array copies the bytes,
    // so the result does not depend on the pasteboard's buffer.
    auto data = NestMatrix::dragPasteboard().dataForType(type.toStdString());
    if (!data) return QVariant();
    return QByteArray(reinterpret_cast<const char*>(data->data()), static_cast<qsizetype>(data->size()));
  }
};

// One runner for the whole process, empty until setDragRunner fills it.
NestMatrix::DragRunner& dragRunner() {
  static NestMatrix::DragRunner runner;
  return runner;
}

// Other actions, such as a link, are dropped, so an offer of only those gives 0 and is refused.
int maskOf(Qt::DropActions actions) {
  return (actions & Qt::CopyAction ? NestMatrix::kCopy : 0) | (actions & Qt::MoveAction ? NestMatrix::kMove : 0);
}

// Takes a single operation: both bits together match neither test and give IgnoreAction. Callers
// holding a mask must split it first, as runDrag does.
Qt::DropAction actionOf(int op) {
  if (op == NestMatrix::kMove) return Qt::MoveAction;
  if (op == NestMatrix::kCopy) return Qt::CopyAction;
  return Qt::IgnoreAction;
}

// Compares by identity: an equal copy of an object does not count as contained.
bool contains(const GroupObjectList& list, const GroupObject* object) {
  return std::any_of(list.begin(), list.end(), [object](const auto& o) { return o.get() == object; });
}

}  // namespace

NestMatrix::NestMatrix(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);  // the list takes keys
  // Without the fill Qt would not paint the Window colour set below, and the gaps between rows
  // would show whatever lies behind.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Shadow));  // shows as the lines between rows
  setPalette(p);
  setMinimumWidth(kWidth);
  sizeToCells();
}

NestMatrix::~NestMatrix() = default;

// Shared by all lists, so a list can read a drag that another one started.
Pasteboard& NestMatrix::dragPasteboard() {
  static Pasteboard* pasteboard = new Pasteboard;  // lives as long as the process
  return *pasteboard;
}

void NestMatrix::setDragRunner(DragRunner runner) { dragRunner() = std::move(runner); }

// draggingEntered accepts only this kind of data, so a drag that does not come from startDragAtRow
// must carry it too. The caller owns the result.
QMimeData* NestMatrix::newDragData() { return new DragPasteboardData; }

void NestMatrix::runDrag(QDrag& drag, int mask) {
  // A file another application asked for has been read once the drag ends.
  const GroupPasteboardSupport::DragFiles dragFiles;
  // A runner replaces Qt's drag loop and gets no mask. In exec a missing bit becomes IgnoreAction,
  // which is zero and adds nothing: a mask of kCopy offers CopyAction alone. The result of exec is
  // not used, because the drop itself carries out the move.
  if (dragRunner()) dragRunner()(drag);
  else drag.exec(actionOf(mask & kCopy) | actionOf(mask & kMove), Qt::MoveAction);
}

std::unique_ptr<NestCell> NestMatrix::makeCell() const { return std::make_unique<NestCell>(); }

// A list without a controller counts as free to reorder. While the document is busy,
// checkDraggingAt offers copying only.
bool NestMatrix::canReorder() const { return !(controller_ && controller_->isDocumentBusy()); }

// Rows

void NestMatrix::renewRows(int count) {
  // Must come first: ending the edit looks up the edited cell by its row, and the cells are
  // replaced below. Highlights go with the old cells, and the height stays as it was until
  // sizeToCells runs.
  endEditing();
  cells_.resize(static_cast<size_t>(std::max(0, count)));
  for (auto& cell : cells_) cell = makeCell();
  hilitedCell_ = -1;
}

// Null for a row out of range. The drag mark relies on this when it asks for row -1 or the row
// after the last.
NestCell* NestMatrix::cellAtRow(int row) const {
  return row >= 0 && row < numberOfRows() ? cells_[static_cast<size_t>(row)].get() : nullptr;
}

QRect NestMatrix::cellFrame(int row) const { return QRect(0, row * (kRowHeight + kSpacing), width(), kRowHeight); }

// Gives -1 for the gap under a row as well as for points outside. If rows were 20 high with a
// spacing of 1, y = 45 would be row 2 (45 / 21), but y = 41 would be 20 into row 1, which is its
// gap.
int NestMatrix::rowAt(QPoint point) const {
  if (point.y() < 0 || point.x() < 0 || point.x() >= width()) return -1;
  const int row = point.y() / (kRowHeight + kSpacing);
  if (row >= numberOfRows() || point.y() - row * (kRowHeight + kSpacing) >= kRowHeight) return -1;
  return row;
}

void NestMatrix::sizeToCells() {
  const int rows = numberOfRows();
  // The last row has no gap below it: three rows of 20 with a spacing of 1 would need 62. The max
  // keeps an empty list at 0 rather than a negative height.
  setFixedHeight(std::max(0, rows * (kRowHeight + kSpacing) - kSpacing));
  update();
}

void NestMatrix::redrawRow(int row) {
  if (cellAtRow(row)) update(cellFrame(row));
}

// Selection

void NestMatrix::deselectAllCells() {
  for (auto& cell : cells_) cell->setHighlighted(false);
  update();
}

// Changes the highlight only. The view's selection follows from the controller's selectAtOffset,
// which the handlers here call next.
void NestMatrix::selectCellAtRow(int row) {
  deselectAllCells();
  addSelection(row);
}

void NestMatrix::addSelection(int row) {
  if (NestCell* cell = cellAtRow(row)) {
    cell->setHighlighted(true);
    redrawRow(row);
  }
}

// Rows come in ascending order, so selectedRow gives the topmost highlighted one.
std::vector<int> NestMatrix::selectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < numberOfRows(); ++i)
    if (cells_[static_cast<size_t>(i)]->isHighlighted()) rows.push_back(i);
  return rows;
}

int NestMatrix::selectedRow() const {
  const auto rows = selectedRows();
  return rows.empty() ? -1 : rows.front();
}

// Drawing

void NestMatrix::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  for (int row = 0; row < numberOfRows(); ++row) {
    const QRect frame = cellFrame(row);
    if (frame.intersects(dirty)) cells_[static_cast<size_t>(row)]->drawInteriorWithFrame(painter, frame);
  }
}

// Mouse and keys

void NestMatrix::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  const int row = rowAt(at);
  NestCell* cell = cellAtRow(row);
  // A press in a gap takes the focus but changes no selection.
  if (!cell || !controller_) return;
  endEditing();
  const Qt::KeyboardModifiers mods = event->modifiers();
  // Modifiers are tested before the zones, so an Alt click on the status zone makes the row
  // exclusive instead of cycling it. Qt maps the Command key to ControlModifier on macOS, and the
  // Control key to MetaModifier.
  if (mods & (Qt::MetaModifier | Qt::AltModifier)) {
    selectCellAtRow(row);
    controller_->selectAtOffset(row);
    controller_->makeExclusiveAtOffset(row);
  } else if (mods & Qt::ControlModifier) {
    selectCellAtRow(row);
    controller_->selectAtOffset(row);
    controller_->commandClickAtRow(row);
  } else if (at.x() >= kStatusZone) {
    selectCellAtRow(row);
    controller_->selectAtOffset(row);
    controller_->cycleActivationAtOffset(row);
  } else if (at.x() >= kDragZoneLeft && at.x() < kDragZoneRight) {
    // A disabled list refuses only the drag; the other clicks still reach the controller.
    if (!listEnabled_) {
      QApplication::beep();
      return;
    }
    // The drag starts on the press itself, without waiting for the pointer to move.
    startDragAtRow(row, at);
  } else {
    // Shift adds or removes this row and leaves the others; a plain click selects through
    // selectAtOffset. Both then send selectLayer.
    if (mods & Qt::ShiftModifier) controller_->toggleAtOffset(row, !cell->isHighlighted());
    else controller_->selectAtOffset(row);
    controller_->selectLayer();
  }
}

// The press before it selected the row; the second click renames.
void NestMatrix::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int row = rowAt(at);
  // Renaming needs an unmodified left double click between the drag and status zones; the keypad
  // flag is ignored. Anything else goes to QWidget, whose default handler calls mousePressEvent,
  // so a fast second click on the status zone cycles again.
  if (event->button() != Qt::LeftButton || !cellAtRow(row) || !controller_ || at.x() < kDragZoneRight ||
      at.x() >= kStatusZone || (event->modifiers() & ~Qt::KeypadModifier))
    return QWidget::mouseDoubleClickEvent(event);
  selectCellAtRow(row);
  controller_->selectAtOffset(row);
  controller_->editName();
}

bool NestMatrix::event(QEvent* event) {
  // The list's own copy and cut keys win over the Edit menu's, which work
  // from every window.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
      // Accepting the override makes Qt deliver the key to keyPressEvent instead of triggering the
      // menu's shortcut.
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void NestMatrix::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && controller_) {
    // The key is used up even when nothing could be removed; the beep is then the only response.
    if (!controller_->removeSelectedLayers()) QApplication::beep();
    return;
  }
  if (event->matches(QKeySequence::Copy)) return copy();
  if (event->matches(QKeySequence::Cut)) return cut();
  QWidget::keyPressEvent(event);
}

// Renaming

void NestMatrix::editCellAtRow(int row) {
  // Only one editor exists at a time, so an edit in another row is finished, and its name sent,
  // before this one begins.
  endEditing();
  NestCell* cell = cellAtRow(row);
  if (!cell) return;
  window()->raise();
  window()->activateWindow();
  cell->setEditable(true);
  editedRow_ = row;
  editor_ = new QLineEdit(this);
  editor_->setObjectName(QStringLiteral("fieldEditor"));
  editor_->setFont(NestCell::font());
  editor_->setFrame(false);
  editor_->setText(cell->name());
  editor_->setGeometry(cell->adjustTextRect(cellFrame(row)).toRect());
  editor_->selectAll();
  editor_->show();
  editor_->setFocus(Qt::OtherFocusReason);
  // editingFinished can come more than once, for Return and again on losing focus. The guard
  // covers a deleted editor, and the comparison ignores one that endEditing has already let go.
  QPointer<QLineEdit> guard(editor_);
  connect(editor_, &QLineEdit::editingFinished, this, [this, guard] {
    if (guard && guard == editor_) endEditing();
  });
  redrawRow(row);
}

void NestMatrix::endEditing() {
  if (!editor_) return;
  // The members are cleared before anything else happens, because hiding the editor can emit
  // editingFinished and the controller may reload the rows. Either way a nested call finds no
  // editor and returns.
  QLineEdit* editor = editor_;
  editor_ = nullptr;
  const int row = editedRow_;
  editedRow_ = -1;
  const QString text = editor->text();
  editor->hide();
  // Deletion is deferred because this can run inside the editor's own signal.
  editor->deleteLater();
  NestCell* cell = cellAtRow(row);
  if (!cell) return;
  cell->setEditable(false);
  redrawRow(row);
  // Sent even when the text is unchanged, and last, after the cell and the members are back in
  // their resting state.
  if (controller_) controller_->cellRenamedTo(*cell, text);
}

// Dragging out

void NestMatrix::startDragAtRow(int row, QPoint at) {
  selectCellAtRow(row);
  controller_->selectAtOffset(row);
  draggingOrigin_ = row;
  dupeAllowed_ = false;
  std::shared_ptr<GroupRoot> root = controller_->selectedRoot();
  DocView* view = NestInspector::activeView();
  // The row is already selected by now; without a root or an active view only the drag is dropped.
  if (!root || !view) return;
  Pasteboard& pasteboard = dragPasteboard();
  GroupRoot::ClassSide& side = root->groupClass();
  // Declares the types with the class side as owner; DragPasteboardData asks for the data itself
  // only when a receiver wants it.
  pasteboard.declareTypes(draggingSourceObjects(), &side);
  root->setPBContext(NestInspector::sharedContext(view), &pasteboard);

  auto* drag = new QDrag(this);
  drag->setMimeData(new DragPasteboardData);
  const QImage icon = cellAtRow(row)->icon();
  if (!icon.isNull()) {
    drag->setPixmap(QPixmap::fromImage(icon));
    drag->setHotSpot(QPoint(icon.width() / 2, icon.height() / 2));
  }
  (void)at;
  QPointer<NestMatrix> self(this);
  const int mask = side.draggingSourceOperationMaskForLocal(true);
  runDrag(*drag, mask);
  delete drag;
  pasteboard.declareTypes({}, nullptr);  // the drag has ended
}

// Dropping in

int NestMatrix::draggingMaskForPossible(int op, int mask) {
  const int m = op & mask;
  if (m & kMove) return kMove;
  if (m & kCopy) return kCopy;
  return 0;
}

int NestMatrix::checkDraggingAt(QPoint point) {
  int op = kCopy | kMove;
  // Row 0 is the root, which can be copied but not moved.
  if (draggingOrigin_ == 0 || !canReorder()) op = kCopy;
  const int row = rowAt(point);
  if (row != draggingOrigin_) dupeAllowed_ = false;
  if (row < 0 || row >= static_cast<int>(dispLayers_.size())) return 0;
  // A drop inserts at the target's place in its supergroup, and the root has none.
  if (row == 0) return 0;
  if (row == draggingOrigin_) return dupeAllowed_ ? kCopy : 0;
  const GroupObject* target = dispLayers_[static_cast<size_t>(row)].get();
  if (contains(dragLayers_, target)) return op;
  // A group cannot move into itself, but a copy of it can go there: dragging a group over one of
  // its members offers kCopy only. A target that is itself dragged was settled just above.
  for (const auto& dragged : dragLayers_)
    if (dragged->containsLayer(target, true)) return kCopy;
  return op;
}

void NestMatrix::drawDraggingMarkAt(QPoint point) {
  int r = rowAt(point);
  // In a gap or past the ends the nearest position is worked out from y. With rows of 20 and a
  // spacing of 1, y = 41 gives row 1 and an offset of 20, past the middle, so the mark goes before
  // row 2.
  if (r < 0) r = std::clamp(point.y() / (kRowHeight + kSpacing), 0, numberOfRows());
  const int within = point.y() - r * (kRowHeight + kSpacing);
  if (within > kRowHeight * 0.5) ++r;
  if (r == hilitedCell_) return;
  // The old mark goes first because old and new marks can share a row, whose new highlight would
  // otherwise be wiped.
  undrawDraggingMark();
  if (NestCell* cell = cellAtRow(r)) cell->setHasDragHighlight(1);
  if (NestCell* above = cellAtRow(r - 1)) above->setHasDragHighlight(2);
  redrawRow(r);
  redrawRow(r - 1);
  hilitedCell_ = r;
}

void NestMatrix::undrawDraggingMark() {
  if (hilitedCell_ < 0) return;
  // The mark spans two cells, the lower edge of one row and the upper edge of the next, so both
  // are cleared.
  for (int row : {hilitedCell_, hilitedCell_ - 1})
    if (NestCell* cell = cellAtRow(row)) {
      cell->setHasDragHighlight(0);
      redrawRow(row);
    }
  hilitedCell_ = -1;
}

// Only a drag of this process carries references that resolve; another
// process's data reads as nothing and is refused.
int NestMatrix::draggingEntered(const QMimeData* data, QPoint point, int mask) {
  draggingOk_ = false;
  dragLayers_.clear();
  dispLayers_.clear();
  const std::string type = refType();
  if (data && !type.empty() && data->hasFormat(QString::fromStdString(type)) &&
      dynamic_cast<const DragPasteboardData*>(data) && controller_) {
    // Resolved once here; updates and the drop reuse both lists until draggingExited empties them.
    dragLayers_ = rootEntryClass().objectRefFromPasteboard(dragPasteboard());
    dispLayers_ = controller_->displayedLayerList();
    draggingOk_ = !dragLayers_.empty();
    if (!draggingOk_) dispLayers_.clear();
  }
  const int op = draggingOk_ ? checkDraggingAt(point) : 0;
  if (op) drawDraggingMarkAt(point);
  return draggingMaskForPossible(op, mask);
}

int NestMatrix::draggingUpdated(const QMimeData* data, QPoint point, int mask) {
  int op = 0;
  // Depends on draggingEntered having accepted the drag; it does not resolve the references again.
  if (draggingOk_ && data && data->hasFormat(QString::fromStdString(refType()))) op = checkDraggingAt(point);
  if (!op) {
    undrawDraggingMark();
    return 0;
  }
  drawDraggingMarkAt(point);
  return draggingMaskForPossible(op, mask);
}

void NestMatrix::draggingExited() {
  draggingOk_ = false;
  dispLayers_.clear();
  dragLayers_.clear();
  undrawDraggingMark();
}

bool NestMatrix::performDragOperation(const QMimeData* data, QPoint point, int mask) {
  // Checks again at the drop point, and leaves exactly one operation or 0, so below anything but
  // kMove is a copy.
  const int op = draggingUpdated(data, point, mask);
  undrawDraggingMark();
  const int row = rowAt(point);
  DocView* view = NestInspector::activeView();
  if (!draggingOk_ || !op || !view || row < 0 || row >= static_cast<int>(dispLayers_.size())) {
    draggingExited();
    return op != 0;
  }
  const std::shared_ptr<GroupObject> target = dispLayers_[static_cast<size_t>(row)];
  GroupRoot* group = target->supergroup();
  if (!group) {
    draggingExited();
    return false;
  }
  const int index = group->indexOfLayer(target.get());
  // The view is told before the change and again after it, and the undo entry takes its snapshots
  // on either side of the change. Keep new edits between the two snapshots, or undo will not cover
  // them.
  view->notifyMayChange();
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  if (op == kMove) {
    entry->preActionSnapshotWithObjects(dragLayers_);
    entry->setTitle(localizedUi("GOReorderUndo"));
    GroupRoot::moveLayers(dragLayers_, view, group, view, index);
    Notification reordered;
    reordered.name = reorderNotification();
    reordered.object = this;
    // Waits until the application is idle, and coalesces by name, so several quick reorders lead
    // to one notification.
    NotificationQueue::defaultQueue().enqueueNotification(reordered,
                                                          NotificationQueue::PostWhenIdle,
                                                          NotificationQueue::CoalescingOnName);
  } else {
    // Reads new objects from the pasteboard, not the references in dragLayers_, so the originals
    // stay where they are.
    const GroupObjectList copies = rootEntryClass().objectFromPasteboard(dragPasteboard());
    entry->preActionSnapshotWithObjects(copies);
    entry->setTitle(localizedUi("GOAddUndo"));
    GroupRoot::addLayers(copies, group, view, index);
  }
  entry->postActionSnapshot();
  view->notifyDidRearrange();
  // Comes last because it empties dragLayers_, which the move above still needs.
  draggingExited();
  return true;
}

void NestMatrix::dragEnterEvent(QDragEnterEvent* event) {
  const int op = draggingEntered(event->mimeData(), event->position().toPoint(), maskOf(event->possibleActions()));
  // Entered even when refused here, so that moving on to a good row is seen.
  event->setDropAction(op ? actionOf(op) : Qt::IgnoreAction);
  event->accept();
}

void NestMatrix::dragMoveEvent(QDragMoveEvent* event) {
  const int op = draggingUpdated(event->mimeData(), event->position().toPoint(), maskOf(event->possibleActions()));
  if (!op) return event->ignore();
  event->setDropAction(actionOf(op));
  event->accept();
}

void NestMatrix::dragLeaveEvent(QDragLeaveEvent* event) {
  draggingExited();
  event->accept();
}

void NestMatrix::dropEvent(QDropEvent* event) {
  const int mask = maskOf(event->possibleActions());
  // Checked before performing, so a refused drop clears the drag state and is reported to the
  // source as ignored.
  const int op = draggingUpdated(event->mimeData(), event->position().toPoint(), mask);
  if (!op) {
    draggingExited();
    return event->ignore();
  }
  event->setDropAction(actionOf(op));
  if (performDragOperation(event->mimeData(), event->position().toPoint(), mask)) event->accept();
  else event->ignore();
}
