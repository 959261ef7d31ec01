// The noise reduction panel's window, laid out in code.
#include "NoiseReductionInterface.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The owner must be a NoiseReductionInterface, as the cast is unchecked. The result has no parent
// and passes to the caller with all the controls below it.
QWidget* buildNoiseReductionNib(Interface& owner) {
  auto& panel = static_cast<NoiseReductionInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Noise Reduction"));
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  // Both fields share this validator, and the window as its parent keeps it alive as long as they
  // are.
  auto* numbers = new QDoubleValidator(0.0, 100.0, 1, window);
  // The C locale makes the decimal sign a point whatever the user's own locale is.
  numbers->setLocale(QLocale::c());
  // The default notation would also accept exponents such as 1e1.
  numbers->setNotation(QDoubleValidator::StandardNotation);
  const char* names[2] = {"Noise level (%):", "Reduction (%):"};
  for (int r = 0; r < 2; ++r) {
    auto* label = new QLabel(QString::fromUtf8(names[r]), inspector);
    auto* field = new QLineEdit(inspector);
    field->setObjectName(QStringLiteral("field%1").arg(r));
    field->setValidator(numbers);
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(70);
    label->setBuddy(field);
    auto* slider = new QSlider(Qt::Horizontal, inspector);
    slider->setObjectName(QStringLiteral("slider%1").arg(r));
    // 100 percent in tenths gives 1000 steps, so position 755 means 75.5.
    slider->setRange(0, 100 * NoiseReductionInterface::kSliderSteps);
    slider->setMinimumWidth(160);
    grid->addWidget(label, r, 0, Qt::AlignRight);
    grid->addWidget(field, r, 1);
    grid->addWidget(slider, r, 2);
    panel.fieldMatrix[size_t(r)] = field;
    panel.sliderMatrix[size_t(r)] = slider;
  }
  grid->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.fieldMatrix[0]);
  // connectControls skips empty entries without a word, so it must follow the loop that fills the
  // matrices.
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("NoiseReduction.nib", buildNoiseReductionNib)
