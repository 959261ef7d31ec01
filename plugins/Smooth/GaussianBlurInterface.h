#pragma once
// The Gaussian blur's panel: σ in points as a field and a slider, and the
// kernel's 95 % width in points beside them.
#include "engine/modules/Interface.h"

#include <QMetaObject>
#include <QPointer>

#include <vector>

class QLabel;
class QLineEdit;
class QSlider;

class GaussianBlurInterface : public Interface {
 public:
  ~GaussianBlurInterface() override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  void textDidChange();
  void sliderMoved();
  void updateFilterSize();

  // Set by the nib, then connectControls.
  QPointer<QLineEdit> standardDeviationField;
  QPointer<QSlider> standardDeviationSlider;
  QPointer<QLabel> sizeField;
  void connectControls();

  // Slider positions are hundredths of a point.
  static constexpr int kSliderSteps = 100;

 private:
  bool hasControls() const;
  double fieldValue() const;
  std::vector<QMetaObject::Connection> observers_;
};
