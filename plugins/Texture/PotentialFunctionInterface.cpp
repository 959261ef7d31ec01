/*
 * Carries the formula texture's settings between engine data and controls, and keeps the controls
 * in step with each other while the user edits. updateToReflectEngineData() fills the widgets,
 * modifyDataToReflectSettings() reads them back, and a widget that does not exist leaves its key
 * untouched. Slider and parameter field mirror each other through textDidChange() and
 * parameterChanged(), and both of these also refresh the error line. The nib builder creates the
 * widgets first and connects them last.
 */
#include "PotentialFunctionInterface.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <cmath>

#include "TextureParameters.h"
#include "engine/core/ActionData.h"
#include "engine/modules/CentreClick.h"
#include "engine/numerics/FormulaVariables.h"
#include "engine/numerics/HVFunctionParser.h"
#include "kit/HVQtControls.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberText.h"

OV_REGISTER_CLASS(PotentialFunctionInterface, Interface)

void PotentialFunctionInterface::modifyDataToReflectDefaults(EngineData& data) const {
  PaletteInterface::modifyDataToReflectDefaults(data);
  writeDefaultPalette(data);
  data.setObject(PlistValue(formula::defaultFunction), formula::functionKey);
  formula::parameters().writeDefaults(data);
}

namespace {

QString fixed2(double v) { return QString::fromStdString(NumberText::fixed(v, 2)); }

}  // namespace

void PotentialFunctionInterface::updateToReflectEngineData(const EngineData& data) {
  PaletteInterface::updateToReflectEngineData(data);
  showPalette(data);
  const PlistValue function = data.objectForKey(formula::functionKey);
  // Changed text runs textDidChange() at once, which sets the slider from the parameter field's
  // old content. Slider and field get their new values further down, so they end up showing the
  // data.
  if (functionField && function.isString()) functionField->setText(QString::fromStdString(function.asString()));
  if (cyclic) cyclic->setChecked(data.boolForKey(formula::cyclicKey));
  if (rangeMin) HVQtField(*rangeMin).setDoubleValue(data.doubleForKey(formula::paletteMinKey));
  if (rangeMax) HVQtField(*rangeMax).setDoubleValue(data.doubleForKey(formula::paletteMaxKey));
  // The data holds the centre as a fraction, the field shows percent: 0.5 appears as 50.00.
  if (originX) originX->setText(fixed2(100 * data.doubleForKey(texture::centerXKey)));
  if (originY) originY->setText(fixed2(100 * data.doubleForKey(texture::centerYKey)));
  // Bounds belong to ActionData only; with other engine data the matrix keeps its selection.
  if (auto* action = dynamic_cast<const ActionData*>(&data)) selectTag(bounds, action->boundsTypeTag());
  const double parameter = data.doubleForKey(formula::parameterKey);
  if (parameterSlider) {
    const QSignalBlocker quiet(parameterSlider);
    // Rounded, not cut off: 0.29 * 100 is slightly below 29 in floating point and would land on
    // 28.
    parameterSlider->setValue(int(std::lround(parameter * kSliderScale)));
  }
  if (parameterField) parameterField->setText(fixed2(parameter));
  updateErrorField();
}

void PotentialFunctionInterface::modifyDataToReflectSettings(EngineData& data) {
  PaletteInterface::modifyDataToReflectSettings(data);
  storePalette(data);
  // Stored even if it does not compile; PotentialFunctionAction::canWorkWithData() is what refuses
  // such a formula.
  if (functionField) data.setObject(PlistValue(functionField->text().toStdString()), formula::functionKey);
  if (rangeMin) data.setDouble(HVQtField(*rangeMin).doubleValue(), formula::paletteMinKey);
  if (rangeMax) data.setDouble(HVQtField(*rangeMax).doubleValue(), formula::paletteMaxKey);
  if (originX) data.setDouble(HVQtField(*originX).doubleValue() / 100, texture::centerXKey);
  if (originY) data.setDouble(HVQtField(*originY).doubleValue() / 100, texture::centerYKey);
  // Taken from the field and not the slider, so a value beyond the slider's end, such as 12.5, is
  // kept.
  if (parameterField) data.setDouble(HVQtField(*parameterField).doubleValue(), formula::parameterKey);
  if (cyclic) data.setBool(cyclic->isChecked(), formula::cyclicKey);
  if (auto* action = dynamic_cast<ActionData*>(&data); action && bounds)
    action->setBoundsType(ActionData::boundsTypeNameForTag(selectedTag(bounds, ActionData::defaultBoundsTypeTag)));
}

void PotentialFunctionInterface::updateErrorField() {
  if (!errorField || !functionField) return;
  HVFunctionParser parser;
  // The same names as the action's own check uses, so a formula accepted here is judged by the
  // same variables there.
  parser.setVariableNames(FormulaVariables::variableArray());
  parser.setFunctionString(functionField->text().toStdString());
  errorField->setText(QString::fromStdString(parser.errorString().value_or("")));
}

void PotentialFunctionInterface::textDidChange() {
  if (parameterSlider && parameterField) {
    // Keeps parameterChanged() from rewriting the field during typing: 12.5 asks for 1250, the
    // slider stops at 1000, and the field would jump to 10.00.
    const QSignalBlocker quiet(parameterSlider);
    parameterSlider->setValue(int(std::lround(HVQtField(*parameterField).doubleValue() * kSliderScale)));
  }
  updateErrorField();
}

void PotentialFunctionInterface::parameterChanged() {
  // setText() does not emit textEdited, so this does not come back through textDidChange(). The
  // division is done in double: position 250 gives 2.50.
  if (parameterSlider && parameterField) parameterField->setText(fixed2(parameterSlider->value() / double(kSliderScale)));
  updateErrorField();
}

// The box is the layer's whatever the bounds matrix says.
void PotentialFunctionInterface::customMouseDown(NSPoint point, Layer* layer, Document* document) {
  setCentreFromClick(point, layer, document, 1, originX, originY);
}

// Needs the formula field, the parameter field and the slider to exist, and should run once per
// set of widgets, since a second call would double each reaction. The connections go into
// observers_, which the base class cuts in its destructor.
void PotentialFunctionInterface::connectControls() {
  observers_.push_back(QObject::connect(functionField, &QLineEdit::textChanged, functionField, [this] { textDidChange(); }));
  // textEdited reports the user's typing only, while the formula field's textChanged also reports
  // text set by the program.
  observers_.push_back(
      QObject::connect(parameterField, &QLineEdit::textEdited, parameterField, [this] { textDidChange(); }));
  observers_.push_back(
      QObject::connect(parameterSlider, &QSlider::valueChanged, parameterSlider, [this] { parameterChanged(); }));
}

namespace {

QWidget* buildPotentialFunctionNib(Interface& owner) {
  // Unchecked cast: the nib must be loaded with a PotentialFunctionInterface as its owner.
  auto& panel = static_cast<PotentialFunctionInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Formula"));
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  // Takes grid rows 0 and 1, so the panel's own controls start at row 2.
  panel.addPaletteControls(inspector, grid);
  panel.functionField = new QLineEdit(inspector);
  panel.functionField->setObjectName(QStringLiteral("functionField"));
  auto* functionLabel = new QLabel(QStringLiteral("Formula:"), inspector);
  functionLabel->setBuddy(panel.functionField);
  grid->addWidget(functionLabel, 2, 0, Qt::AlignRight);
  grid->addWidget(panel.functionField, 2, 1, 1, 3);
  panel.errorField = new QLabel(inspector);
  panel.errorField->setObjectName(QStringLiteral("errorField"));
  panel.errorField->setStyleSheet(QStringLiteral("color: #a00000;"));
  // Reserves a line of text, so the row keeps its height whether or not there is a message.
  panel.errorField->setMinimumHeight(panel.errorField->fontMetrics().height());
  grid->addWidget(panel.errorField, 3, 1, 1, 3);
  panel.rangeMin = addField(inspector, grid, 4, 0, QStringLiteral("Range from:"), QStringLiteral("rangeMin"));
  panel.rangeMax = addField(inspector, grid, 4, 2, QStringLiteral("to:"), QStringLiteral("rangeMax"));
  panel.parameterField = addField(inspector, grid, 5, 0, QStringLiteral("Parameter s:"), QStringLiteral("parameterField"));
  panel.parameterSlider = new QSlider(Qt::Horizontal, inspector);
  panel.parameterSlider->setObjectName(QStringLiteral("parameterSlider"));
  // Positions 0 to 1000, which stand for parameters 0.00 to 10.00.
  panel.parameterSlider->setRange(0, 10 * PotentialFunctionInterface::kSliderScale);
  grid->addWidget(panel.parameterSlider, 5, 2, 1, 2);
  panel.cyclic = new QCheckBox(QStringLiteral("Cyclic"), inspector);
  panel.cyclic->setObjectName(QStringLiteral("cyclic"));
  grid->addWidget(panel.cyclic, 6, 1);
  panel.originX = addField(inspector, grid, 7, 0, QStringLiteral("Centre x (%):"), QStringLiteral("originX"));
  panel.originY = addField(inspector, grid, 7, 2, QStringLiteral("y (%):"), QStringLiteral("originY"));
  panel.bounds = addMatrix(inspector, grid, 8, QStringLiteral("Bounds:"),
                           {QStringLiteral("Document"), QStringLiteral("Layer"), QStringLiteral("Marquee")},
                           QStringLiteral("bounds"));
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.functionField);
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("PotentialFunction.nib", buildPotentialFunctionNib)
