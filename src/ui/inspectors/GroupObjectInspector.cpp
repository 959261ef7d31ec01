/*
 * Fills the position, size and angle controls from the selection and turns edits in them into
 * undoable changes. Each edit keeps one order: announce the change to the view, snapshot the
 * objects into an undo entry, change them, snapshot again, and report the rearrangement. The angle
 * control can fire many times in one drag, so its first change opens the entry and a coalesced
 * notification closes it. The updating_ flag keeps the pane's own writes to the controls from
 * being taken as edits.
 */
#include "ui/inspectors/GroupObjectInspector.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

#include "document/documents/Document.h"
#include "document/layers/LayerEnvironment.h"
#include "document/objects/GOUndoEntry.h"
#include "document/objects/TransformObject.h"
#include "kit/CoalescedNotifications.h"
#include "kit/HVMeasurementUnit.h"
#include "kit/HVQtControls.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/window/DocView.h"

namespace {
// One setting for all panes of this class; a pane shows a change of it at its next update().
bool gDisplaysAnchor = true;
constexpr double kDpi = 72.0;
constexpr const char* kAngleChanged = "_AngleChanged";
}  // namespace

bool GroupObjectInspector::displaysAnchor() { return gDisplaysAnchor; }
void GroupObjectInspector::setDisplaysAnchor(bool flag) { gDisplaysAnchor = flag; }

GroupObjectInspector::GroupObjectInspector() {
  buildControls();
  // For the life of the pane, shown or not.
  NotificationCenter::defaultCenter().addObserver(this, kAngleChanged, nullptr,
                                                  [this](const Notification& n) { notifyDidChangeAngle(n); });
}

GroupObjectInspector::~GroupObjectInspector() {
  // The observer's callback captures this, so it has to go before the object does.
  NotificationCenter::defaultCenter().removeObserver(this);
  delete box_;
}

void GroupObjectInspector::buildControls() {
  box_ = new QWidget;
  box_->setObjectName(QStringLiteral("PositionFields"));
  auto* grid = new QGridLayout(box_);
  grid->setContentsMargins(0, 0, 0, 0);
  const char* keys[4] = {"PosX", "PosY", "PosW", "PosH"};
  for (int tag = 0; tag < 4; ++tag) {
    titles_[tag] = new QLabel(QString::fromStdString(localizedUi(keys[tag])), box_);
    fields_[tag] = new QLineEdit(box_);
    fields_[tag]->setObjectName(QString("xywh%1").arg(tag));
    // Two pairs of label and field to a row: tag 3, the height, has its label in row 1, column 2
    // and its field in column 3.
    grid->addWidget(titles_[tag], tag / 2, (tag % 2) * 2);
    grid->addWidget(fields_[tag], tag / 2, (tag % 2) * 2 + 1);
    connect(fields_[tag], &QLineEdit::editingFinished, this, [this, tag] {
      if (!updating_ && wasTyped(*fields_[tag])) xywhChanged();
    });
  }
  angle_ = new QDoubleSpinBox(box_);
  angle_->setObjectName(QStringLiteral("angle"));
  angle_->setRange(0, 360);
  angle_->setWrapping(true);
  angle_->setDecimals(1);
  angle_->setSuffix(QStringLiteral("°"));
  reset_ = new QPushButton(QString::fromStdString(localizedUi("ResetTransform")), box_);
  reset_->setObjectName(QStringLiteral("reset"));
  grid->addWidget(new QLabel(QString::fromStdString(localizedUi("PosAngle")), box_), 2, 0);
  grid->addWidget(angle_, 2, 1);
  grid->addWidget(reset_, 2, 2, 1, 2);
  connect(angle_, &QDoubleSpinBox::valueChanged, this, [this] {
    if (!updating_) angleChanged();
  });
  connect(reset_, &QPushButton::clicked, this, [this] { resetTransform(); });
  clear();
}

DocView* GroupObjectInspector::activeView() { return NestInspector::activeView(); }

bool GroupObjectInspector::wasTyped(QLineEdit& field) {
  // A field left without typing (focus going to another window) changes
  // nothing; only what the user typed is an edit.
  if (!field.isModified()) return false;
  // Taking the flag makes one edit count once: Return and a later loss of focus can both end
  // editing of the same text.
  field.setModified(false);
  return true;
}

GroupObjectList GroupObjectInspector::selectedLayers() const {
  DocView* view = activeView();
  return view ? view->selectedLayers() : GroupObjectList{};
}

GroupObjectList GroupObjectInspector::selectedMarquees() const {
  DocView* view = activeView();
  return view ? view->selectedMarquees() : GroupObjectList{};
}

void GroupObjectInspector::update() {
  const GroupObjectList objects = selectedTrueObjects();
  // Only a single TransformObject can be shown; an empty or multiple selection, or another type,
  // clears the pane. This method only fills in values; enabling the controls again after clear()
  // is left to autoenable().
  auto* object = objects.size() == 1 ? dynamic_cast<TransformObject*>(objects.front().get()) : nullptr;
  if (!object) {
    clear();
    return;
  }
  // Setting the angle emits valueChanged, which would otherwise reach angleChanged() and open an
  // undo entry for a mere refresh.
  updating_ = true;
  const QPointF point = gDisplaysAnchor ? object->centerPoint() : object->lowerLeftPoint();
  const QSizeF size = object->size();
  const double values[4] = {point.x(), point.y(), size.width(), size.height()};
  for (int tag = 0; tag < 4; ++tag) {
    HVQtField field(*fields_[tag]);
    setOutletValueFromPoints(field, values[tag], kDpi);
  }
  // Brings any angle into the range from 0 to just under 360: -30 becomes 330, and 750 becomes 30,
  // then 390, then 30 again.
  angle_->setValue(std::fmod(std::fmod(object->angle(), 360.0) + 360.0, 360.0));
  updating_ = false;
}

void GroupObjectInspector::setFieldsEnabled(bool enabled) {
  for (QLineEdit* field : fields_) field->setEnabled(enabled);
}

void GroupObjectInspector::clear() {
  updating_ = true;
  for (QLineEdit* field : fields_) field->setText(QStringLiteral("?"));
  updating_ = false;
  reset_->setEnabled(false);
  angle_->setEnabled(false);
  setFieldsEnabled(false);
  for (QLabel* title : titles_) title->setEnabled(false);  // greyed
}

void GroupObjectInspector::autoenable(bool enabled) {
  reset_->setEnabled(enabled);
  angle_->setEnabled(enabled);
  setFieldsEnabled(enabled);
  for (QLabel* title : titles_) title->setEnabled(enabled);
}

void GroupObjectInspector::docBusy(const Notification& notification) {
  DocView* view = activeView();
  // Only the active view's own document counts; another document being busy leaves the fields
  // usable.
  if (view && notification.object == view->document()) autoenable(false);
}

void GroupObjectInspector::docIdle(const Notification& notification) {
  DocView* view = activeView();
  if (view && notification.object == view->document()) autoenable(true);
}

void GroupObjectInspector::xywhChanged() {
  const GroupObjectList objects = selectedTrueObjects();
  DocView* view = activeView();
  auto* object = objects.size() == 1 ? dynamic_cast<TransformObject*>(objects.front().get()) : nullptr;
  if (!view || !object) {
    clear();
    return;
  }
  double v[4];
  // All four fields are read, not just the edited one, so typing a width also writes x, y and
  // height back as they are shown.
  for (int tag = 0; tag < 4; ++tag) v[tag] = pointsValueFromOutlet(HVQtField(*fields_[tag]), kDpi);
  view->notifyMayChange();
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  entry->preActionSnapshotWithObjects(objects);
  entry->setTitle(localizedUi("GOMoveUndo"));
  // The setter has to match the getter in update(), so that typed coordinates refer to the same
  // point as the shown ones.
  if (gDisplaysAnchor) object->setCenterPoint({v[0], v[1]});
  else object->setLowerLeftPoint({v[0], v[1]});
  object->setSize({v[2], v[3]}, gDisplaysAnchor);
  entry->postActionSnapshot();
  view->notifyDidRearrange();
}

void GroupObjectInspector::angleChanged() {
  const GroupObjectList objects = selectedTrueObjects();
  DocView* view = activeView();
  // The angle goes only to the one object the fields show.
  if (!view || objects.size() != 1) return;
  const double a = angle_->value();
  // The first change of a drag takes the snapshot before it; later ones find posted_ set and only
  // turn the object. A drag from 10 to 40 degrees is thus one step that goes back to 10.
  if (!posted_) {
    view->notifyMayChange();
    posted_ = true;
    angleEntry_ = std::make_shared<GOUndoEntry>(view->document());
    angleEntry_->preActionSnapshotWithObjects(objects);
    angleEntry_->setTitle(localizedUi("GOMoveUndo"));
  }
  for (const auto& object : objects)
    if (auto* transformed = dynamic_cast<TransformObject*>(object.get())) transformed->setAngle(a);
  coalesceNotificationName(kAngleChanged, view);
  update();
  view->displayView();
}

void GroupObjectInspector::notifyDidChangeAngle(const Notification& notification) {
  posted_ = false;
  // Another pane's angle change arrives here too; this pane then has no open entry to close.
  if (angleEntry_) {
    angleEntry_->postActionSnapshot();
    angleEntry_.reset();
  }
  // The sender is only compared with the views in the list and never dereferenced, so a view that
  // has gone in the meantime gets no call.
  for (DocView* view : DocView::views())
    if (notification.object == view) view->notifyDidRearrange();
}

void GroupObjectInspector::resetTransform() {
  DocView* view = activeView();
  const GroupObjectList objects = selectedTrueObjects();
  // Unlike the fields, the reset works on any number of objects; those that are not
  // TransformObjects are passed over.
  if (!view || objects.empty()) return;
  view->notifyMayChange();
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  entry->preActionSnapshotWithObjects(objects);
  entry->setTitle(localizedUi("GOMoveUndo"));
  for (const auto& object : objects)
    if (auto* transformed = dynamic_cast<TransformObject*>(object.get())) {
      // Read before the transform is replaced and put back after it, so each object stays centred
      // where it was.
      const QPointF centre = transformed->centerPoint();
      HVAffineTransform transform = transformed->transform();
      transform.setUnrotatedAndRatioCorrectedTransform();
      transformed->setTransform(transform);
      transformed->setCenterPoint(centre);
    }
  entry->postActionSnapshot();
  view->notifyDidRearrange();
  update();
}
