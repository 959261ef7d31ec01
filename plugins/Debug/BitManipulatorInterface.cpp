/*
 * Shows the eight masks as a grid of check boxes and reads them back when settings are stored. The
 * nib builder at the end creates the boxes and enters them into the panel's matrix; until that has
 * happened, showing and storing do nothing. Both directions use the same mirrored indices, which
 * must change together.
 */
#include "BitManipulatorInterface.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "DebugParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(BitManipulatorInterface, Interface)

void BitManipulatorInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  bitmanipulator::parameters().writeDefaults(data);
}

// One missing or deleted cell is enough to disable showing and storing, so a partial grid never
// overwrites the masks.
bool BitManipulatorInterface::hasControls() const {
  for (const auto& row : matrix)
    for (const auto& cell : row)
      if (!cell) return false;
  return true;
}

void BitManipulatorInterface::updateToReflectEngineData(const EngineData& data) {
  if (!hasControls()) return;
  for (int k = 0; k < 8; ++k) {
    const int mask = data.intForKey(bitmanipulator::maskKey(k));
    // Both indices are mirrored to put the high bits at the top left. Mask 0 with value 5 checks
    // columns 7 and 5 of the bottom row.
    for (int j = 0; j < 8; ++j) matrix[size_t(7 - k)][size_t(7 - j)]->setChecked((mask >> j) & 1);
  }
}

void BitManipulatorInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!hasControls()) return;
  for (int k = 0; k < 8; ++k) {
    // Starts from zero and sets bits 0 to 7 only, so the stored value stays within 0 to 255.
    int mask = 0;
    for (int j = 0; j < 8; ++j)
      if (matrix[size_t(7 - k)][size_t(7 - j)]->isChecked()) mask |= 1 << j;
    data.setInt(mask, bitmanipulator::maskKey(k));
  }
}

namespace {

QWidget* buildBitManipulatorNib(Interface& owner) {
  // The cast is unchecked: this builder may only be used with a BitManipulatorInterface as owner.
  auto& panel = static_cast<BitManipulatorInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Bit Manipulator"));
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  grid->setSpacing(4);
  grid->addWidget(new QLabel(QStringLiteral("in →"), inspector), 0, 0);
  for (int c = 0; c < 8; ++c) grid->addWidget(new QLabel(QString::number(7 - c), inspector), 0, c + 1, Qt::AlignCenter);
  for (int r = 0; r < 8; ++r) {
    grid->addWidget(new QLabel(QStringLiteral("out %1").arg(7 - r), inspector), r + 1, 0);
    for (int c = 0; c < 8; ++c) {
      auto* cell = new QCheckBox(inspector);
      cell->setObjectName(QStringLiteral("bit%1%2").arg(r).arg(c));
      // Row 0 and column 0 of the layout hold the labels, hence the offset of one from the matrix.
      grid->addWidget(cell, r + 1, c + 1, Qt::AlignCenter);
      panel.matrix[size_t(r)][size_t(c)] = cell;
    }
  }
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  return window;
}

}  // namespace

OV_REGISTER_NIB("BitManipulator.nib", buildBitManipulatorNib)
