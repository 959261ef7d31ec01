#pragma once
// The noise reduction's panel: the noise level (row 0) and the reduction
// (row 1), each a field and a slider in percent.
#include "engine/modules/Interface.h"

#include <QMetaObject>
#include <QPointer>

#include <array>
#include <vector>

class QLineEdit;
class QSlider;

class NoiseReductionInterface : public Interface {
 public:
  ~NoiseReductionInterface() override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  void textDidChange();
  void sliderMoved(int row);

  // Set by the nib, then connectControls. Slider positions are tenths of a
  // percent.
  std::array<QPointer<QLineEdit>, 2> fieldMatrix;
  std::array<QPointer<QSlider>, 2> sliderMatrix;
  void connectControls();
  static constexpr int kSliderSteps = 10;

 private:
  bool hasControls() const;
  double fieldPercent(int row) const;
  void setSlider(int row, double percent);
  std::vector<QMetaObject::Connection> observers_;
};
