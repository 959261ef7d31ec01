/*
 * Supplies what the generic list needs to handle marquees: drag types, cell type and pasteboard
 * class. Copying declares a type and hands the selected root its context, and no marquee data is
 * written in this code itself.
 */
#include "ui/inspectors/MarqueeSelInsMatrix.h"

#include "document/selections/MarqueeGroupPasteboard.h"
#include "platform/Pasteboard.h"
#include "ui/inspectors/MarqueeSelInsCell.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/window/DocView.h"

std::vector<std::string> MarqueeSelInsMatrix::dragTypes() {
  return {SelGroupReferenceType, SelGroupType, NSFilenamesPboardType};
}

std::string MarqueeSelInsMatrix::refType() const { return SelGroupReferenceType; }

std::unique_ptr<NestCell> MarqueeSelInsMatrix::makeCell() const { return std::make_unique<MarqueeSelInsCell>(); }

GroupRoot::ClassSide& MarqueeSelInsMatrix::rootEntryClass() const { return MarqueeGroupPasteboard::shared(); }

void MarqueeSelInsMatrix::copy() {
  DocView* view = NestInspector::activeView();
  std::shared_ptr<GroupRoot> root = controller() ? controller()->selectedRoot() : nullptr;
  // With no active view or no selected root the pasteboard keeps its present contents.
  if (!view || !root) return;
  Pasteboard& pasteboard = Pasteboard::generalPasteboard();
  // The shared pasteboard object is declared as the owner of the type before the root is tied to
  // that pasteboard.
  pasteboard.declareTypes({SelGroupType}, &MarqueeGroupPasteboard::shared());
  root->setPBContext(NestInspector::sharedContext(view), &pasteboard);
}
