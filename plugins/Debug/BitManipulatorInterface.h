#pragma once
// The bit manipulator's panel: an 8 × 8 matrix of switches, rows from the
// top the output bits 7 to 0, columns from the left the input bits 7 to 0.
#include <QPointer>

#include <array>

#include "engine/modules/Interface.h"

class QCheckBox;

class BitManipulatorInterface : public Interface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  // [row][column]; the cell at row 7 − k, column 7 − j is bit j of mask k.
  std::array<std::array<QPointer<QCheckBox>, 8>, 8> matrix;

 private:
  bool hasControls() const;
};
