#pragma once
// The formula texture's panel: palette, the formula with a line showing why
// it does not compile, the value range of the palette, the free parameter
// (slider and field), cyclic mapping, the centre in percent and the bounds
// it is taken from; a click with the custom tool places the centre in the
// layer's box.
#include <QLabel>
#include <QSlider>

#include "PaletteInterface.h"

class PotentialFunctionInterface : public PaletteInterface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void customMouseDown(NSPoint point, Layer* layer, Document* document) override;

  void updateErrorField();
  void textDidChange();     // either observed field
  void parameterChanged();  // the slider

  // The slider counts hundredths of the parameter.
  static constexpr int kSliderScale = 100;
  QPointer<QLineEdit> functionField, rangeMin, rangeMax, parameterField, originX, originY;
  QPointer<QLabel> errorField;
  QPointer<QSlider> parameterSlider;
  QPointer<QCheckBox> cyclic;
  QPointer<QButtonGroup> bounds;
  void connectControls();
};
