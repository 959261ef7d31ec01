/*
 * Ties the generic list matrix to layers: it names the pasteboard types, supplies cells that can
 * draw the main layer's name in red, and hands copy and cut to the list's controller.
 */
#include "ui/inspectors/LayerSelInsMatrix.h"

#include "document/layers/LayerGroupPasteboard.h"
#include "platform/Pasteboard.h"
#include "ui/inspectors/LayerSelIns.h"
#include "ui/inspectors/LayerSelInsCell.h"

std::vector<std::string> LayerSelInsMatrix::dragTypes() {
  return {LayerGroupReferenceType, LayerGroupType, NSTIFFPboardType, NSFilenamesPboardType};
}

std::string LayerSelInsMatrix::refType() const { return LayerGroupReferenceType; }

GroupRoot::ClassSide& LayerSelInsMatrix::rootEntryClass() const { return LayerGroupPasteboard::shared(); }

std::unique_ptr<NestCell> LayerSelInsMatrix::makeCell() const { return std::make_unique<LayerSelInsCell>(); }

// Under a controller that is not a LayerSelIns, nothing is copied.
void LayerSelInsMatrix::copy() {
  if (auto* layers = dynamic_cast<LayerSelIns*>(controller())) layers->copyTo(Pasteboard::generalPasteboard());
}

void LayerSelInsMatrix::cut() {
  if (auto* layers = dynamic_cast<LayerSelIns*>(controller())) layers->cutTo(Pasteboard::generalPasteboard());
}
