/*
 * Runs a panel of slider and field rows, where row i of both control lists belongs to parameter i
 * of the table. Shown data goes into the fields first and from there to the sliders; a moved
 * slider writes back to its field, and storing reads the fields alone. Subclasses decide in
 * textDidChange which sliders follow an edit. The control lists must be filled before
 * connectControls, which otherwise connects nothing.
 */
#include "SliderFieldInterface.h"

#include "engine/core/EngineData.h"
#include "platform/NumberText.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

SliderFieldInterface::~SliderFieldInterface() {
  // Controls the host took into its windows may outlive the panel.
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

// True only when both lists match the table's length and no control has been deleted; a QPointer
// turns null when its widget goes.
bool SliderFieldInterface::hasControls() const {
  const size_t n = table_.parameters().size();
  if (sliderMatrix.size() != n || fieldMatrix.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!sliderMatrix[i] || !fieldMatrix[i]) return false;
  return true;
}

ParameterFields SliderFieldInterface::fields() const {
  ParameterFields f;
  const auto& params = table_.parameters();
  // Stops at the shorter list, so a partly filled panel is never indexed past its end.
  for (size_t i = 0; i < params.size() && i < fieldMatrix.size(); ++i) f.bind(params[i].key, fieldMatrix[i].data());
  return f;
}

void SliderFieldInterface::connectControls() {
  if (!hasControls()) return;
  for (int row = 0; row < int(fieldMatrix.size()); ++row) {
    QLineEdit* field = fieldMatrix[size_t(row)];
    QSlider* slider = sliderMatrix[size_t(row)];
    observers_.push_back(QObject::connect(field, &QLineEdit::textEdited, field, [this, row] { textDidChange(row); }));
    // Only the user's moves: showing data sets the sliders without a signal.
    observers_.push_back(QObject::connect(slider, &QSlider::valueChanged, slider, [this, row] { sliderMoved(row); }));
  }
}

void SliderFieldInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  table_.writeDefaults(data);
}

void SliderFieldInterface::updateToReflectEngineData(const EngineData& data) {
  if (!hasControls()) return;
  table_.showIn(fields(), data);
  // Must come after showIn, since each slider takes its number from the field's text.
  for (int row = 0; row < int(fieldMatrix.size()); ++row) copyFieldToSlider(row);
}

void SliderFieldInterface::modifyDataToReflectSettings(EngineData& data) {
  // Without its widgets the panel has nothing to say: the data stays as it is.
  if (!hasControls()) return;
  table_.storeFrom(fields(), data);
}

void SliderFieldInterface::copyFieldToSlider(int row) {
  if (!hasControls() || row < 0 || row >= int(sliderMatrix.size())) return;
  QSlider* slider = sliderMatrix[size_t(row)];
  const double shown = NumberText::doubleValue(fieldMatrix[size_t(row)]->text().toStdString());
  // Sliders count tenths: a typed 12.34 becomes 123.4 and rounds to step 123, while the field
  // still reads 12.34.
  const double steps = std::isfinite(shown) ? std::round(shown * kSliderSteps) : 0.0;
  const QSignalBlocker quiet(slider);
  // QSlider clamps to its range; the field keeps what was typed.
  slider->setValue(int(std::clamp(steps, double(slider->minimum()), double(slider->maximum()))));
}

void SliderFieldInterface::sliderMoved(int row) {
  if (!hasControls() || row < 0 || row >= int(sliderMatrix.size())) return;
  // The cast keeps the division from dropping the decimal: step 123 gives 12.3, not 12.
  const double shown = sliderMatrix[size_t(row)]->value() / double(kSliderSteps);
  fieldMatrix[size_t(row)]->setText(QString::fromStdString(NumberText::fixed(shown, 1)));
}
