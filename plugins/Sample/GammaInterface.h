#pragma once
// The gamma panel: a field with two decimals and a slider on a base-4
// logarithmic scale (the middle is gamma 1), each following the other.
#include <QMetaObject>
#include <QPointer>

#include <vector>

#include "engine/modules/Interface.h"
#include "engine/modules/ParameterTable.h"

class QLineEdit;
class QSlider;

class GammaInterface : public Interface {
 public:
  ~GammaInterface() override;
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  void sliderChanged();
  void textDidChange();

  // The slider counts thousandths of its logarithmic position.
  static constexpr int kSliderScale = 1000;
  QPointer<QSlider> gammaSlider;
  QPointer<QLineEdit> gammaField;
  void connectControls();

 private:
  ParameterFields fields() const;
  std::vector<QMetaObject::Connection> observers_;
};
