#pragma once
// The slider-and-field panel shared by the correction panels: one row per
// parameter of the root's table, a slider beside a text field. The fields
// hold the panel's state; the sliders follow them. The data is written only
// when the host asks (modifyDataToReflectSettings).
#include "engine/modules/Interface.h"
#include "engine/modules/ParameterTable.h"

#include <QMetaObject>
#include <QPointer>

#include <vector>

class QLineEdit;
class QSlider;

class SliderFieldInterface : public Interface {
 public:
  explicit SliderFieldInterface(const ParameterTable& table) : table_(table) {}
  ~SliderFieldInterface() override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  // A field of row `row` was edited.
  virtual void textDidChange(int row) = 0;
  // The slider of row `row` moved: its field shows the value as "%.1f".
  void sliderMoved(int row);

  const ParameterTable& table() const { return table_; }
  // The slider's steps per shown unit (one decimal).
  static constexpr int kSliderSteps = 10;

  // Set by the nib, one entry per table row, then connectControls.
  std::vector<QPointer<QSlider>> sliderMatrix;
  std::vector<QPointer<QLineEdit>> fieldMatrix;
  void connectControls();

 protected:
  bool hasControls() const;
  // The slider of the row takes its field's number.
  void copyFieldToSlider(int row);
  ParameterFields fields() const;

 private:
  const ParameterTable& table_;
  std::vector<QMetaObject::Connection> observers_;
};
