/*
 * Stacks two list inspectors, layers above marquees, in one splitter and hands every command to
 * one of them. While active, the pane turns notifications into calls on both lists: a context
 * switch or full update reloads them for a view, a change refreshes them in place, and busy or
 * idle switches them off or on. Menu commands arrive by name or as direct calls, menu checks by
 * tag; both end in the same one-line forwarders.
 */
#include "ui/inspectors/SelectionInspector.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include <map>

#include "document/documents/Document.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/LayerSelIns.h"
#include "ui/inspectors/MarqueeSelIns.h"
#include "ui/window/DocView.h"

SelectionInspector& SelectionInspector::sharedInstance() {
  static SelectionInspector* shared = new SelectionInspector;  // lives as long as the process
  return *shared;
}

SelectionInspector::SelectionInspector() {
  layerIns_ = new LayerSelIns;
  marqueeIns_ = new MarqueeSelIns;
  layerIns_->setParent(this);
  marqueeIns_->setParent(this);
  box_ = new QWidget;
  box_->setObjectName(QStringLiteral("SelectionInspector"));
  box_->resize(260, 420);  // the inspector panels' pane area
  auto* title = new QLabel(QString::fromStdString(localizedUi("ObjectsInsp")), box_);
  title->setAlignment(Qt::AlignCenter);
  topPopup_ = title;
  splitView_ = new QSplitter(Qt::Vertical, box_);
  splitView_->addWidget(layerIns_->box());
  splitView_->addWidget(marqueeIns_->box());
  // Without this a drag could fold a list away entirely, past its minimum height.
  splitView_->setChildrenCollapsible(false);
  splitView_->setStretchFactor(0, 3);  // layers are usually the longer list
  splitView_->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(box_);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(title);
  layout->addWidget(splitView_, 1);
  // The divider stops 2.5 title heights from either end.
  const int limit = static_cast<int>(2.5 * title->sizeHint().height());
  layerIns_->box()->setMinimumHeight(limit);
  marqueeIns_->box()->setMinimumHeight(limit);
}

void SelectionInspector::registerWithInspector(InspectorSynchronizer* inspector) {
  inspector->addInspector(box_, QString::fromStdString(localizedUi("ObjectsInsp")), this);
}

void SelectionInspector::activate() {
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(this, "FullInspectorUpdate", nullptr, [this](const Notification&) { forceRefresh(); });
  center.addObserver(this, "DidChange", nullptr, [this](const Notification&) {
    box_->setUpdatesEnabled(false);  // both lists appear redrawn at once
    layerIns_->updateMainWindow();
    marqueeIns_->updateMainWindow();
    box_->setUpdatesEnabled(true);
  });
  center.addObserver(this, "ContextSwitch", nullptr, [this](const Notification& n) {
    // The switch names a window by its widget or by its view.
    DocView* view = NestInspector::activeView();
    // Only addresses are compared, so the object may be a window or a view without being cast to
    // either. If none matches, the active view chosen above stands.
    for (DocView* each : DocView::views())
      if (n.object == each || n.object == static_cast<const void*>(each->window())) view = each;
    forceRefreshWithContext(view);
  });
  center.addObserver(this, "DocumentBusy", nullptr, [this](const Notification& n) { docBusyChanged(n.object, true); });
  center.addObserver(this, "DocumentIdle", nullptr, [this](const Notification& n) { docBusyChanged(n.object, false); });
  // The lists start once the pane's own observers are in place, and the closing refresh fills
  // them, since no notification need follow an activation.
  layerIns_->activate();
  marqueeIns_->activate();
  forceRefresh();
}

void SelectionInspector::deactivate() {
  NotificationCenter::defaultCenter().removeObserver(this);
  layerIns_->deactivate();
  marqueeIns_->deactivate();
}

void SelectionInspector::docBusyChanged(const void* document, bool busy) {
  DocView* view = NestInspector::activeView();
  // Work in a document other than the active one must not lock the lists. When that document comes
  // to the front, forceRefreshWithContext() asks for its idle state anew.
  if (view && view->document() == document) setIsEnabled(!busy);
}

void SelectionInspector::forceRefreshWithContext(DocView* context) {
  layerIns_->reloadWithContext(context);
  marqueeIns_->reloadWithContext(context);
  // No view counts as enabled, and the null test has to come first. The new context may already be
  // busy, its DocumentBusy ignored while another document was active.
  setIsEnabled(!context || context->isIdle());
}

void SelectionInspector::forceRefresh() { forceRefreshWithContext(NestInspector::activeView()); }

void SelectionInspector::setIsEnabled(bool enabled) {
  layerIns_->setIsEnabled(enabled);
  marqueeIns_->setIsEnabled(enabled);
}

void SelectionInspector::groupLayers() { layerIns_->group(); }
void SelectionInspector::groupMarquees() { marqueeIns_->group(); }
void SelectionInspector::ungroupLayers() { layerIns_->ungroup(); }
void SelectionInspector::ungroupMarquees() { marqueeIns_->ungroup(); }
bool SelectionInspector::removeSelectedLayers() { return layerIns_->removeSelectedLayers(); }
// Both list inspectors use the layer wording for their methods; the object called decides which
// list is meant, here the marquees.
bool SelectionInspector::removeSelectedMarquees() { return marqueeIns_->removeSelectedLayers(); }
bool SelectionInspector::removeAllMarquees() { return marqueeIns_->removeAllLayers(); }
void SelectionInspector::duplicateSelectedLayers() { layerIns_->duplicateSelectedLayers(); }
void SelectionInspector::duplicateSelectedMarquees() { marqueeIns_->duplicateSelectedLayers(); }
void SelectionInspector::convertLayersToMarquee() { layerIns_->convertToMarquee(); }
void SelectionInspector::clearLayer() { layerIns_->clear(); }
void SelectionInspector::copyTo(Pasteboard& pasteboard) { layerIns_->copyTo(pasteboard); }
void SelectionInspector::cutTo(Pasteboard& pasteboard) { layerIns_->cutTo(pasteboard); }
bool SelectionInspector::canGroupLayers() const { return layerIns_->canGroup(); }
bool SelectionInspector::canGroupMarquees() const { return marqueeIns_->canGroup(); }
bool SelectionInspector::canUngroupLayers() const { return layerIns_->canUngroup(); }
bool SelectionInspector::canUngroupMarquees() const { return marqueeIns_->canUngroup(); }
bool SelectionInspector::hasLayerSelection() const { return layerIns_->hasSelection(); }
bool SelectionInspector::hasMarqueeSelection() const { return marqueeIns_->hasSelection(); }

// An empty result means the tag is not one of this pane's, which differs from false, a known
// command that cannot run now. With no layer selected tag 13 gives false, while tag 17 gives
// nullopt.
std::optional<bool> SelectionInspector::validateMenuTag(int tag) const {
  switch (tag) {
    case 11: return canGroupLayers();
    case 12: return canUngroupLayers();
    case 13: return hasLayerSelection();
    case 14: return canGroupMarquees();
    case 15: return canUngroupMarquees();
    case 16: return hasMarqueeSelection();
    default: return std::nullopt;
  }
}

// The table is built on the first call and kept. Its lambdas capture nothing, so they convert to
// plain function pointers and take the pane as their argument. True means the name was known, not
// that anything changed: layerRemove drops the result of removeSelectedLayers() and still reports
// true.
bool SelectionInspector::performMenuCommand(const std::string& name) {
  static const std::map<std::string, void (*)(SelectionInspector&)> commands = {
      {"layerMarquee", [](SelectionInspector& p) { p.convertLayersToMarquee(); }},
      {"layerClear", [](SelectionInspector& p) { p.clearLayer(); }},
      {"layerGroup", [](SelectionInspector& p) { p.groupLayers(); }},
      {"layerUngroup", [](SelectionInspector& p) { p.ungroupLayers(); }},
      {"layerRemove", [](SelectionInspector& p) { p.removeSelectedLayers(); }},
      {"layerDuplicate", [](SelectionInspector& p) { p.duplicateSelectedLayers(); }},
      {"marqueeGroup", [](SelectionInspector& p) { p.groupMarquees(); }},
      {"marqueeUngroup", [](SelectionInspector& p) { p.ungroupMarquees(); }},
      {"marqueeRemove", [](SelectionInspector& p) { p.removeSelectedMarquees(); }},
      {"marqueeDuplicate", [](SelectionInspector& p) { p.duplicateSelectedMarquees(); }},
  };
  auto found = commands.find(name);
  if (found == commands.end()) return false;
  found->second(*this);
  return true;
}
