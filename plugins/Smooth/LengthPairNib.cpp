// The length-pair panels' window, laid out in code: a row per length with
// its label, field and slider.
#include "LengthPairInterface.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Both panels below are built here, and the owner must really be a LengthPairInterface because the
// static_cast checks nothing.
QWidget* buildLengthPairNib(Interface& owner, const QString& title) {
  auto& panel = static_cast<LengthPairInterface&>(owner);
  // The window is created without a parent and handed to the caller. The inspector is its child
  // and holds the controls, so deleting the window deletes them as well.
  auto* window = new QWidget;
  window->setWindowTitle(title);
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  const char* names[2] = {"Width", "Height"};
  for (int r = 0; r < 2; ++r) {
    auto* label = new QLabel(QStringLiteral("%1:").arg(QString::fromUtf8(names[r])), inspector);
    auto* field = new QLineEdit(inspector);
    field->setObjectName(QStringLiteral("field%1").arg(r));
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(110);
    label->setBuddy(field);
    auto* slider = new QSlider(Qt::Horizontal, inspector);
    slider->setObjectName(QStringLiteral("slider%1").arg(r));
    // A QSlider holds whole numbers only, so kSliderSteps positions stand for one unit. The 30
    // equals the upper limit of both lengths in the box blur and bound blur tables.
    slider->setRange(0, 30 * LengthPairInterface::kSliderSteps);  // up to 30 of the row's unit
    slider->setMinimumWidth(160);
    grid->addWidget(label, r, 0, Qt::AlignRight);
    grid->addWidget(field, r, 1);
    grid->addWidget(slider, r, 2);
    // Row 0 is the width and row 1 the height, the order of the names above.
    panel.fieldMatrix[size_t(r)] = field;
    panel.sliderMatrix[size_t(r)] = slider;
  }
  grid->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  // This and connectControls come after the loop, once both rows of the matrices are filled.
  panel.setInitialFirstResponder(panel.fieldMatrix[0]);
  panel.connectControls();
  return window;
}

QWidget* buildBoxBlurNib(Interface& owner) { return buildLengthPairNib(owner, QStringLiteral("Box Blur")); }
QWidget* buildBoundBlurNib(Interface& owner) { return buildLengthPairNib(owner, QStringLiteral("Bound Blur")); }

}  // namespace

OV_REGISTER_NIB("BoxBlur.nib", buildBoxBlurNib)
OV_REGISTER_NIB("BoundBlur.nib", buildBoundBlurNib)
