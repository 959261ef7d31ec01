/*
 * Edits a cell size as text with a unit, with a slider that changes the number and leaves the unit
 * alone. The member size_ is the link between them: typing parses into it and then places the
 * slider, while dragging changes it and then rewrites the field. What gets stored is read from the
 * field, so a change of size_ has to reach the field to count.
 */
#include "MosaicInterface.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

#include "SampleParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(MosaicInterface, Interface)

MosaicInterface::~MosaicInterface() {
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

void MosaicInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  mosaic::parameters().writeDefaults(data);
}

ParameterFields MosaicInterface::fields() const {
  ParameterFields f;
  f.bind(mosaic::sizeKey, sizeField.data());
  return f;
}

void MosaicInterface::showSliderValue() {
  if (!sizeSlider) return;
  // A typed value of 100 asks for position 10000, which the slider limits to 7200. Unblocked, that
  // would call sliderMoved and replace the user's 100 with 72.
  const QSignalBlocker quiet(sizeSlider);
  sizeSlider->setValue(int(std::lround(size_.value() * kSliderScale)));
}

void MosaicInterface::updateToReflectEngineData(const EngineData& data) {
  const PlistValue text = data.objectForKey(mosaic::sizeKey);
  // Set before the field is checked, so size() follows the data even when no controls exist.
  // Anything other than a string is treated as empty text.
  size_ = HVMeasurementUnit(text.isString() ? text.asString() : "");
  if (!sizeField) return;
  mosaic::parameters().showIn(fields(), data);
  showSliderValue();
}

void MosaicInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!sizeField) return;
  mosaic::parameters().storeFrom(fields(), data);
}

// The value from the slider in the length's own unit, rounded to what the
// unit shows.
void MosaicInterface::sliderMoved() {
  if (!sizeSlider || !sizeField) return;
  // Position 250 becomes 2.5 in the current unit.
  size_.setValue(sizeSlider->value() / double(kSliderScale));
  size_.roundToDigits();
  // Writing the text from code sends no textEdited, so textDidChange does not run in return.
  sizeField->setText(QString::fromStdString(size_.stringValue()));
}

void MosaicInterface::textDidChange() {
  if (!sizeField) return;
  size_.setStringValue(sizeField->text().toStdString());
  showSliderValue();
}

void MosaicInterface::connectControls() {
  observers_.push_back(QObject::connect(sizeSlider, &QSlider::valueChanged, sizeSlider, [this] { sliderMoved(); }));
  observers_.push_back(QObject::connect(sizeField, &QLineEdit::textEdited, sizeField, [this] { textDidChange(); }));
}

namespace {

QWidget* buildMosaicNib(Interface& owner) {
  auto& panel = static_cast<MosaicInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Mosaic"));
  auto* inspector = new QWidget(window);
  auto* form = new QFormLayout(inspector);
  panel.sizeField = new QLineEdit(inspector);
  panel.sizeField->setObjectName(QStringLiteral("sizeField"));
  panel.sizeField->setFixedWidth(110);
  panel.sizeSlider = new QSlider(Qt::Horizontal, inspector);
  panel.sizeSlider->setObjectName(QStringLiteral("sizeSlider"));
  // The range is 1 to 72 in whichever unit is current. Setting it lifts the slider from 0 to 100,
  // so it must come before connectControls, or that jump would overwrite size_ and the field.
  panel.sizeSlider->setRange(MosaicInterface::kSliderScale, 72 * MosaicInterface::kSliderScale);
  panel.sizeSlider->setMinimumWidth(180);
  form->addRow(QStringLiteral("Cell size:"), panel.sizeField);
  form->addRow(panel.sizeSlider);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.sizeField);
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("Mosaic.nib", buildMosaicNib)
