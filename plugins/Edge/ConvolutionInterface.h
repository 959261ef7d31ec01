#pragma once
// The panel of the free convolution: a 9 × 9 grid of integer cells, the
// denominator, the bias in percent of full scale, the channel switches and
// two mirror switches that copy each edit to the symmetric cells, so that
// symmetric kernels take a quarter of the typing.
#include "ConvolutionParameters.h"
#include "engine/modules/Interface.h"

#include <QMetaObject>
#include <QPointer>

#include <array>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

class ConvolutionInterface : public Interface {
 public:
  ConvolutionInterface() = default;
  ~ConvolutionInterface() override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  // After the user edited cell (row, column): copies its value to the
  // mirrored cells the flip switches ask for.
  void textDidChange(int row, int column);
  // The button's action: the sum of all cells, at least 1.
  void calculateDenominator();

  // Set by the nib: the outlets, then connectControls once they exist.
  using Cell = QPointer<QLineEdit>;
  std::array<std::array<Cell, convolution::kSize>, convolution::kSize> matrix;  // [row][column]
  QPointer<QLineEdit> denominator;
  QPointer<QLineEdit> bias;
  QPointer<QCheckBox> alpha;
  QPointer<QCheckBox> chroma;
  QPointer<QCheckBox> flipH;
  QPointer<QCheckBox> flipV;
  // Watches user edits of every cell and makes the button sum the weights.
  // Programmatic changes (showing data, mirroring) are not edits, so they
  // are never mirrored again.
  void connectControls(QPushButton* sumButton);

 private:
  bool hasControls() const;
  int cellValue(int row, int column) const;
  // The outlets by their parameters' keys.
  ParameterFields fields() const;

  std::vector<QMetaObject::Connection> observers_;
};
