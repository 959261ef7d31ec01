/*
 * Connects a 9 × 9 grid of text cells and its companion controls to the convolution's engine data.
 * Showing and storing both go through one table of keys and widgets, and do nothing unless the
 * full set of controls exists. User edits reach textDidChange, which mirrors them, and the sum
 * button reaches calculateDenominator; the connections for both are kept so that the destructor
 * can cut them.
 */
#include "ConvolutionInterface.h"

#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <climits>
#include <cstdint>

OV_REGISTER_CLASS(ConvolutionInterface, Interface)

using namespace convolution;

namespace {

// A missing field counts as 0.
int intValue(const QLineEdit* field) { return field ? NumberText::intValue(field->text().toStdString()) : 0; }
// What a cell shows for a weight (as the table shows it): nothing for 0.
QString cellText(int value) { return value == 0 ? QString() : QString::number(value); }

bool isChecked(const QCheckBox* box) { return box && box->isChecked(); }

}  // namespace

ConvolutionInterface::~ConvolutionInterface() {
  // Controls the host took into its windows may outlive the panel.
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

void ConvolutionInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  writeDefaults(data);
}

// The outlets are QPointers, so a destroyed widget reads as null. Later code dereferences cells
// without testing them and relies on this check.
bool ConvolutionInterface::hasControls() const {
  for (const auto& row : matrix)
    for (const Cell& cell : row)
      if (!cell) return false;
  return denominator && bias && alpha && chroma && flipH && flipV;
}

int ConvolutionInterface::cellValue(int row, int column) const {
  return intValue(matrix[size_t(row)][size_t(column)]);
}

// Each control is its own connection context, so the link ends with the control; the lambdas
// capture this, so the panel must cut them if it goes first. A second call would connect
// everything twice.
void ConvolutionInterface::connectControls(QPushButton* sumButton) {
  if (sumButton)
    observers_.push_back(
        QObject::connect(sumButton, &QPushButton::clicked, sumButton, [this] { calculateDenominator(); }));
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c)
      if (QLineEdit* cell = matrix[size_t(r)][size_t(c)])
        observers_.push_back(
            QObject::connect(cell, &QLineEdit::textEdited, cell, [this, r, c] { textDidChange(r, c); }));
}

// Built anew for each use, so it holds the widgets' current pointers.
ParameterFields ConvolutionInterface::fields() const {
  ParameterFields f;
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) f.bind(matrixKey(r, c), matrix[size_t(r)][size_t(c)].data());
  f.bind(denominatorKey, denominator.data());
  f.bind(biasKey, bias.data());
  f.bind(chromaKey, chroma.data());
  f.bind(alphaKey, alpha.data());
  f.bind(flipHorizontalKey, flipH.data());
  f.bind(flipVerticalKey, flipV.data());
  return f;
}

void ConvolutionInterface::updateToReflectEngineData(const EngineData& data) {
  if (!hasControls()) return;
  parameters().showIn(fields(), data);
}

void ConvolutionInterface::modifyDataToReflectSettings(EngineData& data) {
  // Without its widgets the panel has nothing to say: the data stays as it is.
  if (!hasControls()) return;
  parameters().storeFrom(fields(), data);
}

void ConvolutionInterface::textDidChange(int row, int column) {
  if (row < 0 || row >= kSize || column < 0 || column >= kSize || !hasControls()) return;
  // Mirrors get the parsed value, not the typed text, so a typed 0 blanks them.
  const QString text = cellText(cellValue(row, column));
  // Cell (2, 1) mirrors to column 7 and row 6; with both switches on, (2, 7), (6, 1) and (6, 7)
  // are set.
  const int mirrorRow = kSize - 1 - row, mirrorColumn = kSize - 1 - column;
  const bool h = isChecked(flipH), v = isChecked(flipV);
  // A cell on the middle line is its own mirror. Skipping it leaves the field being typed in
  // alone, since setText would move its cursor to the end.
  if (h && mirrorColumn != column) matrix[size_t(row)][size_t(mirrorColumn)]->setText(text);
  if (v && mirrorRow != row) matrix[size_t(mirrorRow)][size_t(column)]->setText(text);
  if (h && v && (mirrorColumn != column || mirrorRow != row))
    matrix[size_t(mirrorRow)][size_t(mirrorColumn)]->setText(text);
}

void ConvolutionInterface::calculateDenominator() {
  if (!hasControls()) return;
  // 81 cells of up to INT_MAX each do not fit an int.
  int64_t sum = 0;
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) sum += cellValue(r, c);
  // Weights that cancel, such as 8 and eight times -1, sum to 0 and give 1; negative sums do too.
  denominator->setText(QString::number(std::clamp<int64_t>(sum, 1, INT_MAX)));
}
