/*
 * Holds the shift as two measurements, dx and dy, and keeps two fields, two sliders and a dial in
 * agreement with them. Whichever control the user moves writes the measurements first, and the
 * other controls are then set from those. The measurements, not the controls, are what is stored
 * into the data, so values beyond the sliders' range survive. The nib fills the control pointers
 * and calls connectControls last; the handlers do nothing unless all five controls exist.
 */
#include "OffsetInterface.h"

#include "GeometryParameters.h"
#include "engine/core/EngineData.h"
#include "kit/HVMaths.h"
#include "platform/ClassRegistry.h"
#include "ui/widgets/HVCircularSlider.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

OV_REGISTER_CLASS(OffsetInterface, Interface)

OffsetInterface::~OffsetInterface() {
  // Controls the host took into its windows may outlive the panel.
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

void OffsetInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  geometry::offset::parameters().writeDefaults(data);
}

// The pointers are QPointers, which turn null when a widget is destroyed, so this also tells
// whether the controls are still there.
bool OffsetInterface::hasControls() const {
  return fieldMatrix[0] && fieldMatrix[1] && sliderMatrix[0] && sliderMatrix[1] && circular;
}

// textEdited reports typing but not setText, so the panel can write a field without calling itself
// back. valueChanged reports setValue as well, which is why showRow blocks it. Each call adds
// connections, so a second call would run the field and slider handlers twice per change.
void OffsetInterface::connectControls() {
  for (int r = 0; r < 2; ++r) {
    if (QLineEdit* field = fieldMatrix[size_t(r)])
      observers_.push_back(QObject::connect(field, &QLineEdit::textEdited, field, [this, r] { textDidChange(r); }));
    if (QSlider* slider = sliderMatrix[size_t(r)])
      observers_.push_back(QObject::connect(slider, &QSlider::valueChanged, slider, [this, r] { sliderMoved(r); }));
  }
  if (circular) circular->setAction([this](HVCircularSlider&) { circularMoved(); });
}

// The row's slider (and, when asked, its field) at the measurement, without
// the slider reporting a move.
void OffsetInterface::showRow(int row, bool field) {
  // Callers check hasControls first, since the row's controls are used here without a test.
  const HVMeasurementUnit& unit = unitOf(row);
  if (field) fieldMatrix[size_t(row)]->setText(QString::fromStdString(unit.stringValue()));
  QSlider* slider = sliderMatrix[size_t(row)];
  const QSignalBlocker quiet(slider);
  // A value of 12.34 puts the slider at 1234. One of 150 stops at the slider's end, 10000, while
  // the measurement and the field keep 150; with the signal let through, sliderMoved would cut the
  // measurement to 100.
  const double position = HVRound(unit.value() * kSliderSteps);
  slider->setValue(int(std::clamp(position, double(slider->minimum()), double(slider->maximum()))));
}

// The measurements are taken over even without controls, so a later store writes what was last
// read.
void OffsetInterface::updateToReflectEngineData(const EngineData& data) {
  for (int r = 0; r < 2; ++r) {
    const PlistValue v = data.objectForKey(r == 0 ? geometry::offset::dxKey : geometry::offset::dyKey);
    unitOf(r) = HVMeasurementUnit(v.isString() ? v.asString() : std::string());
  }
  if (!hasControls()) return;
  showRow(0, true);
  showRow(1, true);
  setupCircular();
}

void OffsetInterface::modifyDataToReflectSettings(EngineData& data) {
  data.setObject(PlistValue(dx.fullStringValue()), geometry::offset::dxKey);
  data.setObject(PlistValue(dy.fullStringValue()), geometry::offset::dyKey);
}

void OffsetInterface::setupCircular() {
  if (!circular) return;
  // Both lengths are compared in points, since each row may have a unit of its own.
  const double x = dx.valueInUnit(HVMeasurementUnit::point), y = dy.valueInUnit(HVMeasurementUnit::point);
  // atan2 gives -180 to 180 degrees, and negative angles are brought into the dial's range: a
  // shift of 0 across and 5 down gives -90, shown as 270.
  double angle = (x == 0 && y == 0) ? 0.0 : std::atan2(y, x) * 180.0 / std::numbers::pi;
  while (angle < 0) angle += 360.0;
  circular->setDoubleValue(angle);
}

void OffsetInterface::textDidChange(int row) {
  if (!hasControls()) return;
  row = row == 0 ? 0 : 1;
  unitOf(row).setStringValue(fieldMatrix[size_t(row)]->text().toStdString());
  // The field is left as typed; rewriting it at each keystroke would disturb text that is still
  // being entered.
  showRow(row, false);
  setupCircular();
}

void OffsetInterface::sliderMoved(int row) {
  if (!hasControls()) return;
  row = row == 0 ? 0 : 1;
  HVMeasurementUnit& unit = unitOf(row);
  // The position is read back in hundredths: 1234 becomes 12.34.
  unit.setValue(double(sliderMatrix[size_t(row)]->value()) / kSliderSteps);
  unit.roundToDigits();
  fieldMatrix[size_t(row)]->setText(QString::fromStdString(unit.stringValue()));
  setupCircular();
}

// Turns the shift and keeps its length: 3 and 4 points have length 5, so the dial at 90 degrees
// gives dx 0 and dy 5. With no shift the length is 0 and turning changes nothing. The dial is not
// set again from the result, so it stays where the user put it.
void OffsetInterface::circularMoved() {
  if (!hasControls()) return;
  const double theta = circular->doubleValue() * std::numbers::pi / 180.0;
  const double x = dx.valueInUnit(HVMeasurementUnit::point), y = dy.valueInUnit(HVMeasurementUnit::point);
  const double length = std::sqrt(x * x + y * y);
  for (int r = 0; r < 2; ++r) {
    HVMeasurementUnit& unit = unitOf(r);
    // The new value is set in points, so the row's own unit is remembered and put back before the
    // row is shown.
    const int shown = unit.measurementUnit();
    unit.setValue(r == 0 ? length * std::cos(theta) : length * std::sin(theta), HVMeasurementUnit::point);
    unit.setMeasurementUnit(shown);
    showRow(r, true);
  }
}

namespace {

// Builds the window and hands its controls to the panel. The slider ranges are set before the
// signals are connected, so building reports no moves.
QWidget* buildOffsetNib(Interface& owner) {
  auto& panel = static_cast<OffsetInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Offset"));
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  const char* names[2] = {"Horizontal:", "Vertical:"};
  for (int r = 0; r < 2; ++r) {
    auto* label = new QLabel(QString::fromUtf8(names[r]), inspector);
    auto* field = new QLineEdit(inspector);
    field->setObjectName(QStringLiteral("field%1").arg(r));
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(110);
    label->setBuddy(field);
    auto* slider = new QSlider(Qt::Horizontal, inspector);
    slider->setObjectName(QStringLiteral("slider%1").arg(r));
    // Up to 100 of the row's unit either way.
    slider->setRange(-100 * OffsetInterface::kSliderSteps, 100 * OffsetInterface::kSliderSteps);
    slider->setMinimumWidth(160);
    grid->addWidget(label, r, 0, Qt::AlignRight);
    grid->addWidget(field, r, 1);
    grid->addWidget(slider, r, 2);
    panel.fieldMatrix[size_t(r)] = field;
    panel.sliderMatrix[size_t(r)] = slider;
  }
  auto* dial = new HVCircularSlider(inspector, QSize(84, 84));
  dial->setObjectName(QStringLiteral("circular"));
  dial->setFixedSize(84, 84);  // the dial draws to its size and has no size hint
  dial->setMinValue(0.0);
  dial->setMaxValue(360.0);
  dial->setToolTip(QStringLiteral("Direction of the shift"));
  // The dial spans both rows, as it belongs to the two lengths together.
  grid->addWidget(dial, 0, 3, 2, 1, Qt::AlignCenter);
  panel.circular = dial;
  grid->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.fieldMatrix[0]);
  panel.connectControls();
  return window;
}

}  // namespace

OV_REGISTER_NIB("Offset.nib", buildOffsetNib)
