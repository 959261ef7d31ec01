// The Gaussian blur panel's window, laid out in code.
#include "GaussianBlurInterface.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Builds the window and hands its controls to the panel. The owner must be a
// GaussianBlurInterface, as the cast is unchecked. The window has no parent and is returned to the
// caller.
QWidget* buildGaussianBlurNib(Interface& owner) {
  auto& panel = static_cast<GaussianBlurInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Gaussian Blur"));
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  auto* numbers = new QDoubleValidator(0.0, 1000.0, 2, window);
  // The C locale makes the point the decimal sign whatever the user's own locale is.
  numbers->setLocale(QLocale::c());
  // Keeps out exponents such as 1e2, which scientific notation would allow.
  numbers->setNotation(QDoubleValidator::StandardNotation);

  auto* label = new QLabel(QStringLiteral("Deviation (points):"), inspector);
  auto* field = new QLineEdit(inspector);
  field->setObjectName(QStringLiteral("standardDeviationField"));
  field->setValidator(numbers);
  field->setAlignment(Qt::AlignRight);
  field->setFixedWidth(70);
  label->setBuddy(field);
  auto* slider = new QSlider(Qt::Horizontal, inspector);
  slider->setObjectName(QStringLiteral("standardDeviationSlider"));
  // The field accepts up to 1000 points, so the slider covers only the lower part and rests at its
  // end for larger values.
  slider->setRange(1, 10 * GaussianBlurInterface::kSliderSteps);  // 0.01 … 10 points
  slider->setMinimumWidth(160);
  auto* sizeLabel = new QLabel(QStringLiteral("Kernel size (points):"), inspector);
  auto* size = new QLabel(inspector);
  size->setObjectName(QStringLiteral("sizeField"));
  size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  size->setMinimumWidth(70);

  grid->addWidget(label, 0, 0, Qt::AlignRight);
  grid->addWidget(field, 0, 1);
  grid->addWidget(slider, 0, 2);
  grid->addWidget(sizeLabel, 1, 0, Qt::AlignRight);
  grid->addWidget(size, 1, 1);
  grid->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);

  panel.standardDeviationField = field;
  panel.standardDeviationSlider = slider;
  panel.sizeField = size;
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(field);
  // Comes after the outlets, since it connects nothing while one is null. It also follows
  // setRange, which moves the slider from 0 to 1 and would otherwise report that as a user's move.
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("GaussianBlur.nib", buildGaussianBlurNib)
