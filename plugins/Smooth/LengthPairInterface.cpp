/*
 * Edits two lengths, each through a text field and a slider that share one measurement unit object
 * per row. Loading fills the units from the engine data and shows them; an edit in either control
 * updates the row's unit and then the other control; saving writes the units, not the control
 * contents. The two concrete panels differ only in the parameter table that provides their
 * defaults.
 */
#include "LengthPairInterface.h"

#include "SmoothParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

OV_REGISTER_CLASS(BoxBlurInterface, Interface)
OV_REGISTER_CLASS(BoundBlurInterface, Interface)

const ParameterTable& BoxBlurInterface::parameters() const { return smooth::boxblur::parameters(); }
const ParameterTable& BoundBlurInterface::parameters() const { return smooth::boundblur::parameters(); }

LengthPairInterface::~LengthPairInterface() {
  // Controls the host took into its windows may outlive the panel.
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

void LengthPairInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  parameters().writeDefaults(data);
}

bool LengthPairInterface::hasControls() const {
  return fieldMatrix[0] && fieldMatrix[1] && sliderMatrix[0] && sliderMatrix[1];
}

void LengthPairInterface::connectControls() {
  // Controls are connected one by one if present, but the handlers act only when all four exist.
  for (int r = 0; r < 2; ++r) {
    if (QLineEdit* field = fieldMatrix[size_t(r)])
      observers_.push_back(QObject::connect(field, &QLineEdit::textEdited, field, [this, r] { textDidChange(r); }));
    if (QSlider* slider = sliderMatrix[size_t(r)])
      observers_.push_back(
          QObject::connect(slider, &QSlider::valueChanged, slider, [this, r] { sliderMoved(r); }));
  }
}

// The slider at the unit's value, without it reporting a move.
void LengthPairInterface::showUnit(int row) {
  QSlider* slider = sliderMatrix[size_t(row)];
  const QSignalBlocker quiet(slider);
  // Limited to the slider's range before the cast; the unit itself keeps its value. At 12.5 the
  // position is 1250, if the slider reaches that far.
  const double position = std::clamp(HVRound(unitOf(row).value() * kSliderSteps), double(slider->minimum()),
                                     double(slider->maximum()));
  slider->setValue(int(position));
}

void LengthPairInterface::updateToReflectEngineData(const EngineData& data) {
  if (!hasControls()) return;
  wUnit = smooth::lengthForKey(&data, smooth::widthKey);
  hUnit = smooth::lengthForKey(&data, smooth::heightKey);
  for (int r = 0; r < 2; ++r) {
    fieldMatrix[size_t(r)]->setText(QString::fromStdString(unitOf(r).stringValue()));
    showUnit(r);
  }
}

void LengthPairInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!hasControls()) return;
  // The full text carries the unit name, so a row's chosen unit survives saving and loading.
  data.setObject(PlistValue(wUnit.fullStringValue()), smooth::widthKey);
  data.setObject(PlistValue(hUnit.fullStringValue()), smooth::heightKey);
}

void LengthPairInterface::textDidChange(int row) {
  if (row < 0 || row > 1 || !hasControls()) return;
  // The text may change the row's unit as well as its value. The field is not rewritten, which
  // would disturb the user's typing.
  unitOf(row).setStringValue(fieldMatrix[size_t(row)]->text().toStdString());
  showUnit(row);
}

void LengthPairInterface::sliderMoved(int row) {
  if (row < 0 || row > 1 || !hasControls()) return;
  HVMeasurementUnit& unit = unitOf(row);
  // Position 250 means 2.5 in whatever unit the row has now.
  unit.setValue(double(sliderMatrix[size_t(row)]->value()) / kSliderSteps);
  // Rounded before the text is made, so the field and the saved length come from the same value.
  unit.roundToDigits();
  fieldMatrix[size_t(row)]->setText(QString::fromStdString(unit.stringValue()));
}
