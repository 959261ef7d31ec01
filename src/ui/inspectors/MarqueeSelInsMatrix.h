#pragma once
// The selection list: drags carry selection references and copies and a
// file; selections may be reordered while the document is busy.
#include "ui/inspectors/NestMatrix.h"

class MarqueeSelInsMatrix : public NestMatrix {
 public:
  using NestMatrix::NestMatrix;

  // The types a drag of these objects offers, from a list or a window.
  static std::vector<std::string> dragTypes();
  std::vector<std::string> draggingSourceObjects() const override { return dragTypes(); }
  std::string refType() const override;
  std::string reorderNotification() const override { return "SelectionReordered"; }
  GroupRoot::ClassSide& rootEntryClass() const override;
  bool canReorder() const override { return true; }
  std::unique_ptr<NestCell> makeCell() const override;
  // The selected selections on the application's pasteboard, as copies
  // written when a reader asks.
  void copy() override;
};
