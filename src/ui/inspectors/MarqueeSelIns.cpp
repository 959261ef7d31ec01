/*
 * Fits the nested object list to a document's marquees. The overrides tell NestInspector which
 * root, view selection and active list to read and which group type to make, while the base class
 * builds the rows and does the grouping and its undo. Added here are two more notifications, the
 * document frame passed to each row, and the removal of the whole tree as one undo entry.
 */
#include "ui/inspectors/MarqueeSelIns.h"

#include <QPushButton>

#include "document/documents/Document.h"
#include "document/objects/GOUndoEntry.h"
#include "document/selections/Marquee.h"
#include "document/selections/MarqueeGroup.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/MarqueeSelInsCell.h"
#include "ui/inspectors/MarqueeSelInsMatrix.h"
#include "ui/window/DocView.h"

MarqueeSelIns::MarqueeSelIns() {
  // This runs here and not in the base constructor because buildInterface asks the virtual
  // convertTitle for a label, and the override is not reachable until this class is under
  // construction.
  buildInterface(QStringLiteral("MarqueeList"), new MarqueeSelInsMatrix);
  connect(convertButton(), &QPushButton::clicked, this, [this] { duplicateSelectedLayers(); });
}

void MarqueeSelIns::activate() {
  NestInspector::activate();
  auto& center = NotificationCenter::defaultCenter();
  // The base deactivate drops these two as well, since it removes the observers by object and not
  // by name.
  center.addObserver(this, "MarqueePlus", nullptr, [this](const Notification&) { updateMainWindow(); });
  center.addObserver(this, "MarqueeMinus", nullptr, [this](const Notification&) { updateMainWindow(); });
}

std::shared_ptr<GroupRoot> MarqueeSelIns::rootOf(Document* document) const { return document->rootMarquee(); }
const GroupObjectList& MarqueeSelIns::viewSelection(DocView* view) const { return view->selectedMarquees(); }
const GroupObjectList& MarqueeSelIns::activeLayers(DocView* view) const { return view->activeMarquees(); }
std::shared_ptr<GroupRoot> MarqueeSelIns::makeGroup(GroupRoot* supergroup) const {
  return std::make_shared<MarqueeGroup>(supergroup);
}
QString MarqueeSelIns::convertTitle() const { return QString::fromStdString(localizedUi("DuplicateButton")); }

void MarqueeSelIns::setSpecialAttributesToCell(NestCell& cell, GroupObject&, DocView* context) {
  // Without a context or document the frame is empty, and the cell then falls back to its plain
  // icon.
  if (auto* row = dynamic_cast<MarqueeSelInsCell*>(&cell))
    row->setDocumentFrame(context && context->document() ? context->document()->boundingBox() : QRectF());
}

bool MarqueeSelIns::containsMarqueeObject(const GroupObjectList& objects) {
  for (const auto& object : objects)
    if (dynamic_cast<const Marquee*>(object.get())) return true;
  return false;
}

// The root stays; everything below it goes, taken back in one step.
bool MarqueeSelIns::removeAllLayers() {
  DocView* view = activeView();
  if (!view || !view->document()) return false;
  GroupObjectList list = view->document()->marqueeList();
  // With the root taken out, a tree that holds nothing else stops at the empty test below, before
  // an undo entry is made.
  if (!list.empty() && list.front() == view->document()->rootMarquee()) list.erase(list.begin());
  if (list.empty()) return false;
  view->notifyMayChange();
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  entry->preActionSnapshotWithObjects(list);
  entry->setTitle(localizedUi("GORemoveUndo"));
  for (auto it = list.rbegin(); it != list.rend(); ++it) view->document()->removeMarquee(*it);
  entry->postActionSnapshot();
  view->displayAll();
  updateMainWindow();
  return true;
}
