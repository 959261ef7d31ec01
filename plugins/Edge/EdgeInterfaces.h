#pragma once
// The panels of the Edge filters beside the convolution: each a
// ParameterRowsInterface over its root's table. The erosion shares the
// dilation's nib, the Prewitt and Abdou operators the Sobel one.
#include "engine/modules/ParameterRowsInterface.h"

class QLabel;

class EdgeRowsInterface : public ParameterRowsInterface {
 public:
  std::string labelFor(const std::string& key) const override;
};

class SharpInterface : public EdgeRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Sharpen"; }
};

// Beside σ it shows the kernel's width in points.
class GaussianSharpInterface : public EdgeRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Gaussian Sharpen"; }
  void updateFilterSize();
  QLabel* sizeField = nullptr;  // set by the nib

 protected:
  void rowsChanged() override { updateFilterSize(); }
};

class DilationInterface : public EdgeRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::vector<Choice> choices() const override;
  std::string panelTitle() const override { return "Dilate"; }
  std::string nibName() const override { return "Dilation"; }
};

class ErosionInterface : public DilationInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Erode"; }
};

class SobelInterface : public EdgeRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Sobel Edges"; }
  std::string nibName() const override { return "Sobel"; }
};

class PrewittInterface : public SobelInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Prewitt Edges"; }
};

class AbdouInterface : public SobelInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Abdou Edges"; }
};

class ExtremumInterface : public EdgeRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Extremum"; }
};

class SpanInterface : public EdgeRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Span"; }
};
