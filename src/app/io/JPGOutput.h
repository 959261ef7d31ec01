#pragma once
// JFIF: "Compression", the JPEG quality handed to the compressor (1 to
// 100), written by JPGWriter.
#include "app/io/OutputProvider.h"

class QSpinBox;

class JPGOutput : public OutputProvider {
 public:
  std::string outputFormatExtension() const override { return "jpg"; }
  std::vector<std::string> outputFormatExtensions() const override {
    return {"jpg", "JPG", "jpeg", "JPEG", "jfif", "JFIF"};
  }
  std::shared_ptr<DocumentWriter> writerForFormatDescription(const std::string& description) override;
  PlistValue currentParametersForFormatDescription(const std::string& description) override;
  void setupCustomViewFromParameters(const PlistValue& parameters) override;

  QSpinBox* compression() { return box() ? compression_ : nullptr; }

 protected:
  PlistValue builtInDefaults() const override;
  QWidget* makeView() override;

 private:
  QSpinBox* compression_ = nullptr;  // owned by the view
};
