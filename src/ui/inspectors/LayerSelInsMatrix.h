#pragma once
// The layer list: drags carry layer references and copies, the layer image
// and a file; reordering waits while the document is busy.
#include "ui/inspectors/NestMatrix.h"

class LayerSelInsMatrix : public NestMatrix {
 public:
  using NestMatrix::NestMatrix;

  // The types a drag of these objects offers, from a list or a window.
  static std::vector<std::string> dragTypes();
  std::vector<std::string> draggingSourceObjects() const override { return dragTypes(); }
  std::string refType() const override;
  std::string reorderNotification() const override { return "LayerReordered"; }
  GroupRoot::ClassSide& rootEntryClass() const override;
  void copy() override;
  void cut() override;

 protected:
  std::unique_ptr<NestCell> makeCell() const override;
};
