/*
 * Keeps the fields, the sliders and the engine data in step. The data holds fractions, the fields
 * show percent and the sliders count tenths of a percent. The fields lead: settings are read from
 * them, typing moves the sliders, and a moved slider rewrites its field. The nib must fill the
 * matrices before connectControls, and the methods that carry values do nothing while a control is
 * missing.
 */
#include "NoiseReductionInterface.h"

#include "SmoothParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberText.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cstdio>

OV_REGISTER_CLASS(NoiseReductionInterface, Interface)

using namespace smooth::noisereduction;

namespace {
// The index is the panel row, the same as in fieldMatrix and sliderMatrix.
const std::string* const kKeys[2] = {&noiseLevelKey, &reductionKey};

QString percentText(double percent) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", percent);
  return QString::fromUtf8(text);
}
}  // namespace

// The lambdas capture this, but their context object is the control. A control that outlives the
// panel would otherwise call into a destroyed object.
NoiseReductionInterface::~NoiseReductionInterface() {
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

void NoiseReductionInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  parameters().writeDefaults(data);
}

bool NoiseReductionInterface::hasControls() const {
  return fieldMatrix[0] && fieldMatrix[1] && sliderMatrix[0] && sliderMatrix[1];
}

double NoiseReductionInterface::fieldPercent(int row) const {
  return NumberText::doubleValue(fieldMatrix[size_t(row)]->text().toStdString());
}

void NoiseReductionInterface::setSlider(int row, double percent) {
  QSlider* slider = sliderMatrix[size_t(row)];
  // Without the blocker setValue would trigger sliderMoved and rewrite the field during typing:
  // 4.26 would turn into 4.3.
  const QSignalBlocker quiet(slider);
  // The clamp works on doubles, so a huge typed number is brought into range before it becomes an
  // int.
  slider->setValue(int(std::clamp(HVRound(percent * kSliderSteps), double(slider->minimum()),
                                  double(slider->maximum()))));
}

void NoiseReductionInterface::connectControls() {
  for (int r = 0; r < 2; ++r) {
    // textEdited fires for the user's edits but not for setText, so text written by the panel does
    // not come back through textDidChange.
    if (QLineEdit* field = fieldMatrix[size_t(r)])
      observers_.push_back(QObject::connect(field, &QLineEdit::textEdited, field, [this] { textDidChange(); }));
    if (QSlider* slider = sliderMatrix[size_t(r)])
      observers_.push_back(
          QObject::connect(slider, &QSlider::valueChanged, slider, [this, r] { sliderMoved(r); }));
  }
}

void NoiseReductionInterface::updateToReflectEngineData(const EngineData& data) {
  if (!hasControls()) return;
  for (int r = 0; r < 2; ++r) {
    // A stored 0.04 becomes 4 percent, slider position 40 and the text "4.0".
    const double percent = 100 * data.doubleForKey(*kKeys[r]);
    setSlider(r, percent);
    fieldMatrix[size_t(r)]->setText(percentText(percent));
  }
}

void NoiseReductionInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!hasControls()) return;
  // Reading the field keeps a typed value finer than the slider's tenths.
  for (int r = 0; r < 2; ++r) data.setDouble(fieldPercent(r) / 100, *kKeys[r]);
}

void NoiseReductionInterface::textDidChange() {
  if (!hasControls()) return;
  // One handler serves both fields, so both sliders are set again whichever was edited.
  for (int r = 0; r < 2; ++r) setSlider(r, fieldPercent(r));
}

void NoiseReductionInterface::sliderMoved(int row) {
  if (row < 0 || row > 1 || !hasControls()) return;
  fieldMatrix[size_t(row)]->setText(percentText(double(sliderMatrix[size_t(row)]->value()) / kSliderSteps));
}
