// The convolution panel's window, laid out in code: the kernel grid on the
// left, the denominator, bias and switches on the right.
#include "ConvolutionInterface.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Named as the outlets, so that the panel's controls can be found by name.
QLineEdit* numberField(QWidget* parent, const QString& name, const QValidator* validator, int width) {
  // A line edit does not take ownership of its validator, so one validator can serve many fields
  // but has to outlive them; the builder below parents both validators to the window for that.
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setValidator(validator);
  field->setAlignment(Qt::AlignRight);
  field->setFixedWidth(width);
  return field;
}

// The window is created without a parent, so it passes to the caller as the root of all the
// controls. The owner has to be a ConvolutionInterface, since the cast does not check it.
QWidget* buildConvolutionNib(Interface& owner) {
  auto& panel = static_cast<ConvolutionInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Convolution"));
  auto* integers = new QIntValidator(window);
  auto* fractions = new QDoubleValidator(window);
  fractions->setLocale(QLocale::c());  // the fields read a point as decimal separator
  // Standard notation keeps exponents such as 1e2 out of the bias field.
  fractions->setNotation(QDoubleValidator::StandardNotation);

  auto* inspector = new QWidget(window);
  auto* columns = new QHBoxLayout(inspector);

  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  for (int r = 0; r < convolution::kSize; ++r)
    for (int c = 0; c < convolution::kSize; ++c) {
      // Row and column stay below 9, one digit each, so the names are unique: row 0, column 4
      // gives cell04. Row 0 is at the top, as in matrixKey().
      QLineEdit* cell = numberField(inspector, QStringLiteral("cell%1%2").arg(r).arg(c), integers, 40);
      grid->addWidget(cell, r, c);
      panel.matrix[size_t(r)][size_t(c)] = cell;
    }
  columns->addLayout(grid);

  auto* side = new QVBoxLayout;
  auto* form = new QFormLayout;
  panel.denominator = numberField(inspector, QStringLiteral("denominator"), integers, 70);
  panel.bias = numberField(inspector, QStringLiteral("bias"), fractions, 70);
  form->addRow(QStringLiteral("Denominator:"), panel.denominator);
  form->addRow(QStringLiteral("Bias (%):"), panel.bias);
  side->addLayout(form);
  auto* sum = new QPushButton(QStringLiteral("Sum of Weights"), inspector);
  sum->setObjectName(QStringLiteral("calculateDenominator"));
  side->addWidget(sum);
  // The boxes appear in the order of these calls.
  auto box = [&](const char* name, const char* title) {
    auto* check = new QCheckBox(QString::fromUtf8(title), inspector);
    check->setObjectName(QString::fromUtf8(name));
    side->addWidget(check);
    return check;
  };
  panel.chroma = box("chroma", "Color channels");
  panel.alpha = box("alpha", "Alpha channel");
  panel.flipH = box("flipH", "Mirror left-right");
  panel.flipV = box("flipV", "Mirror top-bottom");
  // Takes up the spare height, so that the controls above stay together at the top.
  side->addStretch();
  columns->addLayout(side);

  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.matrix[convolution::kCentre][convolution::kCentre]);
  // Comes last, once the control pointers above are set. The button is passed along because no
  // member of the panel is given it here.
  panel.connectControls(sum);
  return window;
}

}  // namespace

OV_REGISTER_NIB("Convolution.nib", buildConvolutionNib)
