/*
 * Switches one panel between registered panes. Boxes and owners sit in parallel vectors whose
 * positions match the pop-up's items, so one index addresses all three. A choice by pop-up, owner
 * or box ends in setInspectorIndex, which hands the pair to setAsInspector: the old owner is told
 * its pane ends, the view swaps boxes, the new owner is told, and kInspectorChanged is posted.
 */
#include "ui/inspectors/Inspector.h"

#include <QComboBox>
#include <QStandardItemModel>

#include <algorithm>

#include "platform/NotificationCenter.h"
#include "ui/inspectors/InspectorClient.h"
#include "ui/inspectors/InspectorView.h"

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;
}

Inspector::Inspector() = default;

Inspector::Inspector(InspectorView* view, QComboBox* popup, bool shortcuts) {
  setInspectorView(view);
  setPopup(popup);
  setUsesShortcuts(shortcuts);
}

Inspector::~Inspector() = default;

void Inspector::setPopup(QComboBox* popup) {
  if (popup_) disconnect(popup_, nullptr, this, nullptr);
  popup_ = popup;
  // QComboBox emits activated for a user's choice only, so the setCurrentIndex call in
  // setInspectorIndex does not come back here.
  if (popup) connect(popup, QOverload<int>::of(&QComboBox::activated), this, [this](int) { newSelected(); });
}

bool Inspector::addInspector(QWidget* box, const QString& name, InspectorClient* owner) {
  if (popup_ && popup_->findText(name, Qt::MatchExactly) >= 0) return false;
  const int n = numberOfPanes();
  if (popup_) {
    if (n == 0) popup_->clear();  // placeholders of the layout
    popup_->addItem(name, n);
    // The digit follows the position: pane 0 gets "1", pane 8 gets "9".
    if (shortcut_) popup_->setItemData(n, QString(QChar(u'1' + n)), kKeyRole);
  }
  inss_.push_back(box);
  owns_.push_back(owner);
  return true;
}

void Inspector::removeInspector(QWidget* box) {
  auto it = std::find(inss_.begin(), inss_.end(), box);
  if (it == inss_.end()) return;
  // Taken before the erase, which invalidates the iterator; the same index then serves the owners
  // and the pop-up.
  const int index = static_cast<int>(it - inss_.begin());
  inss_.erase(it);
  owns_.erase(owns_.begin() + index);
  if (popup_) popup_->removeItem(index);
}

QString Inspector::keyEquivalent(int index) const {
  if (!popup_ || index < 0 || index >= popup_->count()) return {};
  return popup_->itemData(index, kKeyRole).toString();
}

int Inspector::indexOfBox(const QWidget* box) const {
  auto it = std::find(inss_.begin(), inss_.end(), box);
  return it == inss_.end() ? -1 : static_cast<int>(it - inss_.begin());
}

void Inspector::setInspectorIndex(int index) {
  if (inss_.empty()) return;
  // An index out of range falls back to the first pane: 12 with nine panes shows pane 0.
  if (index < 0 || index >= numberOfPanes()) index = 0;
  newTag_ = index;
  setAsInspector(inss_[index], owns_[index]);
  if (popup_) popup_->setCurrentIndex(index);
  // Set last, because setAsInspector finds the outgoing owner through insTag_. newTag_ is set
  // first, so whoever hears the notification already reads the new pane from activeIndex.
  insTag_ = index;
}

void Inspector::setInspectorOwner(InspectorClient* owner) {
  auto it = std::find(owns_.begin(), owns_.end(), owner);
  if (it != owns_.end()) setInspectorIndex(static_cast<int>(it - owns_.begin()));
}

void Inspector::setInspectorBox(QWidget* box) {
  auto it = std::find(inss_.begin(), inss_.end(), box);
  if (it != inss_.end()) setInspectorIndex(static_cast<int>(it - inss_.begin()));
}

InspectorClient* Inspector::activeOwner() const {
  if (insTag_ < 0 || insTag_ >= static_cast<int>(owns_.size())) return nullptr;
  return owns_[insTag_];
}

void Inspector::setAsInspector(QWidget* box, InspectorClient* owner) {
  // insTag_ is -1 until a first pane has been shown, so there is no owner to tell yet.
  if (insTag_ >= 0 && box != actIns_) {
    if (InspectorClient* old = activeOwner()) old->inspectorWillEnd(this, actIns_);
  }
  if (box) {
    actIns_ = box;
    if (inspector_) inspector_->setInspector(box);
  }
  if (owner) owner->inspectorDidChangeTo(this, actIns_);
  NotificationCenter::defaultCenter().postNotificationName(kInspectorChanged, this);
}

void Inspector::newSelected() {
  if (!popup_) return;
  const int index = popup_->currentIndex();
  if (index != insTag_) setInspectorIndex(index);
}

void Inspector::windowWillClose() {
  if (InspectorClient* owner = activeOwner()) owner->inspectorWillEnd(this, actIns_);
}
