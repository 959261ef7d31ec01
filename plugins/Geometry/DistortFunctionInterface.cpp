/*
 * Lets the user edit the two distortion formulas and shows their effect on a preview grid. The nib
 * builder creates the widgets, stores them in the panel's pointers and then calls connectControls.
 * Typing, the radio buttons, the slider and a click for the centre all end in updateErrorFields,
 * which compiles the formulas from the fields and moves the grid. updateToReflectEngineData and
 * modifyDataToReflectSettings carry the values between engine data and controls, turning the
 * centre from a fraction into percent and back.
 */
#include "DistortFunctionInterface.h"

#include "DistortFunctionAction.h"
#include "GeometryPanels.h"
#include "GeometryParameters.h"
#include "GridView.h"
#include "engine/core/EngineData.h"
#include "engine/modules/CentreClick.h"
#include "engine/numerics/FormulaVariables.h"
#include "engine/numerics/HVFunctionParser.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

OV_REGISTER_CLASS(DistortFunctionInterface, Interface)

namespace {
constexpr double kDegrees = 57.29577950560105;
using V = FormulaVariables;
}  // namespace

// The slots capture this but live as long as their widgets, so they are cut here lest a surviving
// widget call a destroyed panel.
DistortFunctionInterface::~DistortFunctionInterface() {
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

void DistortFunctionInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  // The formulas x and y answer the pixel's own position, so in Cartesian coordinates they move
  // nothing.
  data.setObject(PlistValue(std::string("x")), geometry::distort::function1Key);
  data.setObject(PlistValue(std::string("y")), geometry::distort::function2Key);
  geometry::distort::parameters().writeDefaults(data);
}

// textEdited reports typing only, so setText from code starts no loop between field and slider.
// The slider's valueChanged also fires for setValue, which is why showParameterOnSlider blocks it.
void DistortFunctionInterface::connectControls() {
  auto edited = [this](QLineEdit* field) {
    if (field) observers_.push_back(QObject::connect(field, &QLineEdit::textEdited, field, [this] { textDidChange(); }));
  };
  for (auto& f : functionMatrix) edited(f);
  for (auto& f : originMatrix) edited(f);
  edited(parameterField);
  if (parameterSlider)
    observers_.push_back(QObject::connect(parameterSlider, &QSlider::valueChanged, parameterSlider,
                                          [this] { parameterChanged(); }));
  // A change of selection toggles two buttons; only the one switched on is acted upon.
  if (coordinateType)
    observers_.push_back(QObject::connect(coordinateType, &QButtonGroup::idToggled, coordinateType,
                                          [this](int, bool on) {
                                            if (on) radioDidChange();
                                          }));
}

bool DistortFunctionInterface::isPolar() const { return coordinateType && coordinateType->checkedId() == 1; }

void DistortFunctionInterface::showParameterOnSlider(double value) {
  if (!parameterSlider) return;
  // Unblocked, parameterChanged would rewrite the field while the user types in it.
  const QSignalBlocker quiet(parameterSlider);
  // 1.5 becomes position 150; 25 would be 2500 and is held at 1000, while the field keeps 25.
  const double position = std::clamp(HVRound(value * kSliderSteps), double(parameterSlider->minimum()),
                                     double(parameterSlider->maximum()));
  parameterSlider->setValue(int(position));
}

void DistortFunctionInterface::updateToReflectEngineData(const EngineData& data) {
  const std::string* keys[2] = {&geometry::distort::function1Key, &geometry::distort::function2Key};
  for (int r = 0; r < 2; ++r) {
    const PlistValue v = data.objectForKey(*keys[r]);
    if (functionMatrix[size_t(r)])
      functionMatrix[size_t(r)]->setText(QString::fromStdString(v.isString() ? v.asString() : std::string()));
  }
  if (coordinateType) {
    // Blocked because radioDidChange is called once at the end, when all controls hold the new
    // values.
    const QSignalBlocker quiet(coordinateType);
    if (QAbstractButton* cell = coordinateType->button(data.boolForKey(geometry::distort::polarKey) ? 1 : 0))
      cell->setChecked(true);
  }
  const std::string* centre[2] = {&geometry::centerXKey, &geometry::centerYKey};
  for (int r = 0; r < 2; ++r)
    if (originMatrix[size_t(r)])
      originMatrix[size_t(r)]->setText(geometry::fixed(data.doubleForKey(*centre[r]) * 100.0, 2));
  const double parameter = data.doubleForKey(geometry::distort::parameterKey);
  showParameterOnSlider(parameter);
  if (parameterField) parameterField->setText(geometry::fixed(parameter, 2));
  radioDidChange();
}

void DistortFunctionInterface::modifyDataToReflectSettings(EngineData& data) {
  const std::string* keys[2] = {&geometry::distort::function1Key, &geometry::distort::function2Key};
  for (int r = 0; r < 2; ++r)
    if (functionMatrix[size_t(r)])
      data.setObject(PlistValue(functionMatrix[size_t(r)]->text().toStdString()), *keys[r]);
  if (originMatrix[0]) data.setDouble(geometry::fieldValue(originMatrix[0]) / 100.0, geometry::centerXKey);
  if (originMatrix[1]) data.setDouble(geometry::fieldValue(originMatrix[1]) / 100.0, geometry::centerYKey);
  // Taken from the field, since the slider holds only hundredths between -10 and 10.
  if (parameterField) data.setDouble(geometry::fieldValue(parameterField), geometry::distort::parameterKey);
  data.setBool(isPolar(), geometry::distort::polarKey);
  // The panel has no control for the accuracy, so the same value is written each time.
  data.setInt(3, geometry::distort::accuracyKey);
}

void DistortFunctionInterface::textDidChange() {
  if (parameterField) showParameterOnSlider(geometry::fieldValue(parameterField));
  updateErrorFields();
}

void DistortFunctionInterface::radioDidChange() {
  const bool polar = isPolar();
  if (variableMatrix[0]) variableMatrix[0]->setText(polar ? "r'" : "x'");
  if (variableMatrix[1]) variableMatrix[1]->setText(polar ? "a'" : "y'");
  updateErrorFields();
}

void DistortFunctionInterface::parameterChanged() {
  if (parameterField && parameterSlider)
    parameterField->setText(geometry::fixed(double(parameterSlider->value()) / kSliderSteps, 2));
  updateErrorFields();
}

void DistortFunctionInterface::customMouseDown(NSPoint point, Layer* layer, Document* document) {
  setCentreFromClick(point, layer, document, 1, originMatrix[0].data(), originMatrix[1].data());
  // Text set by code sends no textEdited, so the preview is refreshed here.
  updateErrorFields();
}

// Uses fresh parsers on each call, because replaceVariable alters them. The preview treats the
// picture as a square of 100 units, the same scale as the percent fields of the centre, and makes
// up values for variables that need real pixels.
void DistortFunctionInterface::updateErrorFields() {
  const double s = geometry::fieldValue(parameterField);
  const bool polar = isPolar();
  const double cx = geometry::fieldValue(originMatrix[0]), cy = geometry::fieldValue(originMatrix[1]);
  HVFunctionParser parser[2];
  for (int r = 0; r < 2; ++r) {
    parser[r].setVariableNames(DistortFunctionAction::variableArray());
    parser[r].setFunctionString(functionMatrix[size_t(r)] ? functionMatrix[size_t(r)]->text().toStdString() : "");
    const auto& error = parser[r].errorString();
    const bool failed = error && !error->empty();
    // Written before the fallback formula goes into the same parser; a formula that compiles
    // clears the old message.
    if (errorMatrix[size_t(r)]) errorMatrix[size_t(r)]->setText(failed ? QString::fromStdString(*error) : QString());
    // A formula that does not compile is previewed as the identity.
    if (failed) parser[r].setFunctionString(r == 0 ? (polar ? "r" : "x") : (polar ? "a" : "y"));
  }
  if (!gridView) return;
  gridView->setDistortedSource(true);
  // As dx and dy in the action: a centre at 30 has its farthest side 70 away.
  const double X = std::max(std::fabs(cx), std::fabs(100 - cx)), Y = std::max(std::fabs(cy), std::fabs(100 - cy));
  for (HVFunctionParser& p : parser) {
    p.replaceVariable("R", std::sqrt(X * X + Y * Y));
    p.replaceVariable("A", 360);
    // The largest value d can take below, reached in the middle of the square.
    p.replaceVariable("D", 50);
    p.replaceVariable("X", X);
    p.replaceVariable("Y", Y);
    p.replaceVariable("W", 100);
    p.replaceVariable("H", 100);
    p.replaceVariable("s", s);
    // The preview has no pixels to take colours from, so formulas see medium values and full
    // opacity.
    for (const char* colour : {"i", "rc", "gc", "bc"}) p.replaceVariable(colour, 0.5);
    p.replaceVariable("ac", 1.0);
  }
  double v[V::count] = {};
  for (int j = 0; j < GridView::gridSize(); ++j)
    for (int i = 0; i < GridView::gridSize(); ++i) {
      const double gx = 100.0 * i / 16, gy = 100.0 * j / 16;
      const double x = gx - cx, y = gy - cy;
      v[V::x] = x;
      v[V::y] = y;
      v[V::r] = std::sqrt(x * x + y * y);
      v[V::a] = std::atan2(-y, x) * kDegrees;
      // Distance to the nearest side, with the whole square taken as the selection: node (4, 8) at
      // (25, 50) gives 25.
      v[V::d] = std::min({gx, 100 - gx, gy, 100 - gy});
      double f1 = parser[0].resultForVariableValues(v);
      double f2 = parser[1].resultForVariableValues(v);
      // Same conversion as in distortRun, so that panel and result agree.
      if (polar) {
        const double r = f1, a = f2 / kDegrees;
        f1 = r * std::cos(a);
        f2 = -r * std::sin(a);
      }
      // The grid takes fractions of the square: an x' of 10 with the centre at 50 becomes 0.6.
      gridView->setGridNode(i, j, (f1 + cx) / 100, (f2 + cy) / 100);
    }
  gridView->update();
}

namespace {

// The owner must be a DistortFunctionInterface, as the static_cast does not check. Widgets belong
// to their Qt parents below window; the panel's QPointers turn null when these are deleted.
QWidget* buildDistortFunctionNib(Interface& owner) {
  auto& panel = static_cast<DistortFunctionInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Distort by Formula"));
  auto* inspector = new QWidget(window);
  auto* top = new QHBoxLayout(inspector);
  auto* column = new QVBoxLayout;
  auto* formulas = new QGridLayout;
  for (int r = 0; r < 2; ++r) {
    auto* name = new QLabel(inspector);
    name->setObjectName(QStringLiteral("variable%1").arg(r));
    auto* field = new QLineEdit(inspector);
    field->setObjectName(QStringLiteral("function%1").arg(r));
    field->setMinimumWidth(220);
    auto* error = new QLabel(inspector);
    error->setObjectName(QStringLiteral("error%1").arg(r));
    QPalette red = error->palette();
    red.setColor(QPalette::WindowText, Qt::darkRed);
    error->setPalette(red);
    // Each formula takes two grid rows: the name, equals sign and field in row 2 * r, the error
    // below the field.
    formulas->addWidget(name, 2 * r, 0, Qt::AlignRight);
    formulas->addWidget(new QLabel(QStringLiteral("="), inspector), 2 * r, 1);
    formulas->addWidget(field, 2 * r, 2);
    formulas->addWidget(error, 2 * r + 1, 2);
    panel.variableMatrix[size_t(r)] = name;
    panel.functionMatrix[size_t(r)] = field;
    panel.errorMatrix[size_t(r)] = error;
  }
  column->addLayout(formulas);

  auto* box = new QGroupBox(QStringLiteral("Coordinates"), inspector);
  auto* radios = new QHBoxLayout(box);
  panel.coordinateType = new QButtonGroup(box);
  panel.coordinateType->setObjectName(QStringLiteral("coordinateType"));
  const char* kinds[2] = {"Cartesian", "Polar"};
  for (int tag = 0; tag < 2; ++tag) {
    auto* cell = new QRadioButton(QString::fromUtf8(kinds[tag]), box);
    cell->setObjectName(QStringLiteral("coordinateType%1").arg(tag));
    // The tag is the id that isPolar and updateToReflectEngineData look for: 0 Cartesian, 1 polar.
    panel.coordinateType->addButton(cell, tag);
    radios->addWidget(cell);
  }
  // Checked before the signals are connected, so no slot runs on the half-built panel.
  panel.coordinateType->button(0)->setChecked(true);
  radios->addStretch(1);
  column->addWidget(box);

  auto* grid = new QGridLayout;
  panel.originMatrix[0] = geometry::addField(inspector, grid, 0, QStringLiteral("Centre x:"), "originX", "%");
  panel.originMatrix[1] = geometry::addField(inspector, grid, 1, QStringLiteral("Centre y:"), "originY", "%");
  panel.parameterField = geometry::addField(inspector, grid, 2, QStringLiteral("s:"), "parameterField");
  auto* slider = new QSlider(Qt::Horizontal, inspector);
  slider->setObjectName(QStringLiteral("parameterSlider"));
  slider->setRange(-10 * DistortFunctionInterface::kSliderSteps, 10 * DistortFunctionInterface::kSliderSteps);
  slider->setMinimumWidth(120);
  grid->addWidget(slider, 2, 3);
  grid->setColumnStretch(3, 1);
  panel.parameterSlider = slider;
  column->addLayout(grid);
  column->addStretch(1);
  top->addLayout(column, 1);

  auto* view = new GridView(inspector);
  view->setObjectName(QStringLiteral("gridView"));
  view->setFixedSize(160, 160);
  panel.gridView = view;
  top->addWidget(view, 0, Qt::AlignTop);

  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.functionMatrix[0]);
  // Has to follow the assignments above, since it skips pointers that are still null.
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("DistortFunction.nib", buildDistortFunctionNib)
