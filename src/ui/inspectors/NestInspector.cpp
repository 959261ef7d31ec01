/*
 * Runs a list pane that mirrors the active view's object tree and carries out commands on it.
 * Subclasses say which tree, selection and group type are meant; this code flattens the tree into
 * rows and copies the view's selection onto them. The view's selection is the authority: row
 * clicks change the view first and the matrix is then marked from it. Structural commands follow
 * one order: announce the change, snapshot the objects, alter the tree, snapshot again, notify and
 * rebuild. buildInterface has to run before any other use, since the rest relies on the widgets it
 * makes.
 */
#include "ui/inspectors/NestInspector.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "document/documents/Document.h"
#include "document/layers/LayerEnvironment.h"
#include "document/objects/GOUndoEntry.h"
#include "document/objects/GroupRoot.h"
#include "engine/jobs/Scheduler.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/NestCell.h"
#include "ui/inspectors/NestMatrix.h"
#include "ui/window/DocView.h"
#include "raster/UndoHistory.h"
#include "ui/inspectors/RenameUndoEntry.h"

std::string localizedUi(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

QString localizedUiText(const char* key) { return QString::fromStdString(localizedUi(key)); }

// Only compares addresses and does not follow the pointer passed in, so an address that belongs to
// no open view simply gives null.
DocView* viewNamedBy(const void* object) {
  if (!object) return nullptr;
  for (DocView* each : DocView::views())
    if (object == each || object == static_cast<const void*>(each->window())) return each;
  return nullptr;
}

namespace {
// Objects match by identity; two with the same name or content are different.
bool contains(const GroupObjectList& list, const GroupObject* object) {
  return std::any_of(list.begin(), list.end(), [object](const auto& o) { return o.get() == object; });
}
}  // namespace

NestInspector::NestInspector() = default;
// The observers capture this object, so they must not outlive it.
NestInspector::~NestInspector() { NotificationCenter::defaultCenter().removeObserver(this); }

void NestInspector::buildInterface(const QString& name, NestMatrix* matrix) {
  box_ = new QWidget;
  box_->setObjectName(name);
  matrix_ = matrix;
  matrix_->setController(this);
  scroll_ = new QScrollArea(box_);
  scroll_->setObjectName(QStringLiteral("scroll"));
  // The scroll area takes ownership of the matrix, which is therefore deleted along with the box.
  scroll_->setWidget(matrix_);
  scroll_->setWidgetResizable(true);
  scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setBackgroundRole(QPalette::Button);
  scroll_->setMinimumWidth(NestMatrix::kWidth + 24);
  group_ = new QPushButton(QString::fromStdString(localizedUi("GroupButton")), box_);
  ungroup_ = new QPushButton(QString::fromStdString(localizedUi("UngroupButton")), box_);
  convert_ = new QPushButton(convertTitle(), box_);
  group_->setObjectName(QStringLiteral("group"));
  ungroup_->setObjectName(QStringLiteral("ungroup"));
  convert_->setObjectName(QStringLiteral("convert"));
  // A click on a button leaves the keyboard focus where it was.
  for (QPushButton* button : {group_, ungroup_, convert_}) button->setFocusPolicy(Qt::NoFocus);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  buttons->addWidget(group_);
  buttons->addWidget(ungroup_);
  buttons->addWidget(convert_);
  auto* layout = new QVBoxLayout(box_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(scroll_, 1);
  layout->addLayout(buttons);
  // The convert button is not connected here; a subclass that wants it to act connects it after
  // this call.
  connect(group_, &QPushButton::clicked, this, [this] { group(); });
  connect(ungroup_, &QPushButton::clicked, this, [this] { ungroup(); });
}

DocView* NestInspector::activeView() {
  // The application's context is the main window, which forwards to its view.
  DocumentQuery* context = LayerEnvironment::current().activeContext();
  // Both a missing context and a controller that is not a DocView give null, which callers take as
  // no active view.
  return context ? dynamic_cast<DocView*>(context->viewController()) : nullptr;
}

std::shared_ptr<DocumentQuery> NestInspector::sharedContext(DocView* view) {
  if (!view || !view->document()) return nullptr;
  for (const auto& controller : view->document()->documentViews())
    if (controller.get() == static_cast<DocumentWindowController*>(view))
      return std::shared_ptr<DocumentQuery>(controller, static_cast<DocumentQuery*>(view));
  return nullptr;
}

void NestInspector::activate() {
  auto& center = NotificationCenter::defaultCenter();
  // The three notices differ in cost: a selection change re-marks the rows, a context switch
  // rebuilds them, and a sent event just refreshes the buttons.
  center.addObserver(this, "LayerSelect", nullptr, [this](const Notification&) { autoselectNotified(); });
  center.addObserver(this, "ContextSwitch", nullptr, [this](const Notification&) { updateMainWindow(); });
  center.addObserver(this, "EventSent", nullptr, [this](const Notification&) { enableButtons(); });
  update();
}

void NestInspector::deactivate() { NotificationCenter::defaultCenter().removeObserver(this); }

GroupObjectList NestInspector::displayedList(DocView* view) const {
  if (!view || !view->document()) return {};
  std::shared_ptr<GroupRoot> root = rootOf(view->document());
  // Everything that works by row depends on this order, in which the root is row 0.
  return root ? root->deepLayers() : GroupObjectList{};  // the root first
}

std::shared_ptr<GroupObject> NestInspector::objectAtRow(int row) const {
  NestCell* cell = matrix_->cellAtRow(row);
  return cell ? cell->representedObject() : nullptr;
}

// Rows are made afresh each time; a cell's object goes with its cell.
void NestInspector::reloadWithContext(DocView* context) {
  // Remembered because renewing the rows can move the scroll bars; put back after sizeToCells,
  // when the matrix has its new size.
  const QPoint scrolled(scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value());
  if (!context) context = activeView();
  const GroupObjectList list = displayedList(context);
  matrix_->renewRows(static_cast<int>(list.size()));
  // One branch is a temporary, so this is a copy of the active list that lives to the end of the
  // method and not a reference into the view.
  const GroupObjectList& visible = context ? activeLayers(context) : GroupObjectList{};
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const auto& object = list[static_cast<size_t>(i)];
    // renewRows was asked for exactly this many rows, so a cell is expected for each index.
    NestCell& cell = *matrix_->cellAtRow(i);
    cell.setLevel(object->level());
    cell.setRepresentedObject(object);
    // The tag doubles as the root mark: NestCell draws tag 0 as shown whatever state is set below.
    cell.setTag(i);
    cell.setName(QString::fromStdString(object->name()));
    cell.setDescription(QString::fromStdString(object->description()));
    setSpecialAttributesToCell(cell, *object, context);
    cell.setLayerState(contains(visible, object.get()) ? 0 : 2);
  }
  matrix_->sizeToCells();
  autoselect();
  scroll_->horizontalScrollBar()->setValue(scrolled.x());
  scroll_->verticalScrollBar()->setValue(scrolled.y());
  enableButtons();
}

void NestInspector::updateMainWindow() {
  // Taken before the rows are replaced; the list holds shared pointers, so the objects survive the
  // old cells.
  const GroupObjectList kept = selectedObjects();
  reloadWithContext(activeView());
  selectLayers(kept);
  update();
}

void NestInspector::setIsEnabled(bool enabled) { matrix_->setIsEnabled(enabled); }

GroupObjectList NestInspector::selectedObjects() const {
  DocView* view = activeView();
  GroupObjectList selected;
  if (!view) return selected;
  const GroupObjectList& chosen = viewSelection(view);
  // Walking the displayed list gives the selection in row order, whatever order the view keeps it
  // in, and drops chosen objects that are not in this tree. selectedRoot and the removal loop
  // depend on that order.
  for (const auto& object : displayedList(view))
    if (contains(chosen, object.get())) selected.push_back(object);
  return selected;
}

std::shared_ptr<GroupRoot> NestInspector::selectedRoot() const {
  const GroupObjectList selected = selectedObjects();
  if (selected.empty()) return nullptr;
  // The search starts at the first selected row and climbs one level for each further object the
  // candidate does not contain. With siblings A and B in group G, A does not contain B, so the
  // candidate becomes G. If a group is selected along with its own members, the group itself stays
  // the candidate.
  GroupObject* candidate = selected.front().get();
  for (size_t i = 1; i < selected.size() && candidate; ++i)
    if (!candidate->containsLayer(selected[i].get(), true)) candidate = candidate->supergroup();
  // An object that cannot hold others gives way to its parent, so a single selected marquee or
  // layer yields the group around it.
  if (candidate && !candidate->canBeNested()) candidate = candidate->supergroup();
  if (!candidate) return nullptr;
  // The owning pointer is among the displayed rows.
  for (const auto& object : displayedList(activeView()))
    if (object.get() == candidate) return std::dynamic_pointer_cast<GroupRoot>(object);
  return nullptr;
}

void NestInspector::selectLayers(const GroupObjectList& objects) {
  if (!activeView()) return;
  // Marks rows only; the view's selection is not changed here, which is why this can be called
  // after a reload.
  matrix_->deselectAllCells();
  for (int row = 0; row < matrix_->numberOfRows(); ++row)
    if (contains(objects, matrix_->cellAtRow(row)->representedObject().get())) matrix_->addSelection(row);
  matrix_->update();
}

void NestInspector::autoselect() {
  selectLayers(selectedObjects());
  enableButtons();
}

void NestInspector::autoselectNotified() {
  autoselect();
  update();
}

// Row actions

void NestInspector::selectAtOffset(int row) {
  DocView* view = activeView();
  auto object = objectAtRow(row);
  if (!view || !object) return;
  // The view changes first, then autoselect reads the result back, so the rows show what the view
  // accepted.
  view->selectLayer(object);
  autoselect();
}

void NestInspector::toggleAtOffset(int row, bool on) {
  DocView* view = activeView();
  auto object = objectAtRow(row);
  if (!view || !object) return;
  view->toggleLayer(object, on);
  autoselect();
}

void NestInspector::makeExclusiveAtOffset(int row) {
  DocView* view = activeView();
  auto object = objectAtRow(row);
  if (!view || !object) return;
  // A group stands for its whole subtree, itself included; any other object stands for itself
  // alone.
  const GroupObjectList objects = object->canBeNested() ? object->deepLayers() : GroupObjectList{object};
  view->notifyMayChange();
  view->makeExclusive(objects);
  view->notifyDidRearrange();
  NotificationCenter::defaultCenter().postNotificationName("LayerSelect", this);
}

void NestInspector::cycleActivationAtOffset(int row) {
  DocView* view = activeView();
  NestCell* cell = matrix_->cellAtRow(row);
  if (!view || !cell) return;
  const GroupObjectList selected = selectedObjects();
  view->notifyMayChange();
  // The clicked row decides the direction, but the whole selection follows it. A click on a row in
  // state 2 makes all selected objects active, and one in state 0 hides them all, even those that
  // were hidden already.
  if (cell->layerState() == 1 || cell->layerState() == 2) view->makeActive(selected);
  else view->makeHidden(selected);
  view->notifyDidRearrange();
}

void NestInspector::selectLayer() {
  if (DocView* view = activeView()) view->displayView();
  NotificationCenter::defaultCenter().postNotificationName("LayerSelect", this);
}

void NestInspector::editName() {
  // The row is kept as a number because a rename ends in cellRenamedTo, which renews the rows; a
  // cell pointer would not last through that.
  const int row = matrix_->selectedRow();
  matrix_->endEditing();
  if (row >= 0) matrix_->editCellAtRow(row);
}

void NestInspector::cellRenamedTo(NestCell& cell, const QString& name) {
  DocView* view = activeView();
  // Object and new name are copied out of the arguments, since updateMainWindow at the end
  // replaces the cells. The caller must not use the cell after this returns.
  auto object = cell.representedObject();
  const std::string newName = name.toStdString();
  // An unchanged name stops here, so closing the editor without a change leaves no undo entry.
  if (!view || !view->document() || !object || object->name() == newName) return;
  // The entry has to be made before setName, while the object still has its old name to record.
  auto entry = std::make_shared<RenameUndoEntry>(object, object->name(), newName, localizedUi("RenameUndo"));
  entry->setDocument(view->document());
  object->setName(newName);
  view->document()->undoHistory().addUndoEntry(entry);
  view->document()->touch();
  updateMainWindow();
}

// Commands

bool NestInspector::isDocumentBusy() const {
  DocView* view = activeView();
  // With no view or document the answer is false, so callers test for the view themselves.
  return view && view->document() && Scheduler::sharedInstance().isOwnerBusy(view->document());
}

bool NestInspector::hasSelection() const { return !selectedObjects().empty(); }
bool NestInspector::canGroup() const { return activeView() && selectedObjects().size() > 1; }

bool NestInspector::canUngroup() const {
  if (!activeView()) return false;
  const GroupObjectList selected = selectedObjects();
  if (selected.empty()) return false;
  const auto& first = selected.front();
  const auto root = selectedRoot();
  // Three conditions: the first selected row is a group, it is not the root, and selectedRoot did
  // not have to climb above it. The last holds when the rest of the selection lies inside that
  // group.
  return first->canBeNested() && first->supergroup() && root.get() == first.get();
}

void NestInspector::enableButtons() {
  group_->setEnabled(canGroup());
  ungroup_->setEnabled(canUngroup());
  convert_->setEnabled(hasSelection());
}

std::optional<bool> NestInspector::validateMenuItem(int tag) const {
  switch (tag) {
    case -1: return true;
    case 0: case 2: case 3: case 4: return hasSelection();
    case 5: return canGroup();
    case 6: return canUngroup();
    // An empty result means that the tag is not one of this pane's, which differs from a known but
    // disabled item.
    default: return std::nullopt;
  }
}
void NestInspector::group() {
  DocView* view = activeView();
  const GroupObjectList selected = selectedObjects();
  // One object is enough here, although canGroup enables the button from two upwards.
  if (!view || selected.empty()) return;
  // Workers may be writing into the objects being moved.
  if (isDocumentBusy()) {
    QApplication::beep();
    return;
  }
  std::shared_ptr<GroupRoot> root = selectedRoot();
  if (!root) return;
  view->notifyMayChange();
  // Read while the members are still in the root; the new group goes in at this index after they
  // have left.
  const int index = root->minSelectedIndexInContext(view);
  std::shared_ptr<GroupRoot> made = makeGroup(root.get());
  made->setName(newGroupName());
  GroupObjectList members;
  // Only direct children of the root move. With A, B and C selected, where C lies inside A, just A
  // and B are moved and C comes along within A.
  for (const auto& object : selected)
    if (object->supergroup() == root.get()) members.push_back(object);
  GroupObjectList touched = members;
  // The new group is recorded although it is not in the tree yet, so that the entry covers its
  // insertion too.
  touched.push_back(made);
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  entry->preActionSnapshotWithObjects(touched);
  entry->setTitle(localizedUi("GroupUndo"));
  for (const auto& object : members) {
    root->removeLayer(object.get(), false);
    made->insertLayer(object, -1);
  }
  view->makeActive({made});
  root->insertLayer(made, index);
  entry->postActionSnapshot();
  // Selecting waits until the group is in the tree, because selectedObjects reports only displayed
  // objects.
  view->selectLayer(made);
  view->notifyDidRearrange();
  NotificationCenter::defaultCenter().postNotificationName("LayerSelect", this);
  updateMainWindow();
}

void NestInspector::ungroup() {
  DocView* view = activeView();
  // Checked again because the command can be called without going through the button's enabled
  // state.
  if (!canUngroup() || isDocumentBusy()) {
    QApplication::beep();
    return;
  }
  const auto group = std::dynamic_pointer_cast<GroupRoot>(selectedObjects().front());
  GroupRoot* parent = group ? group->supergroup() : nullptr;
  if (!group || !parent) return;
  const GroupObjectList siblings = parent->layers();
  // The group's own place among its siblings, found before it is removed, is where its members
  // will go.
  const int index = static_cast<int>(std::find(siblings.begin(), siblings.end(), group) - siblings.begin());
  view->notifyMayChange();
  // A copy, since the loop below takes the members out of the group one by one.
  GroupObjectList members = group->layers();
  GroupObjectList touched = members;
  touched.push_back(group);
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  entry->preActionSnapshotWithObjects(touched);
  entry->setTitle(localizedUi("UngroupUndo"));
  parent->removeLayer(group.get(), false);
  // Going backwards with a fixed index keeps the order. For members a, b, c and index 2, c goes in
  // at 2, then b at 2, then a at 2, which leaves a, b, c at 2, 3 and 4.
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    group->removeLayer(it->get(), false);
    parent->insertLayer(*it, index);
  }
  // By now the group is detached from its parent and its members have moved, so they are not
  // removed with it.
  view->document()->removeLayer(group);
  entry->postActionSnapshot();
  view->notifyDidRearrange();
  NotificationCenter::defaultCenter().postNotificationName("LayerSelect", this);
  updateMainWindow();
}

bool NestInspector::removeSelectedLayers() {
  DocView* view = activeView();
  const GroupObjectList selected = selectedObjects();
  // False means that nothing was changed: no view, a busy document or an empty selection.
  if (!view || isDocumentBusy() || selected.empty()) return false;
  view->notifyMayChange();
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  entry->preActionSnapshotWithObjects(selected);
  entry->setTitle(localizedUi("GORemoveUndo"));
  // The list has the root first, so working from the end takes the later rows before the ones
  // above them.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) view->document()->removeGroupObject(*it);
  entry->postActionSnapshot();
  view->notifyDidChange();
  updateMainWindow();
  return true;
}

bool NestInspector::duplicateSelectedLayers() {
  DocView* view = activeView();
  const GroupObjectList selected = selectedObjects();
  if (!view || isDocumentBusy() || selected.empty()) return false;
  view->notifyMayChange();
  GroupObjectList copies;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    std::shared_ptr<GroupObject> copy = (*it)->copy();
    // An object that gives no copy is passed over and the others are still duplicated.
    if (!copy) continue;
    // The shift keeps a copy from lying exactly on its original: an anchor at (30, 40) becomes
    // (40, 50).
    copy->setAnchor(copy->anchor() + QPointF(10, 10));
    // Inserting at the front undoes the backward walk, so the copies end up in the order of the
    // rows.
    copies.insert(copies.begin(), copy);
  }
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  // Taken before the copies join the document, so that the entry's earlier state is the one
  // without them.
  entry->preActionSnapshotWithObjects(copies);
  entry->setTitle(localizedUi("GODuplicateUndo"));
  for (const auto& copy : copies) view->document()->addGroupObject(copy);
  entry->postActionSnapshot();
  updateMainWindow();
  view->notifyDidChange();
  return true;
}
