#pragma once
// The offset panel: the horizontal and vertical shift, each a field that
// takes a length with any unit name and a slider in the row's unit, and a
// dial showing the shift's direction; turning the dial turns the shift and
// keeps its length.
#include "engine/modules/Interface.h"
#include "kit/HVMeasurementUnit.h"

#include <QMetaObject>
#include <QPointer>

#include <array>
#include <vector>

class HVCircularSlider;
class QLineEdit;
class QSlider;

class OffsetInterface : public Interface {
 public:
  ~OffsetInterface() override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  // The field of the row was edited (row 0 dx, any other dy).
  void textDidChange(int row);
  // The slider of the row moved.
  void sliderMoved(int row);
  void circularMoved();
  // The dial at the shift's direction in degrees, 0 to 360 (0 for none).
  void setupCircular();

  const HVMeasurementUnit& dxValue() const { return dx; }
  const HVMeasurementUnit& dyValue() const { return dy; }

  // Set by the nib, then connectControls.
  std::array<QPointer<QLineEdit>, 2> fieldMatrix;
  std::array<QPointer<QSlider>, 2> sliderMatrix;
  QPointer<HVCircularSlider> circular;
  void connectControls();

  // Slider positions are hundredths of the row's unit.
  static constexpr int kSliderSteps = 100;

 private:
  bool hasControls() const;
  HVMeasurementUnit& unitOf(int row) { return row == 0 ? dx : dy; }
  void showRow(int row, bool field);

  HVMeasurementUnit dx{0.0, HVMeasurementUnit::point};
  HVMeasurementUnit dy{0.0, HVMeasurementUnit::point};
  std::vector<QMetaObject::Connection> observers_;
};
