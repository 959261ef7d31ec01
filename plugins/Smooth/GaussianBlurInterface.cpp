/*
 * Keeps the deviation's text field, its slider and the kernel size label in step with each other
 * and with the engine data. The field is the master: settings and kernel size are read from its
 * text, while the slider is a coarser view that writes into the field when moved. The outlets must
 * be set before connectControls, and the methods that use them do nothing while one is missing.
 */
#include "GaussianBlurInterface.h"

#include "GaussianBlurAction.h"
#include "SmoothParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberText.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cstdio>

OV_REGISTER_CLASS(GaussianBlurInterface, Interface)

using namespace smooth::gaussianblur;

namespace {
QString formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return QString::fromUtf8(text);
}
}  // namespace

// The connections have the controls as context, not the panel, so a control that outlives the
// panel would still call a lambda holding a dead pointer.
GaussianBlurInterface::~GaussianBlurInterface() {
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

void GaussianBlurInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  parameters().writeDefaults(data);
}

bool GaussianBlurInterface::hasControls() const {
  return standardDeviationField && standardDeviationSlider && sizeField;
}

double GaussianBlurInterface::fieldValue() const {
  return NumberText::doubleValue(standardDeviationField->text().toStdString());
}

void GaussianBlurInterface::connectControls() {
  if (!hasControls()) return;
  observers_.push_back(QObject::connect(standardDeviationField, &QLineEdit::textEdited, standardDeviationField,
                                        [this] { textDidChange(); }));
  observers_.push_back(QObject::connect(standardDeviationSlider, &QSlider::valueChanged, standardDeviationSlider,
                                        [this] { sliderMoved(); }));
}

void GaussianBlurInterface::updateToReflectEngineData(const EngineData& data) {
  if (!hasControls()) return;
  const double sd = data.doubleForKey(standardDeviationKey);
  {
    // Without the blocker setValue would trigger sliderMoved, which rewrites the field from the
    // slider's position.
    const QSignalBlocker quiet(standardDeviationSlider);
    standardDeviationSlider->setValue(int(std::clamp(HVRound(sd * kSliderSteps), 0.0, 1e9)));
  }
  standardDeviationField->setText(formatted("%.2f", sd));
  updateFilterSize();
}

void GaussianBlurInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!hasControls()) return;
  // Taken from the field, so a deviation beyond the slider's end is stored as typed.
  data.setDouble(fieldValue(), standardDeviationKey);
}

void GaussianBlurInterface::textDidChange() {
  if (!hasControls()) return;
  // Typing 25 asks for position 2500, which the slider limits to its maximum; unblocked, that move
  // would replace the typed text with the slider's value.
  const QSignalBlocker quiet(standardDeviationSlider);
  standardDeviationSlider->setValue(int(std::clamp(HVRound(fieldValue() * kSliderSteps), 0.0, 1e9)));
  updateFilterSize();
}

void GaussianBlurInterface::sliderMoved() {
  if (!hasControls()) return;
  // Position 150 becomes "1.50". Setting text from code emits no textEdited, so textDidChange does
  // not run in return.
  standardDeviationField->setText(formatted("%.2f", double(standardDeviationSlider->value()) / kSliderSteps));
  updateFilterSize();
}

void GaussianBlurInterface::updateFilterSize() {
  if (!hasControls()) return;
  const double sd = fieldValue();
  sizeField->setText(formatted("%.1f", GaussianBlurAction::gaussianFilterSizeForVariance(sd * sd)));
}
