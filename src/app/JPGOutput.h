#pragma once
// JFIF: "Compression", the JPEG quality handed to the compressor (1 to
// 100). This build has no JFIF writer yet: the format is listed and
// remembers its options, and a save in it fails.
#include "app/OutputProvider.h"

class QSpinBox;

class JPGOutput : public OutputProvider {
 public:
  std::string outputFormatExtension() const override { return "jpg"; }
  std::vector<std::string> outputFormatExtensions() const override {
    return {"jpg", "JPG", "jpeg", "JPEG", "jfif", "JFIF"};
  }
  PlistValue currentParametersForFormatDescription(const std::string& description) override;
  void setupCustomViewFromParameters(const PlistValue& parameters) override;

  QSpinBox* compression() { return box() ? compression_ : nullptr; }

 protected:
  PlistValue builtInDefaults() const override;
  QWidget* makeView() override;

 private:
  QSpinBox* compression_ = nullptr;  // owned by the view
};
