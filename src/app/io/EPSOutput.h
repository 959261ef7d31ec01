#pragma once
// EPS: "Compression" (the pop-up index: level-1 hexadecimal, ASCII85,
// run-length under ASCII85, DCT under ASCII85), written by EPSWriter.
#include "app/io/OutputProvider.h"

class QComboBox;

class EPSOutput : public OutputProvider {
 public:
  std::string outputFormatExtension() const override { return "eps"; }
  std::vector<std::string> outputFormatExtensions() const override { return {"eps", "EPS", "ps", "PS"}; }
  std::shared_ptr<DocumentWriter> writerForFormatDescription(const std::string& description) override;
  PlistValue currentParametersForFormatDescription(const std::string& description) override;
  void setupCustomViewFromParameters(const PlistValue& parameters) override;

  QComboBox* compression() { return box() ? compression_ : nullptr; }

 protected:
  PlistValue builtInDefaults() const override;
  QWidget* makeView() override;

 private:
  QComboBox* compression_ = nullptr;  // owned by the view
};
