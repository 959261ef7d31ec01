/*
 * Ties the shared list controller to the document's marquee tree and the view's marquee selection,
 * with the convert button used for duplicating.
 */
#include "ui/MarqueeSelIns.h"

#include <QPushButton>

#include "document/Document.h"
#include "document/MarqueeGroup.h"
#include "ui/DocView.h"

MarqueeSelIns::MarqueeSelIns() {
  // Has to come first, since it creates the button that is connected next.
  buildInterface(QStringLiteral("MarqueeList"));
  connect(convertButton(), &QPushButton::clicked, this, [this] { duplicateSelectedLayers(); });
}

std::shared_ptr<GroupRoot> MarqueeSelIns::rootOf(Document* document) const { return document->rootMarquee(); }
const GroupObjectList& MarqueeSelIns::viewSelection(DocView* view) const { return view->selectedMarquees(); }
std::shared_ptr<GroupRoot> MarqueeSelIns::makeGroup(GroupRoot* supergroup) const {
  return std::make_shared<MarqueeGroup>(supergroup);
}
QString MarqueeSelIns::convertTitle() const { return QString::fromStdString(localizedUi("DuplicateButton")); }
