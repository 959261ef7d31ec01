#pragma once
// TIFF: "SaveMode" (0 one image per layer, else flattened), "Compression"
// (the pop-up index: none, LZW, PackBits, JPEG) and "JPEGQ" (the JPEG
// factor, its field enabled only while JPEG is chosen).
#include "app/io/OutputProvider.h"

class QButtonGroup;
class QComboBox;
class QSpinBox;

class SimpleTiffOutput : public OutputProvider {
 public:
  std::string outputFormatExtension() const override { return "tiff"; }
  std::vector<std::string> outputFormatExtensions() const override { return {"tiff", "tif", "TIFF", "TIF"}; }
  std::shared_ptr<DocumentWriter> writerForFormatDescription(const std::string& description) override;
  PlistValue currentParametersForFormatDescription(const std::string& description) override;
  void setupCustomViewFromParameters(const PlistValue& parameters) override;

  QComboBox* compression() { return box() ? compression_ : nullptr; }
  QButtonGroup* mode() { return box() ? mode_ : nullptr; }
  QSpinBox* jpegq() { return box() ? jpegq_ : nullptr; }

 protected:
  PlistValue builtInDefaults() const override;
  QWidget* makeView() override;

 private:
  // The pop-up's action: the factor field only for JPEG.
  void compressionChanged();

  QComboBox* compression_ = nullptr;  // owned by the view
  QButtonGroup* mode_ = nullptr;
  QSpinBox* jpegq_ = nullptr;
};
