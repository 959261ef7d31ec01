#pragma once
// The mosaic panel: the cell size as a length in the unit the user types,
// and a slider over its value in that unit.
#include <QMetaObject>
#include <QPointer>

#include <vector>

#include "engine/modules/Interface.h"
#include "engine/modules/ParameterTable.h"
#include "kit/HVMeasurementUnit.h"

class QLineEdit;
class QSlider;

class MosaicInterface : public Interface {
 public:
  ~MosaicInterface() override;
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void sliderMoved();
  void textDidChange();
  const HVMeasurementUnit& size() const { return size_; }

  // The slider counts hundredths of the length's value.
  static constexpr int kSliderScale = 100;
  QPointer<QLineEdit> sizeField;
  QPointer<QSlider> sizeSlider;
  void connectControls();

 private:
  ParameterFields fields() const;
  void showSliderValue();
  HVMeasurementUnit size_{4.0, HVMeasurementUnit::point};
  std::vector<QMetaObject::Connection> observers_;
};
