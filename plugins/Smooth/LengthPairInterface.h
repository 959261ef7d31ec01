#pragma once
// The panel of a pair of lengths, "Width" (row 0) and "Height" (row 1):
// each row a text field that takes a length with any unit name and a slider
// that moves it in the row's unit. A length typed with another unit name
// switches the row to that unit; the data keeps each length as measurement
// text with its unit.
#include "engine/modules/Interface.h"
#include "kit/HVMeasurementUnit.h"

#include <QMetaObject>
#include <QPointer>

#include <array>
#include <vector>

class ParameterTable;
class QLineEdit;
class QSlider;

class LengthPairInterface : public Interface {
 public:
  ~LengthPairInterface() override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  // The user edited the field of the row.
  void textDidChange(int row);
  // The user moved the slider of the row.
  void sliderMoved(int row);

  // Set by the nib: the outlets, then connectControls once they exist.
  std::array<QPointer<QLineEdit>, 2> fieldMatrix;
  std::array<QPointer<QSlider>, 2> sliderMatrix;
  void connectControls();

  // Slider positions are hundredths of the row's unit.
  static constexpr int kSliderSteps = 100;

 protected:
  virtual const ParameterTable& parameters() const = 0;

 private:
  bool hasControls() const;
  HVMeasurementUnit& unitOf(int row) { return row == 0 ? wUnit : hUnit; }
  void showUnit(int row);

  HVMeasurementUnit wUnit{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit hUnit{0.0, HVMeasurementUnit::point};
  std::vector<QMetaObject::Connection> observers_;
};

class BoxBlurInterface : public LengthPairInterface {
 protected:
  const ParameterTable& parameters() const override;
};

class BoundBlurInterface : public LengthPairInterface {
 protected:
  const ParameterTable& parameters() const override;
};
