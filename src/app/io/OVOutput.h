#pragma once
// The native "ovdoc" format: "Compression" (a switch: LZW layer images) and
// "WithUndo" (0 the folder form, 1 the single file with the undo history).
#include "app/io/OutputProvider.h"

class QButtonGroup;
class QCheckBox;

class OVOutput : public OutputProvider {
 public:
  std::string outputFormatExtension() const override { return "ovdoc"; }
  std::shared_ptr<DocumentWriter> writerForFormatDescription(const std::string& description) override;
  PlistValue currentParametersForFormatDescription(const std::string& description) override;
  void setupCustomViewFromParameters(const PlistValue& parameters) override;

  QCheckBox* compression() { return box() ? compression_ : nullptr; }
  QButtonGroup* undoMatrix() { return box() ? undoMatrix_ : nullptr; }

 protected:
  PlistValue builtInDefaults() const override;
  QWidget* makeView() override;

 private:
  QCheckBox* compression_ = nullptr;  // owned by the view
  QButtonGroup* undoMatrix_ = nullptr;
};
