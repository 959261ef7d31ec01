/*
 * Answers pasteboard requests for copied or dragged selections as an archive, as process-local
 * references or as a temporary file. The selection is not kept here: the provider fetches it from
 * GroupRoot when a type is asked for and hands it to the matching writer. Writers first check that
 * the current context belongs to this object, so a request arriving under another owner writes
 * nothing. Readers make no such check and answer an empty list when there is nothing usable.
 */
#include "document/selections/MarqueeGroupPasteboard.h"

#include <unistd.h>

#include "document/objects/GroupPasteboardSupport.h"
#include "document/selections/MarqueeArray.h"

using Support = GroupPasteboardSupport;

MarqueeGroupPasteboard& MarqueeGroupPasteboard::shared() {
  // Held through a static pointer, the object has no destructor run at program exit, so its
  // address stays good as a pasteboard owner and for the comparison in ownsContext.
  static MarqueeGroupPasteboard* side = new MarqueeGroupPasteboard;  // owner of every selection copy, never freed
  return *side;
}

bool MarqueeGroupPasteboard::ownsContext() const { return GroupRoot::contextOwner() == this; }

bool MarqueeGroupPasteboard::canInitWithPasteboard(Pasteboard& pasteboard) { return pasteboard.hasType(SelGroupType); }

GroupObjectList MarqueeGroupPasteboard::objectFromPasteboard(Pasteboard& pasteboard) {
  if (!pasteboard.hasType(SelGroupType)) return {};
  auto data = pasteboard.dataForType(SelGroupType);
  if (!data) return {};
  // Data that does not decode ends as an empty list, which callers cannot tell from a missing
  // type.
  return MarqueeArray::objectsWithData(*data).value_or(GroupObjectList{});
}

GroupObjectList MarqueeGroupPasteboard::objectRefFromPasteboard(Pasteboard& pasteboard) {
  return Support::readReferences(pasteboard, SelGroupReferenceType, &MarqueeArray::isTreeObject);
}

bool MarqueeGroupPasteboard::writeLayerInSelection(const GroupObjectList& objects, Pasteboard& pasteboard) {
  if (!ownsContext()) return false;
  const std::vector<uint8_t> data = MarqueeArray::archivedData(Support::outermost(objects));
  // An empty archive counts as failure and leaves the pasteboard untouched.
  return !data.empty() && pasteboard.setData(data, SelGroupType);
}

bool MarqueeGroupPasteboard::writeReferenceInSelection(const GroupObjectList& objects, Pasteboard& pasteboard) {
  if (!ownsContext()) return false;
  return Support::writeReferences(objects, pasteboard, SelGroupReferenceType);
}

bool MarqueeGroupPasteboard::writeLayerInSelectionToFile(const GroupObjectList& objects, Pasteboard& pasteboard) {
  if (!ownsContext()) return false;
  const GroupObjectList list = Support::outermost(objects);
  // Must come before the file is named, since the name is taken from list.front().
  if (list.empty()) return false;
  const std::string path =
      Support::createFileForName(Support::temporaryDirectory(), list.front()->name(), "ovmarquee");
  if (path.empty()) return false;
  if (!MarqueeArray::archiveToFile(list, path)) {
    ::unlink(path.c_str());  // the empty file made for it
    return false;
  }
  return Support::writeFileName(path, pasteboard);
}

void MarqueeGroupPasteboard::pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) {
  // Another copy's pasteboard gets nothing of this one's selection.
  if (GroupRoot::pasteboard() && GroupRoot::pasteboard() != &pasteboard) return;
  const GroupObjectList selection = GroupRoot::pbSelection();
  if (type == SelGroupReferenceType)
    writeReferenceInSelection(selection, pasteboard);
  else if (type == SelGroupType)
    writeLayerInSelection(selection, pasteboard);
  else if (type == NSFilenamesPboardType)
    writeLayerInSelectionToFile(selection, pasteboard);
}

void MarqueeGroupPasteboard::flushPBContents() {
  // Going through writeLayerInSelection keeps the ownership check in force here too, so this
  // object must still own the context when the callback runs.
  Support::flushContext(
      [this](const GroupObjectList& selection, Pasteboard& pasteboard) { writeLayerInSelection(selection, pasteboard); });
}
