#pragma once
// The part of the two fractal panels they share: palette, the window in the plane, the
// iteration limit and, for the Julia set, the constant c. Storing the
// settings always turns subsampling on.
#include "PaletteInterface.h"

class ParameterTable;

class FractalInterface : public PaletteInterface {
 public:
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  QPointer<QLineEdit> cx, cy, xmin, xmax, ymin, ymax, iterations;

 protected:
  void writeDefaults(EngineData& data, const ParameterTable& table) const;
  // The double fields by key; cx and cy only where the panel has them.
  std::vector<std::pair<std::string, QLineEdit*>> doubleFields() const;
};

// The nib of either panel, with or without the constant's fields.
QWidget* buildFractalNib(FractalInterface& panel, const QString& title, bool withConstant);
