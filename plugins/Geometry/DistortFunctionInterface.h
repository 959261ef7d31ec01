#pragma once
// The distortion panel: the two formulas with their compile errors, the
// names of what they answer (x', y' or r', a'), the centre in percent, the
// free parameter as field and slider, Cartesian or polar, and a preview grid
// moved by the formulas as they are typed.
#include "engine/modules/Interface.h"

#include <QMetaObject>
#include <QPointer>

#include <array>
#include <vector>

class GridView;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QSlider;

class DistortFunctionInterface : public Interface {
 public:
  ~DistortFunctionInterface() override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  // The origin takes the click in percent of the layer's box.
  void customMouseDown(NSPoint point, Layer* layer, Document* document) override;

  void textDidChange();
  void radioDidChange();
  void parameterChanged();
  // Compiles both formulas, shows their errors and moves the preview grid.
  void updateErrorFields();

  // Set by the nib, then connectControls.
  std::array<QPointer<QLineEdit>, 2> functionMatrix;
  std::array<QPointer<QLabel>, 2> errorMatrix;
  std::array<QPointer<QLabel>, 2> variableMatrix;
  std::array<QPointer<QLineEdit>, 2> originMatrix;
  QPointer<QSlider> parameterSlider;
  QPointer<QLineEdit> parameterField;
  QPointer<QButtonGroup> coordinateType;
  QPointer<GridView> gridView;
  void connectControls();

  // Slider positions are hundredths of the parameter.
  static constexpr int kSliderSteps = 100;

 private:
  bool isPolar() const;
  void showParameterOnSlider(double value);
  std::vector<QMetaObject::Connection> observers_;
};
