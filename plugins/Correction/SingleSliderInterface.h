#pragma once
// The panel of one parameter: a slider over a picture of its effect beside
// a text field that shows whole numbers of the shown unit. The field holds
// the panel's state and the slider follows it; a slider the user moves
// writes its whole number into the field. The data is written only when the
// host asks.
#include "engine/modules/Interface.h"
#include "engine/modules/ParameterTable.h"

#include <QImage>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QSlider>

#include <string>

class SingleSliderInterface : public Interface {
 public:
  // The table's only parameter; `imageName` names the slider's "tiff"
  // picture in the module.
  SingleSliderInterface(const ParameterTable& table, std::string imageName);
  ~SingleSliderInterface() override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  // The slider takes the shown value, the field its whole part (toward zero).
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  // The field was edited: the slider follows.
  void textDidChange();

  const Parameter& parameter() const { return table_.parameters().front(); }
  // The slider's picture, null when the module has none.
  virtual const QImage& sliderImage() const = 0;

  // Set by the nib, then connectControls.
  QPointer<QSlider> slider;
  QPointer<QLineEdit> field;
  void connectControls();

 protected:
  QImage loadSliderImage() const;

 private:
  bool hasControls() const { return slider && field; }
  void sliderMoved();

  const ParameterTable& table_;
  std::string imageName_;
  std::vector<QMetaObject::Connection> observers_;
};
