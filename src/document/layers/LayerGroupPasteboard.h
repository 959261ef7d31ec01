#pragma once
// The class side of LayerGroup for the layer pasteboard types: through it
// layers and layer groups are copied, dragged between windows and
// documents, dropped on other applications and kept as entry files.
//
//   "LayerGroupType"           an archive (LayerArray) of the objects
//   "LayerGroupReferenceType"  the objects as process-local references, for
//                              moves inside the running program
//   TIFF                       one image of the objects composed together
//   file names                 one temporary file holding the objects: an
//                              ".ovlayer" archive for a drag inside the
//                              application, else a ".tiff" image
//
// Whoever starts a copy or drag (the layer lists) declares the types with
// shared() as the owner and sends setPBContext to the selected root. The
// data is written when the pasteboard asks for a type, or all at once when
// the context's document posts "MayChange" or "DocDied", so
// "LayerGroupType" always holds the objects as they were when the copy began.
//
// A layer or group listed together with a group holding it is written once,
// inside that group.
//
// Main thread only.
#include <QImage>
#include <QSizeF>

#include <cstdint>
#include <string>
#include <vector>

#include "document/objects/GroupRoot.h"

class LayerGroup;

inline const std::string LayerGroupType = "LayerGroupType";
inline const std::string LayerGroupReferenceType = "LayerGroupReferenceType";

class LayerGroupPasteboard : public GroupRoot::ClassSide {
 public:
  static LayerGroupPasteboard& shared();

  // Whether the current pasteboard context is a copy or drag of layers.
  bool ownsContext() const;

  // Reading back.
  bool canInitWithPasteboard(Pasteboard& pasteboard) override;  // "LayerGroupType" on offer
  // The archived objects (copies); empty without the type or for bad data.
  GroupObjectList objectFromPasteboard(Pasteboard& pasteboard) override;
  // The live objects the references name; those that have gone are left out.
  GroupObjectList objectRefFromPasteboard(Pasteboard& pasteboard) override;

  // Writers. A null list stands for "no objects given". All but the TIFF
  // writer refuse (false, nothing written) unless ownsContext().
  bool writeReferenceInSelection(const GroupObjectList& objects, Pasteboard& pasteboard);
  // Null objects: those of the pasteboard's own references.
  bool writeLayerInSelection(const GroupObjectList* objects, Pasteboard& pasteboard);
  // TIFF of the objects composed at one pixel a point, the size of their
  // joint box; null objects: those archived on the pasteboard. Empty when
  // there is nothing to draw.
  std::vector<uint8_t> imageRepInSelection(const GroupObjectList* objects, Pasteboard& pasteboard);
  // Puts that TIFF (when there is one); always true.
  bool writeTIFFInSelection(const GroupObjectList* objects, Pasteboard& pasteboard);
  bool writeLayerInSelectionToFile(const GroupObjectList& objects, Pasteboard& pasteboard);

  // The lazy provider: each type from pbSelection (null once the context
  // has ended); other types are ignored.
  void pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) override;
  // Writes "LayerGroupType" now when a context exists, then ends it.
  void flushPBContents() override;
  // Ends the context when it is the context's pasteboard that changed hands;
  // an earlier drag's pasteboard going away leaves the current copy alone.
  void pasteboardChangedOwner(Pasteboard& pasteboard) override;
  // "MayChange" or "DocDied" of a document: flushes when it is the context's.
  void flushPasteboard(const void* document);

  // Remembers whether the drag stays inside the application.
  int draggingSourceOperationMaskForLocal(bool local) override;
  bool lastWasLocal() const { return lastWasLocal_; }

  // The group rendered through the environment's renderer (no cache).
  static QImage iconWithSize(LayerGroup& group, QSizeF size);

  // Those of GroupPasteboardSupport.
  static std::string temporaryDirectory();
  static std::string createFileForName(const std::string& folder, const std::string& name,
                                       const std::string& extension);

 private:
  LayerGroupPasteboard();

  bool lastWasLocal_ = false;
};
