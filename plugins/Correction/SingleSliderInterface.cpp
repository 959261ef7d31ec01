/*
 * Keeps one slider and one text field in step and carries their number to and from the engine
 * data. Showing data sets both controls; typing moves the slider, and a moved slider rewrites the
 * field. When settings are stored only the field is read, so its text decides the value. The
 * methods that touch the controls do nothing while either is missing.
 */
#include "SingleSliderInterface.h"

#include "engine/core/EngineData.h"
#include "platform/Bundle.h"
#include "platform/NumberText.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

SingleSliderInterface::SingleSliderInterface(const ParameterTable& table, std::string imageName)
    : table_(table), imageName_(std::move(imageName)) {}

SingleSliderInterface::~SingleSliderInterface() {
  // Controls the host took into its windows may outlive the panel.
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

QImage SingleSliderInterface::loadSliderImage() const {
  if (auto path = Bundle::bundleForClass(*this).pathForResource(imageName_, "tiff"))
    return imageWithContentsOfFile(*path);
  return {};
}

void SingleSliderInterface::connectControls() {
  if (!hasControls()) return;
  observers_.push_back(QObject::connect(field, &QLineEdit::textEdited, field, [this] { textDidChange(); }));
  // Only the user's moves: showing data sets the slider without a signal.
  observers_.push_back(QObject::connect(slider, &QSlider::valueChanged, slider, [this] { sliderMoved(); }));
}

void SingleSliderInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  table_.writeDefaults(data);
}

namespace {

// Clamps while still a double, because converting an out-of-range double to int is undefined; a
// number that is not finite shows as 0.
void setSlider(QSlider* slider, double shown) {
  const double v = std::isfinite(shown) ? std::round(shown) : 0.0;
  const QSignalBlocker quiet(slider);
  slider->setValue(int(std::clamp(v, double(slider->minimum()), double(slider->maximum()))));
}

}  // namespace

void SingleSliderInterface::updateToReflectEngineData(const EngineData& data) {
  if (!hasControls()) return;
  const Parameter& p = parameter();
  double shown = data.doubleForKey(p.key) * p.display.scale;
  if (!std::isfinite(shown)) shown = 0.0;
  // The slider rounds but the field truncates: with a scale of 100, a stored 0.256 puts the slider
  // at 26 and 25 in the field.
  setSlider(slider, shown);
  // The whole part, as the field's integer value.
  const double whole = std::clamp(std::trunc(shown), -2147483647.0, 2147483647.0);
  field->setText(QString::number(int(whole)));
}

void SingleSliderInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!hasControls()) return;
  const Parameter& p = parameter();
  const double shown = NumberText::doubleValue(field->text().toStdString());
  data.setDouble(shown / p.display.scale, p.key);
}

void SingleSliderInterface::textDidChange() {
  if (!hasControls()) return;
  setSlider(slider, NumberText::doubleValue(field->text().toStdString()));
}

void SingleSliderInterface::sliderMoved() {
  if (!hasControls()) return;
  // setText does not emit textEdited, so this does not come back through textDidChange.
  field->setText(QString::number(slider->value()));
}
