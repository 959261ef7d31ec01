#pragma once
// The class side of MarqueeGroup for the selection pasteboard types: through
// it selections are copied, dragged between lists and windows and dropped
// on folders as entry files.
//
//   "SelGroupType"           an archive (MarqueeArray) of the objects
//   "SelGroupReferenceType"  the objects as process-local references, for
//                            moves inside the running program
//   file names               one temporary ".ovmarquee" file holding the
//                            archive
//
// Whoever starts a copy or drag (the selection list, the view) declares the
// types with shared() as the owner and sends setPBContext to the selected
// root. The data is written when the pasteboard asks for a type, or all at
// once before the context's document changes or closes, and when any
// selection group goes away.
//
// Main thread only.
#include <string>

#include "document/objects/GroupRoot.h"

inline const std::string SelGroupType = "SelGroupType";
inline const std::string SelGroupReferenceType = "SelGroupReferenceType";

class MarqueeGroupPasteboard : public GroupRoot::ClassSide {
 public:
  static MarqueeGroupPasteboard& shared();

  // Whether the current pasteboard context is a copy or drag of selections.
  bool ownsContext() const;

  bool canInitWithPasteboard(Pasteboard& pasteboard) override;  // "SelGroupType" on offer
  // The archived objects (copies); empty without the type or for bad data.
  GroupObjectList objectFromPasteboard(Pasteboard& pasteboard) override;
  // The live objects the references name; those that have gone, and
  // references from another process, are left out.
  GroupObjectList objectRefFromPasteboard(Pasteboard& pasteboard) override;

  // Writers: each refuses (false, nothing written) unless ownsContext().
  bool writeLayerInSelection(const GroupObjectList& objects, Pasteboard& pasteboard);
  bool writeReferenceInSelection(const GroupObjectList& objects, Pasteboard& pasteboard);
  // "<first object's name>.ovmarquee" in the temporary folder, made safe and
  // numbered rather than overwriting anything.
  bool writeLayerInSelectionToFile(const GroupObjectList& objects, Pasteboard& pasteboard);

  // The lazy provider, each type from pbSelection; other types are ignored.
  void pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) override;
  // Writes "SelGroupType" now when a context exists, then ends it.
  void flushPBContents() override;

 private:
  MarqueeGroupPasteboard() = default;
};
