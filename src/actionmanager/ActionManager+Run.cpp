/*
 * Follows the selection and runs what is selected. pressed1 loads the selected action's settings
 * into the controls, and from then on the controls decide: dataWithCurrentSelection lays their
 * values on a copy, which run and runMask pass to runDispatch. lastData_ keeps the data whose
 * panel class was told of its selection, so the next change can tell it of the end. Changes to the
 * controls are announced through notifyActionSelected.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "actionmanager/AMBrowser.h"
#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionManager.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/FileView.h"
#include "actionmanager/MatrixCallButton.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "kit/CoalescedNotifications.h"
#include "platform/ClassRegistry.h"

namespace {

// The class side of the data's panel, told that its action is (de)selected.
void tellPanelClass(const EngineData& data, bool selected) {
  const auto name = data.interfaceClass();
  if (!name) return;
  // An instance made just to receive the call. A name that yields none is passed over.
  auto panelClass = ClassRegistry::shared().create<Interface>(*name);
  if (!panelClass) return;
  if (selected)
    panelClass->interfaceSelected();
  else
    panelClass->interfaceDeselected();
}

}  // namespace

void ActionManager::showControl(QWidget* control, QWidget*, bool shown) {
  if (control) control->setVisible(shown);
}

void ActionManager::pressed1() {
  if (closed_) return;
  // The selection has already moved on, so the old panel class is reached through the data kept
  // from last time, before the new one hears anything.
  if (lastData_) {
    tellPanelClass(*lastData_, false);
    lastData_.reset();
  }
  const auto entries = selectedEntries();
  const QImage image = imageForEntries(entries);
  bool isAction = false, isEngine = false, canMask = false;
  if (entries.size() > 1) {
    auto branch = branchWithSelection();
    fileView_->setIconForEntries(image, entries, branch && branch->hasPhysicalRepresentation());
  } else {
    auto entry = entries.empty() ? nullptr : entries.front();
    fileView_->setIconForEntries(image, entries, !image.isNull() && entry && entry->hasPhysicalRepresentation());
    if (auto action = std::dynamic_pointer_cast<ActionEntry>(entry)) {
      if (auto data = std::dynamic_pointer_cast<ActionData>(root_->dataForEngineEntry(action.get()))) {
        const int percent = static_cast<int>(data->intensity() * 100.0);
        // Blocked so that loading a saved value does not look like a change made by the user. The
        // field is therefore filled by hand.
        intSlider_->blockSignals(true);
        intSlider_->setValue(percent);
        intSlider_->blockSignals(false);
        intField_->setText(QString::number(intSlider_->value()));
        comp_->selectItemWithIndex(data->compositingTag());
        filter_->selectItemWithIndex(data->filteringTag());
        isAction = true;
        canMask = data->canDefineMask();
      }
    } else if (auto engine = std::dynamic_pointer_cast<EngineEntry>(entry)) {
      // An engine whose data cannot be had keeps the apply button hidden.
      isEngine = root_->dataForEngineEntry(engine.get()) != nullptr;
    }
  }
  showControl(applyButton_, components_, isAction || isEngine);
  showControl(applyMask_, applyBlock_, isAction && canMask);
  showControl(compBox_, components_, isAction);
  components_->update();
  // Must come after the controls are set, because selectedActionData reads them; earlier, the new
  // action would get the previous one's settings.
  lastData_ = selectedActionData();
  if (lastData_) tellPanelClass(*lastData_, true);
  notifyActionSelected();
  enableButtons();
}

// Moving the slider asks for this many times over. Requests from the same window merge into one,
// posted when the event loop is idle.
void ActionManager::notifyActionSelected() {
  coalesceNotificationName("ActionSelected", this, NotificationQueue::PostWhenIdle,
                           NotificationQueue::CoalescingOnSender);
}

void ActionManager::compChanged() { notifyActionSelected(); }

void ActionManager::filterChanged() { notifyActionSelected(); }

void ActionManager::intensityChanged(int value) {
  intSlider_->blockSignals(true);
  intSlider_->setValue(value);
  intSlider_->blockSignals(false);
  // Reads the slider back, so the field shows the value after the slider's range has been applied.
  intField_->setText(QString::number(intSlider_->value()));
  notifyActionSelected();
}

// Applies to every open window. The number counts tens of percent: 7 sets the sliders to 70.
void ActionManager::setIntensity(int n) {
  for (ActionManager* manager : instances()) {
    manager->intSlider_->blockSignals(true);
    manager->intSlider_->setValue(n * 10);
    manager->intSlider_->blockSignals(false);
    manager->intField_->setText(QString::number(manager->intSlider_->value()));
    manager->notifyActionSelected();
  }
}

// Null stays null, and data that is no action comes back as it is. An action is copied first, so
// the controls never alter the settings held in the tree.
std::shared_ptr<EngineData> ActionManager::dataWithCurrentSelection(const std::shared_ptr<EngineData>& data) {
  if (!data) return nullptr;
  auto action = std::dynamic_pointer_cast<ActionData>(data);
  if (!action) return data;
  auto copy = std::static_pointer_cast<ActionData>(action->copy());
  copy->setCompositing(ActionData::compositingNameForTag(comp_->tag()));
  copy->setFiltering(ActionData::filteringNameForTag(filter_->tag()));
  copy->setIntensity(intSlider_->value() / 100.0);
  return copy;
}

std::shared_ptr<ActionData> ActionManager::selectedActionData() {
  auto action = selectedAction();
  if (!action) return nullptr;
  return std::dynamic_pointer_cast<ActionData>(dataWithCurrentSelection(root_->dataForEngineEntry(action.get())));
}

std::shared_ptr<EngineData> ActionManager::selectedEngineData() {
  auto engine = selectedEngine();
  return engine ? root_->dataForEngineEntry(engine.get()) : nullptr;
}

void ActionManager::run() {
  auto data = dataWithCurrentSelection(selectedEngineData());
  if (!data) return;
  data->setObject(browser_->path(), "EnginePathInBrowser");
  runDispatch(data, false);
}

// Needs a selected action: for a plain engine the data is null and nothing runs.
void ActionManager::runMask() {
  auto data = std::dynamic_pointer_cast<ActionData>(dataWithCurrentSelection(selectedActionData()));
  if (!data) return;
  runDispatch(data, true);
}
