/*
 * Keeps a gamma field and a logarithmic slider in step and moves the field's value to and from the
 * engine data. The field is the one that is stored; the slider only writes into it. Neither
 * direction loops back: the field is watched for typing alone, and the slider's signals are
 * blocked while the text moves it.
 */
#include "GammaInterface.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

#include "SampleParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberText.h"

OV_REGISTER_CLASS(GammaInterface, Interface)

GammaInterface::~GammaInterface() {
  // The connections capture this panel but have the widgets as context, so they are cut here in
  // case the widgets live longer.
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

void GammaInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  gammacorrection::parameters().writeDefaults(data);
}

ParameterFields GammaInterface::fields() const {
  ParameterFields f;
  // Bound afresh at every call, so the table gets the field as it is now, or null once the widget
  // is gone.
  f.bind(gammacorrection::gammaKey, gammaField.data());
  return f;
}

void GammaInterface::updateToReflectEngineData(const EngineData& data) {
  if (!gammaField || !gammaSlider) return;
  gammacorrection::parameters().showIn(fields(), data);
  // Filling the field from code sends no textEdited, so the slider has to be moved explicitly.
  textDidChange();
}

void GammaInterface::modifyDataToReflectSettings(EngineData& data) {
  if (!gammaField) return;
  gammacorrection::parameters().storeFrom(fields(), data);
}

void GammaInterface::sliderChanged() {
  if (!gammaField || !gammaSlider) return;
  // Slider value 500 is position 0.5 on the logarithmic scale.
  const double g = gammacorrection::sliderToGamma(gammaSlider->value() / double(kSliderScale));
  gammaField->setText(QString::fromStdString(NumberText::fixed(g, 2)));
}

void GammaInterface::textDidChange() {
  if (!gammaField || !gammaSlider) return;
  const double g = NumberText::doubleValue(gammaField->text().toStdString());
  // Written as a negation so that NaN is turned away as well.
  if (!(g > 0)) return;  // no position for it: the slider stays
  // Without the blocker, valueChanged would run sliderChanged and rewrite the text while the user
  // is typing.
  const QSignalBlocker quiet(gammaSlider);
  gammaSlider->setValue(int(std::lround(gammacorrection::gammaToSlider(g) * kSliderScale)));
}

void GammaInterface::connectControls() {
  observers_.push_back(QObject::connect(gammaSlider, &QSlider::valueChanged, gammaSlider, [this] { sliderChanged(); }));
  observers_.push_back(QObject::connect(gammaField, &QLineEdit::textEdited, gammaField, [this] { textDidChange(); }));
}

namespace {

QWidget* buildGammaNib(Interface& owner) {
  auto& panel = static_cast<GammaInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Gamma"));
  auto* inspector = new QWidget(window);
  auto* form = new QFormLayout(inspector);
  panel.gammaField = new QLineEdit(inspector);
  panel.gammaField->setObjectName(QStringLiteral("gammaField"));
  auto* numbers = new QDoubleValidator(0.0, 1000.0, 2, panel.gammaField);
  // The C locale makes the decimal separator a point whatever the system's language.
  numbers->setLocale(QLocale::c());
  panel.gammaField->setValidator(numbers);
  panel.gammaField->setFixedWidth(70);
  panel.gammaField->setAlignment(Qt::AlignRight);
  panel.gammaSlider = new QSlider(Qt::Horizontal, inspector);
  panel.gammaSlider->setObjectName(QStringLiteral("gammaSlider"));
  // Positions run from -2 to 2. A gamma beyond them leaves the slider at its end while the field
  // keeps the typed number.
  panel.gammaSlider->setRange(-2 * GammaInterface::kSliderScale, 2 * GammaInterface::kSliderScale);
  panel.gammaSlider->setMinimumWidth(180);
  form->addRow(QStringLiteral("Gamma:"), panel.gammaField);
  form->addRow(panel.gammaSlider);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.gammaField);
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("Gamma.nib", buildGammaNib)
