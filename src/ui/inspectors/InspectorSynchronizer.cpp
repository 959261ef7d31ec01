/*
 * Manages a set of panels that all offer the same registered panes. Opening reuses a closed panel
 * or makes one, picks a pane no open panel shows, and moves the panel into busy_; closing moves it
 * to idle_. The raw pointers in both lists refer to panels owned by panels_. Whenever the open set
 * or a shown pane changes, insChanged lets each open panel recompute its pop-up against the
 * others.
 */
#include "ui/inspectors/InspectorSynchronizer.h"

#include <algorithm>

#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "ui/inspectors/Inspector.h"
#include "ui/inspectors/SyncInspector.h"

namespace {
InspectorSynchronizer* gMain = nullptr;
}

InspectorSynchronizer* InspectorSynchronizer::mainInspector() { return gMain; }
void InspectorSynchronizer::setMainInspector(InspectorSynchronizer* inspector) { gMain = inspector; }

InspectorSynchronizer::InspectorSynchronizer() {
  insClass_ = [](const std::string& nib, const std::string& root, InspectorSynchronizer* sync) {
    return std::make_unique<SyncInspector>(nib, root, sync);
  };
  // The null sender means changes from any inspector arrive; insChanged drops those that do not
  // come from an open panel.
  NotificationCenter::defaultCenter().addObserver(this, kInspectorChanged, nullptr,
                                                  [this](const Notification& n) { insChanged(&n); });
}

InspectorSynchronizer::~InspectorSynchronizer() {
  NotificationCenter::defaultCenter().removeObserver(this);
  if (gMain == this) gMain = nullptr;
  // The panels are still alive here, since panels_ is destroyed only after this body has run.
  for (SyncInspector* panel : busy_) panel->windowWillClose();
}

bool InspectorSynchronizer::addInspector(QWidget* box, const QString& name, InspectorClient* owner) {
  if (std::find(inss_.begin(), inss_.end(), box) != inss_.end()) return true;
  ++insc_;
  inss_.push_back(box);
  names_.push_back(name);
  owners_.push_back(owner);
  for (SyncInspector* panel : busy_) panel->addInspector(box, name, owner);
  return true;
}

void InspectorSynchronizer::removeInspector(QWidget* box) {
  auto it = std::find(inss_.begin(), inss_.end(), box);
  if (it == inss_.end()) return;
  const auto index = it - inss_.begin();
  --insc_;
  inss_.erase(it);
  names_.erase(names_.begin() + index);
  owners_.erase(owners_.begin() + index);
  for (SyncInspector* panel : busy_) panel->removeInspector(box);
}

std::vector<int> InspectorSynchronizer::openTags() const {
  std::vector<int> tags;
  for (SyncInspector* panel : busy_)
    if (panel->activeIndex() >= 0) tags.push_back(panel->activeIndex());
  // detachWithPreferredTag relies on ascending order to find the first gap.
  std::sort(tags.begin(), tags.end());
  return tags;
}

bool InspectorSynchronizer::detachWithPreferredTag(int tag) {
  // Fewer open panels than panes means that at least one pane is free for the search below.
  if (!canDetach()) return false;
  const std::vector<int> tags = openTags();
  SyncInspector* panel = nullptr;
  if (!idle_.empty()) {
    panel = idle_.front();
    idle_.erase(idle_.begin());
  } else {
    panels_.push_back(insClass_(nibName_, rootName_, this));
    panel = panels_.back().get();
    // A new panel starts empty and receives the panes in registration order, so an index means the
    // same pane here and in the panel.
    for (int i = 0; i < insc_; ++i) panel->addInspector(inss_[i], names_[i], owners_[i]);
  }
  // A preferred pane that is already open is replaced by the lowest free index: with 0, 1 and 3
  // open, a request for 1 yields 2; with 0 and 1 open, it also yields 2.
  if (std::find(tags.begin(), tags.end(), tag) != tags.end()) {
    int free = 0;
    for (int t : tags) {
      if (t != free) break;
      ++free;
    }
    tag = free;
  }
  panel->setInspectorIndex(tag);
  busy_.push_back(panel);
  // The panel must be in busy_ by now, so that its own pop-up and those of the others take its
  // pane into account.
  insChanged(nullptr);
  panel->makeKeyAndOrderFront();
  return true;
}

void InspectorSynchronizer::inspectorClosed(SyncInspector* panel) {
  auto it = std::find(busy_.begin(), busy_.end(), panel);
  // A panel that is not open is ignored, so a repeated close cannot enter it in idle_ twice.
  if (it == busy_.end()) return;
  // The next detachInspector asks for this pane again.
  lastOpen_ = panel->activeIndex();
  idle_.insert(idle_.begin(), panel);
  busy_.erase(it);
  insChanged(nullptr);
}

void InspectorSynchronizer::insChanged(const Notification* notification) {
  if (notification && std::find(busy_.begin(), busy_.end(), notification->object) == busy_.end()) return;
  for (SyncInspector* panel : busy_) panel->disableInspectors(busy_);
}

void InspectorSynchronizer::activate() {
  if (busy_.empty()) detachInspector();
  // Tested again because detaching fails while no pane is registered.
  if (!busy_.empty()) busy_.front()->makeKeyAndOrderFront();
}

void InspectorSynchronizer::activateInspectorWithIndex(int index) {
  if (busy_.empty()) detachInspector();
  if (busy_.empty()) return;
  // A pane already open is only brought to the front, which keeps it in a single panel. Otherwise
  // the most recently opened panel switches to it.
  for (SyncInspector* panel : busy_)
    if (panel->activeIndex() == index) {
      panel->orderFront();
      return;
    }
  busy_.back()->setInspectorIndex(index);
}

void InspectorSynchronizer::activateInspectorWithOwner(InspectorClient* owner) {
  if (busy_.empty()) detachInspector();
  if (busy_.empty()) return;
  for (SyncInspector* panel : busy_)
    if (panel->activeOwner() == owner) {
      panel->orderFront();
      return;
    }
  busy_.back()->setInspectorOwner(owner);
}

void InspectorSynchronizer::registerStateUnderName(const std::string& key) const {
  // Saved in opening order, so that a restore opens the panels in the same sequence; closed panels
  // are left out.
  PlistValue::Array tags;
  for (SyncInspector* panel : busy_) tags.emplace_back(std::to_string(panel->activeIndex()));
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setString(PropertyList::toText(PlistValue(tags)), key);
  defaults.synchronize();
}

void InspectorSynchronizer::recreateStateFromName(const std::string& key) {
  const std::optional<std::string> text = UserDefaults::standardUserDefaults().stringForKey(key);
  if (!text) return;
  const std::optional<PlistValue> value = PropertyList::fromText(*text);
  if (!value || !value->isArray()) return;
  // Each entry goes through the normal opening path: a stored 2, 2 opens panes 2 and 0, and
  // entries beyond the number of panes are refused. Text that is not a number counts as 0.
  for (const PlistValue& item : value->asArray()) detachWithPreferredTag(std::atoi(item.asString().c_str()));
}
