/*
 * Builds a panel from a table of parameters and moves values between its controls and the data.
 * buildParameterRowsNib() makes a field and slider for each number or length, a check box for a
 * boolean and radio buttons for a choice, then has connectControls() wire the rows. For number
 * rows the field's text holds the value, for lengths the row's unit does, and the slider merely
 * follows. An edit in either control updates the other and ends in rowsChanged();
 * modifyDataToReflectSettings() later writes the controls back.
 */
#include "engine/modules/ParameterRowsInterface.h"

#include "engine/core/EngineData.h"
#include "engine/modules/ParameterTable.h"
#include "kit/HVMaths.h"
#include "platform/NumberText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

bool isLength(const Parameter& p) { return p.type == Parameter::Type::Length; }

// A value that is missing or not a string reads as zero in the parameter's own unit.
HVMeasurementUnit lengthIn(const EngineData& data, const Parameter& p) {
  const PlistValue v = data.objectForKey(p.key);
  return v.isString() ? HVMeasurementUnit(v.asString()) : HVMeasurementUnit(0.0, p.lengthUnit);
}

QString realText(double shown, int decimals) { return QString::fromStdString(NumberText::fixed(shown, decimals)); }

}  // namespace

// The connections' context object is the control, not the panel, so Qt would keep calling lambdas
// whose captured this is gone; they are cut by hand.
ParameterRowsInterface::~ParameterRowsInterface() {
  // Controls the host took into its windows may outlive the panel.
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
}

// Slider steps for one displayed unit: 2 decimals give 100, and the clamp limits it to 10000.
// Ranges, showSlider() and sliderMoved() must all use this same factor.
int ParameterRowsInterface::realSteps(const Parameter& p) {
  if (p.type != Parameter::Type::Real) return 1;
  return int(std::lround(std::pow(10.0, std::clamp(p.display.decimals, 0, 4))));
}

void ParameterRowsInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  parameters().writeDefaults(data);
}

// The lambdas hold a row index, not a reference into the vector. textEdited reports only the
// user's typing, so setText() in sliderMoved() does not come back as an edit; valueChanged also
// reports setValue(), which is why showSlider() blocks it.
void ParameterRowsInterface::connectControls() {
  for (int r = 0; r < int(fieldRows.size()); ++r) {
    Row& row = fieldRows[size_t(r)];
    if (row.field)
      observers_.push_back(
          QObject::connect(row.field, &QLineEdit::textEdited, row.field, [this, r] { textDidChange(r); }));
    if (row.slider)
      observers_.push_back(
          QObject::connect(row.slider, &QSlider::valueChanged, row.slider, [this, r] { sliderMoved(r); }));
  }
}

// Undoes the display scale: with a scale of 100, the text "50" gives 0.5. A zero scale counts as 1
// to avoid dividing by zero.
double ParameterRowsInterface::storedValueOfRow(int row) const {
  const Row& r = fieldRows[size_t(row)];
  if (!r.field) return 0;
  const std::string text = r.field->text().toStdString();
  if (r.parameter->type == Parameter::Type::Integer) return NumberText::intValue(text);
  const double scale = r.parameter->display.scale != 0 ? r.parameter->display.scale : 1.0;
  return NumberText::doubleValue(text) / scale;
}

// The slider at the row's value, without it reporting a move.
void ParameterRowsInterface::showSlider(int row) {
  Row& r = fieldRows[size_t(row)];
  if (!r.slider) return;
  const Parameter& p = *r.parameter;
  // Counted in displayed units, so a real takes its text without undoing the scale: "1.25" with 2
  // decimals is position 125.
  double position = 0;
  if (isLength(p))
    position = r.unit.value() * kLengthSteps;
  else if (p.type == Parameter::Type::Integer)
    position = storedValueOfRow(row);
  else
    position = NumberText::doubleValue(r.field ? r.field->text().toStdString() : "") * realSteps(p);
  // Without this, typing would run sliderMoved(), which rewrites the field from a whole step:
  // "1.257" at 2 decimals could not stay as typed.
  const QSignalBlocker quiet(r.slider);
  // Clamped as a double, before the cast, so a huge typed number cannot overflow int; the slider
  // stops at its end while the field keeps the text.
  r.slider->setValue(int(std::clamp(HVRound(position), double(r.slider->minimum()), double(r.slider->maximum()))));
}

void ParameterRowsInterface::updateToReflectEngineData(const EngineData& data) {
  for (int i = 0; i < int(fieldRows.size()); ++i) {
    Row& r = fieldRows[size_t(i)];
    if (!r.field) continue;
    const Parameter& p = *r.parameter;
    if (isLength(p)) {
      r.unit = lengthIn(data, p);
      r.field->setText(QString::fromStdString(r.unit.stringValue()));
    } else if (p.type == Parameter::Type::Integer) {
      r.field->setText(QString::number(data.intForKey(p.key)));
    } else {
      r.field->setText(realText(data.doubleForKey(p.key) * p.display.scale, p.display.decimals));
    }
    showSlider(i);
  }
  for (auto& [key, box] : switches)
    if (box) box->setChecked(data.boolForKey(key));
  for (auto& [key, group] : radios) {
    if (!group) continue;
    // For a boolean the tags are 0 and 1; any other key, even one the table lacks, uses its stored
    // integer as the tag. With no button for that tag, the selection stays as it was.
    const Parameter* p = parameters().find(key);
    const int tag = p && p->type == Parameter::Type::Boolean ? int(data.boolForKey(key)) : data.intForKey(key);
    if (QAbstractButton* b = group->button(tag)) b->setChecked(true);
  }
  rowsChanged();
}

void ParameterRowsInterface::modifyDataToReflectSettings(EngineData& data) {
  for (int i = 0; i < int(fieldRows.size()); ++i) {
    Row& r = fieldRows[size_t(i)];
    if (!r.field) continue;
    const Parameter& p = *r.parameter;
    if (isLength(p))
      data.setObject(PlistValue(r.unit.fullStringValue()), p.key);
    else if (p.type == Parameter::Type::Integer)
      data.setInt(int(storedValueOfRow(i)), p.key);
    else
      data.setDouble(storedValueOfRow(i), p.key);
  }
  for (auto& [key, box] : switches)
    if (box) data.setBool(box->isChecked(), key);
  for (auto& [key, group] : radios) {
    if (!group) continue;
    const Parameter* p = parameters().find(key);
    // checkedId() is -1 while no button is chosen; that is written as 0 or false.
    const int tag = group->checkedId() < 0 ? 0 : group->checkedId();
    if (p && p->type == Parameter::Type::Boolean)
      data.setBool(tag != 0, key);
    else
      data.setInt(tag, key);
  }
}

void ParameterRowsInterface::textDidChange(int row) {
  if (row < 0 || row >= int(fieldRows.size()) || !fieldRows[size_t(row)].field) return;
  Row& r = fieldRows[size_t(row)];
  // The unit must take the text first, because showSlider() reads a length from the unit and not
  // from the field.
  if (isLength(*r.parameter)) r.unit.setStringValue(r.field->text().toStdString());
  showSlider(row);
  rowsChanged();
}

void ParameterRowsInterface::sliderMoved(int row) {
  if (row < 0 || row >= int(fieldRows.size())) return;
  Row& r = fieldRows[size_t(row)];
  if (!r.field || !r.slider) return;
  const Parameter& p = *r.parameter;
  const int position = r.slider->value();
  if (isLength(p)) {
    r.unit.setValue(double(position) / kLengthSteps);
    // Rounded before it is shown, so the unit that is later written to the data is the rounded one
    // too.
    r.unit.roundToDigits();
    r.field->setText(QString::fromStdString(r.unit.stringValue()));
  } else if (p.type == Parameter::Type::Integer) {
    r.field->setText(QString::number(position));
  } else {
    r.field->setText(realText(double(position) / realSteps(p), p.display.decimals));
  }
  rowsChanged();
}

// The cast is unchecked: register this nib only for subclasses of ParameterRowsInterface.
QWidget* buildParameterRowsNib(Interface& owner) {
  auto& panel = static_cast<ParameterRowsInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QString::fromStdString(panel.panelTitle()));
  auto* inspector = new QWidget(window);
  auto* column = new QVBoxLayout(inspector);
  auto* grid = new QGridLayout;
  column->addLayout(grid);
  const std::vector<ParameterRowsInterface::Choice> choices = panel.choices();
  auto isChoice = [&](const std::string& key) {
    return std::any_of(choices.begin(), choices.end(), [&](const auto& c) { return c.key == key; });
  };
  auto* flags = new QHBoxLayout;
  // Each row keeps the address of its parameter, so the table must outlive the rows.
  for (const Parameter& p : panel.parameters().parameters()) {
    if (isChoice(p.key)) continue;
    const QString label = QString::fromStdString(panel.labelFor(p.key));
    if (p.type == Parameter::Type::Boolean) {
      auto* box = new QCheckBox(label, inspector);
      box->setObjectName(QString::fromStdString(p.key));
      flags->addWidget(box);
      panel.switches[p.key] = box;
      continue;
    }
    // Taken before the push_back below, so the grid row, the object names and the index in
    // fieldRows agree.
    const int r = int(panel.fieldRows.size());
    const QString unit = p.unit.empty() || isLength(p) ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(p.unit));
    auto* name = new QLabel(label + unit + QStringLiteral(":"), inspector);
    auto* field = new QLineEdit(inspector);
    field->setObjectName(QStringLiteral("field%1").arg(r));
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(isLength(p) ? 110 : 70);
    name->setBuddy(field);
    auto* slider = new QSlider(Qt::Horizontal, inspector);
    slider->setObjectName(QStringLiteral("slider%1").arg(r));
    slider->setMinimumWidth(160);
    // A real from 0 to 1 with scale 100 and 1 decimal gets the range 0 to 1000. Integer sliders
    // end at 1000000 even if the parameter allows more; the field can still hold a larger value.
    if (isLength(p))
      slider->setRange(int(p.minimum * ParameterRowsInterface::kLengthSteps),
                       int(p.maximum * ParameterRowsInterface::kLengthSteps));
    else if (p.type == Parameter::Type::Integer)
      slider->setRange(int(p.minimum), int(std::min(p.maximum, 1e6)));
    else
      slider->setRange(int(HVRound(p.minimum * p.display.scale * ParameterRowsInterface::realSteps(p))),
                       int(HVRound(p.maximum * p.display.scale * ParameterRowsInterface::realSteps(p))));
    grid->addWidget(name, r, 0, Qt::AlignRight);
    grid->addWidget(field, r, 1);
    grid->addWidget(slider, r, 2);
    panel.fieldRows.push_back({&p, field, slider, HVMeasurementUnit(0.0, p.lengthUnit)});
  }
  grid->setColumnStretch(2, 1);
  if (!choices.empty()) {
    auto* row = new QHBoxLayout;
    for (const auto& c : choices) {
      auto* box = new QGroupBox(QString::fromStdString(c.title), inspector);
      auto* buttons = new QVBoxLayout(box);
      auto* group = new QButtonGroup(box);
      // A label's position is its tag and so the value stored: the third label stores 2.
      // Reordering labels changes what existing data means.
      for (int tag = 0; tag < int(c.labels.size()); ++tag) {
        auto* b = new QRadioButton(QString::fromStdString(c.labels[size_t(tag)]), box);
        b->setObjectName(QStringLiteral("%1%2").arg(QString::fromStdString(c.key)).arg(tag));
        buttons->addWidget(b);
        group->addButton(b, tag);
      }
      panel.radios[c.key] = group;
      row->addWidget(box);
    }
    row->addStretch(1);
    column->addLayout(row);
  }
  if (flags->count() > 0) {
    flags->addStretch(1);
    column->addLayout(flags);
  } else {
    // The layout has no parent until addLayout(), so an unused one must be deleted here.
    delete flags;
  }
  column->addStretch(1);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  if (!panel.fieldRows.empty()) panel.setInitialFirstResponder(panel.fieldRows.front().field);
  // Connected after the ranges are set: setRange() moves a slider whose minimum is above 0, and
  // that would otherwise count as a move by the user.
  panel.connectControls();
  return window;
}
