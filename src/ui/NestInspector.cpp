/*
 * Shows a document's object tree as a list and runs grouping, removal and duplication on the
 * objects chosen in it. The selection itself lives in the view: a click is written to the view,
 * and the commands read it back from there in row order. An edit tells the view first, takes an
 * undo snapshot, changes the document, takes the second snapshot, and finishes by notifying the
 * view and rebuilding the list. A LayerSelect notification from another sender also causes a
 * rebuild.
 */
#include "ui/NestInspector.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "document/Document.h"
#include "document/GOUndoEntry.h"
#include "document/GroupRoot.h"
#include "document/LayerEnvironment.h"
#include "engine/Scheduler.h"
#include "platform/NotificationCenter.h"
#include "ui/DocView.h"

std::string localizedUi(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

namespace {
bool contains(const GroupObjectList& list, const GroupObject* object) {
  return std::any_of(list.begin(), list.end(), [object](const auto& o) { return o.get() == object; });
}
}  // namespace

NestInspector::NestInspector() = default;
// The observer callbacks capture this, so they must not outlive the controller.
NestInspector::~NestInspector() { NotificationCenter::defaultCenter().removeObserver(this); }

// Called from a subclass constructor, because convertTitle() is pure virtual and has no body to
// run while the base is being built. Until this has run, the list and button pointers are null.
void NestInspector::buildInterface(const QString& name) {
  box_ = new QWidget;
  box_->setObjectName(name);
  matrix_ = new QTreeWidget(box_);
  matrix_->setHeaderHidden(true);
  matrix_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  matrix_->setRootIsDecorated(true);
  group_ = new QPushButton(QString::fromStdString(localizedUi("GroupButton")), box_);
  ungroup_ = new QPushButton(QString::fromStdString(localizedUi("UngroupButton")), box_);
  convert_ = new QPushButton(convertTitle(), box_);
  group_->setObjectName(QStringLiteral("group"));
  ungroup_->setObjectName(QStringLiteral("ungroup"));
  convert_->setObjectName(QStringLiteral("convert"));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  buttons->addWidget(group_);
  buttons->addWidget(ungroup_);
  buttons->addWidget(convert_);
  auto* layout = new QVBoxLayout(box_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(matrix_, 1);
  layout->addLayout(buttons);
  connect(group_, &QPushButton::clicked, this, [this] { group(); });
  connect(ungroup_, &QPushButton::clicked, this, [this] { ungroup(); });
  connect(matrix_, &QTreeWidget::itemSelectionChanged, this, [this] { selectionFromList(); });
}

DocView* NestInspector::activeView() {
  // The application's context is the main window, which forwards to its view.
  DocumentQuery* context = LayerEnvironment::current().activeContext();
  // Null when there is no context or its controller is not a DocView, so callers test the result.
  return context ? dynamic_cast<DocView*>(context->viewController()) : nullptr;
}

void NestInspector::activate() {
  NotificationCenter::defaultCenter().addObserver(this, "EventSent", nullptr, [this](const Notification&) { enableButtons(); });
  NotificationCenter::defaultCenter().addObserver(this, "LayerSelect", nullptr,
                                                  [this](const Notification& n) {
                                                    // Its own notification is skipped: reacting to it
                                                    // would rebuild the tree in the middle of handling a
                                                    // click in that tree.
                                                    if (n.object != this) updateMainWindow();
                                                  });
}

void NestInspector::deactivate() { NotificationCenter::defaultCenter().removeObserver(this); }

GroupObjectList NestInspector::displayedList(DocView* view) const {
  GroupObjectList list;
  if (!view || !view->document()) return list;
  std::shared_ptr<GroupRoot> root = rootOf(view->document());
  if (!root) return list;
  return root->deepLayers();  // the root first
}

void NestInspector::reloadWithContext(DocView* context) {
  // setSelected() fires itemSelectionChanged at once; without this flag selectionFromList() would
  // write the half-filled list back to the view as its new selection.
  reloading_ = true;
  matrix_->clear();
  rows_ = displayedList(context);
  std::map<const GroupObject*, QTreeWidgetItem*> items;
  for (const auto& object : rows_) {
    // The parent's item is found only if its row came earlier, so this depends on groups being
    // listed before their members. The root, having no listed supergroup, becomes a top-level
    // item.
    auto* parent = object->supergroup() ? items[object->supergroup()] : nullptr;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(matrix_);
    item->setText(0, QString::fromStdString(object->name()));
    items[object.get()] = item;
    if (context && contains(viewSelection(context), object.get())) item->setSelected(true);
  }
  matrix_->expandAll();
  reloading_ = false;
  enableButtons();
}

void NestInspector::updateMainWindow() { reloadWithContext(activeView()); }

// Only the list is switched; the buttons follow the selection through enableButtons().
void NestInspector::setIsEnabled(bool enabled) { matrix_->setEnabled(enabled); }

// The view takes the rows' selection: the first clicked row becomes the
// selection, each further one joins it.
void NestInspector::selectionFromList() {
  if (reloading_) return;
  DocView* view = activeView();
  if (!view) return;
  GroupObjectList chosen;
  std::function<void(QTreeWidgetItem*)> walk;
  int row = 0;
  walk = [&](QTreeWidgetItem* item) {
    // Rows are counted depth first, selected or not, to match the order of rows_. With a root
    // holding a group of two and then a layer, the root is row 0, the group 1, its members 2 and
    // 3, and the layer 4.
    if (item->isSelected() && row < static_cast<int>(rows_.size())) chosen.push_back(rows_[row]);
    ++row;
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < matrix_->topLevelItemCount(); ++i) walk(matrix_->topLevelItem(i));
  for (const auto& object : viewSelection(view)) view->toggleLayer(object, false);
  for (const auto& object : chosen) view->toggleLayer(object, true);
  view->displayView();
  NotificationCenter::defaultCenter().postNotificationName("LayerSelect", this);
  enableButtons();
}

// Filters the displayed tree by the view's selection, so the result is in row order, a group
// before its members, whatever the order of the clicks.
GroupObjectList NestInspector::selectedObjects() const {
  DocView* view = activeView();
  GroupObjectList selected;
  if (!view) return selected;
  const GroupObjectList& chosen = viewSelection(view);
  for (const auto& object : displayedList(view))
    if (contains(chosen, object.get())) selected.push_back(object);
  return selected;
}

std::shared_ptr<GroupRoot> NestInspector::selectedRoot() const {
  const GroupObjectList selected = selectedObjects();
  if (selected.empty()) return nullptr;
  GroupObject* candidate = selected.front().get();
  for (size_t i = 1; i < selected.size() && candidate; ++i)
    if (!candidate->containsLayer(selected[i].get(), true)) candidate = candidate->supergroup();
  // An object that cannot be nested gives way to its supergroup: with one such object selected,
  // the result is the group that holds it.
  if (candidate && !candidate->canBeNested()) candidate = candidate->supergroup();
  if (!candidate) return nullptr;
  // Find the owning pointer among the displayed rows.
  for (const auto& object : displayedList(activeView()))
    if (object.get() == candidate) return std::dynamic_pointer_cast<GroupRoot>(object);
  return nullptr;
}

bool NestInspector::isDocumentBusy() const {
  DocView* view = activeView();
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
  // The first selected row must itself be the group to dissolve, and everything else selected must
  // lie inside it, or selectedRoot() would have moved up from it. The supergroup is required
  // because it receives the members.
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
    default: return std::nullopt;
  }
}

void NestInspector::group() {
  DocView* view = activeView();
  const GroupObjectList selected = selectedObjects();
  if (!view || selected.empty()) return;
  // Workers may be writing into the objects being moved.
  if (isDocumentBusy()) {
    QApplication::beep();
    return;
  }
  std::shared_ptr<GroupRoot> root = selectedRoot();
  if (!root) return;
  view->notifyMayChange();
  // Read before any member leaves root, since removals shift the positions behind them.
  const int index = root->minSelectedIndexInContext(view);
  std::shared_ptr<GroupRoot> made = makeGroup(root.get());
  made->setName(newGroupName());
  GroupObjectList members;
  // Only direct members of root move; an object selected deeper down stays in its own group.
  for (const auto& object : selected)
    if (object->supergroup() == root.get()) members.push_back(object);
  // The new group is recorded too, although the document does not hold it yet, so that the entry
  // covers its creation.
  GroupObjectList touched = members;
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
  view->selectLayer(made);
  view->notifyDidRearrange();
  NotificationCenter::defaultCenter().postNotificationName("LayerSelect", this);
  updateMainWindow();
}

void NestInspector::ungroup() {
  DocView* view = activeView();
  if (!canUngroup() || isDocumentBusy()) {
    QApplication::beep();
    return;
  }
  const auto group = std::dynamic_pointer_cast<GroupRoot>(selectedObjects().front());
  GroupRoot* parent = group ? group->supergroup() : nullptr;
  if (!group || !parent) return;
  const GroupObjectList siblings = parent->layers();
  const int index = static_cast<int>(std::find(siblings.begin(), siblings.end(), group) - siblings.begin());
  view->notifyMayChange();
  // A copy, because the loop below empties the group while walking this list.
  GroupObjectList members = group->layers();
  GroupObjectList touched = members;
  touched.push_back(group);
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  entry->preActionSnapshotWithObjects(touched);
  entry->setTitle(localizedUi("UngroupUndo"));
  parent->removeLayer(group.get(), false);
  // Inserting backwards at one fixed index keeps the order: for members A, B, C and index 2, C
  // goes in at 2, B then pushes it to 3, and A ends at 2 with B at 3 and C at 4.
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    group->removeLayer(it->get(), false);
    parent->insertLayer(*it, index);
  }
  view->document()->removeLayer(group);
  entry->postActionSnapshot();
  view->notifyDidRearrange();
  NotificationCenter::defaultCenter().postNotificationName("LayerSelect", this);
  updateMainWindow();
}

// Returns false, without the beep that group() and ungroup() give, when the document is busy or
// nothing is selected.
bool NestInspector::removeSelectedLayers() {
  DocView* view = activeView();
  const GroupObjectList selected = selectedObjects();
  if (!view || isDocumentBusy() || selected.empty()) return false;
  view->notifyMayChange();
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  entry->preActionSnapshotWithObjects(selected);
  entry->setTitle(localizedUi("GORemoveUndo"));
  // Backwards, so that members go before the group that holds them.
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
    if (!copy) continue;
    copy->setAnchor(copy->anchor() + QPointF(10, 10));
    // The walk runs last to first and each copy is put in front, so the copies end in row order:
    // for A and B, the copy of B goes in first and the copy of A before it.
    copies.insert(copies.begin(), copy);
  }
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  // Taken while the copies are still outside the document, so the entry begins from the state
  // without them.
  entry->preActionSnapshotWithObjects(copies);
  entry->setTitle(localizedUi("GODuplicateUndo"));
  for (const auto& copy : copies) view->document()->addGroupObject(copy);
  entry->postActionSnapshot();
  updateMainWindow();
  view->notifyDidChange();
  return true;
}
