/*
 * Turns one list of parameter descriptions into default values, filled panel widgets, stored user
 * input and value sets for a sweep. The chained declaring calls build the list, and its order
 * fixes both the write order and the meaning of each position in a value set. Numeric values reach
 * the engine data through one typed writer, while the widget path converts text itself. Finished
 * tables are found again by root name through a process-wide map.
 */
#include "engine/modules/ParameterTable.h"

#include "engine/core/EngineData.h"
#include "kit/HVMeasurementUnit.h"
#include "platform/NumberText.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <cmath>
#include <random>

// Binding a key twice keeps the later widget. The maps hold QPointers, so a widget destroyed after
// binding reads back as null, and showIn and storeFrom then skip it like an unbound one.
void ParameterFields::bind(const std::string& key, QLineEdit* field) { lineEdits_[key] = field; }

void ParameterFields::bind(const std::string& key, QAbstractButton* box) { buttons_[key] = box; }

QLineEdit* ParameterFields::lineEdit(const std::string& key) const {
  const auto it = lineEdits_.find(key);
  return it == lineEdits_.end() ? nullptr : it->second.data();
}

QAbstractButton* ParameterFields::button(const std::string& key) const {
  const auto it = buttons_.find(key);
  return it == buttons_.end() ? nullptr : it->second.data();
}

ParameterTable::ParameterTable(std::string rootName) : rootName_(std::move(rootName)) {}

ParameterTable& ParameterTable::integer(const std::string& key, int defaultValue, int minimum, int maximum,
                                        std::string unit, ParameterDisplay display) {
  // Limits and default are kept as double for every type; a double holds a 32-bit int exactly, so
  // the cast back in writeValue loses nothing.
  parameters_.push_back({key, Parameter::Type::Integer, double(defaultValue), double(minimum), double(maximum),
                         std::move(unit), display});
  return *this;
}

ParameterTable& ParameterTable::real(const std::string& key, double defaultValue, double minimum, double maximum,
                                     std::string unit, ParameterDisplay display) {
  parameters_.push_back({key, Parameter::Type::Real, defaultValue, minimum, maximum, std::move(unit), display});
  return *this;
}

ParameterTable& ParameterTable::boolean(const std::string& key, bool defaultValue) {
  parameters_.push_back({key, Parameter::Type::Boolean, defaultValue ? 1.0 : 0.0, 0.0, 1.0, "", {}});
  return *this;
}

ParameterTable& ParameterTable::length(const std::string& key, double defaultValue, double minimum, double maximum,
                                       int unit) {
  Parameter p{key, Parameter::Type::Length, defaultValue, minimum, maximum, "", {}};
  p.lengthUnit = unit;
  parameters_.push_back(p);
  return *this;
}

// The result points into the vector, so declaring another parameter may leave it dangling; look up
// only once the table is complete. If a key was declared twice, the first entry wins.
const Parameter* ParameterTable::find(const std::string& key) const {
  for (const Parameter& p : parameters_)
    if (p.key == key) return &p;
  return nullptr;
}

void ParameterTable::writeValue(const Parameter& p, double value, EngineData& data) const {
  switch (p.type) {
    case Parameter::Type::Integer:
      // The cast drops any fraction, so 2.7 would be stored as 2. sweepSets rounds its integer
      // draws beforehand.
      data.setInt(static_cast<int>(value), p.key);
      break;
    case Parameter::Type::Real:
      data.setDouble(value, p.key);
      break;
    case Parameter::Type::Boolean:
      data.setBool(value != 0, p.key);
      break;
    case Parameter::Type::Length:
      // Lengths are stored as text that carries its unit, which is why showIn and storeFrom pass
      // them through HVMeasurementUnit instead of reading a bare number.
      data.setObject(PlistValue(HVMeasurementUnit(value, p.lengthUnit).fullStringValue()), p.key);
      break;
  }
}

void ParameterTable::writeDefaults(EngineData& data) const {
  for (const Parameter& p : parameters_) writeValue(p, p.defaultValue, data);
}

void ParameterTable::showIn(const ParameterFields& fields, const EngineData& data) const {
  for (const Parameter& p : parameters_) {
    if (p.type == Parameter::Type::Boolean) {
      // setChecked emits toggled when the state changes, so a slot connected to that signal runs
      // during this call.
      if (QAbstractButton* box = fields.button(p.key)) box->setChecked(data.boolForKey(p.key));
      continue;
    }
    QLineEdit* field = fields.lineEdit(p.key);
    if (!field) continue;
    if (p.type == Parameter::Type::Length) {
      const PlistValue text = data.objectForKey(p.key);
      field->setText(QString::fromStdString(HVMeasurementUnit(text.isString() ? text.asString() : "").stringValue()));
    } else if (p.type == Parameter::Type::Integer) {
      const int value = data.intForKey(p.key);
      // With blankZero a stored 0 leaves the field empty. The scale and decimals of the display
      // are not applied to integers.
      field->setText(p.display.blankZero && value == 0 ? QString() : QString::number(value));
    } else {
      // With scale 100 and one decimal, a stored 0.125 shows as 12.5, and storeFrom divides by the
      // same scale to get 0.125 back. Digits beyond the shown decimals do not survive that round
      // trip, and the scale must not be 0.
      field->setText(QString::fromStdString(NumberText::fixed(p.display.scale * data.doubleForKey(p.key),
                                                              p.display.decimals)));
    }
  }
}

void ParameterTable::storeFrom(const ParameterFields& fields, EngineData& data) const {
  for (const Parameter& p : parameters_) {
    if (p.type == Parameter::Type::Boolean) {
      if (QAbstractButton* box = fields.button(p.key)) data.setBool(box->isChecked(), p.key);
      continue;
    }
    QLineEdit* field = fields.lineEdit(p.key);
    if (!field) continue;
    const std::string text = field->text().toStdString();
    if (p.type == Parameter::Type::Length)
      data.setObject(PlistValue(HVMeasurementUnit(text).fullStringValue()), p.key);
    else if (p.type == Parameter::Type::Integer)
      data.setInt(NumberText::intValue(text), p.key);
    else
      data.setDouble(NumberText::doubleValue(text) / p.display.scale, p.key);
  }
}

std::vector<ParameterTable::ValueSet> ParameterTable::sweepSets() const {
  ValueSet defaults{"defaults", {}}, minimum{"minimum", {}}, maximum{"maximum", {}};
  for (const Parameter& p : parameters_) {
    defaults.values.push_back(p.defaultValue);
    minimum.values.push_back(p.minimum);
    maximum.values.push_back(p.maximum);
  }
  std::vector<ValueSet> sets{defaults, minimum, maximum};
  // The fixed seed repeats the same draws on each run. Both mixes share the generator, so the
  // second continues where the first stopped, and inserting a parameter shifts the draws of those
  // after it.
  std::mt19937 rng(1);
  for (const char* name : {"mix 1", "mix 2"}) {
    ValueSet mix{name, {}};
    for (const Parameter& p : parameters_) {
      // The distribution requires minimum to be no greater than maximum.
      const double v = std::uniform_real_distribution<double>(p.minimum, p.maximum)(rng);
      const bool continuous = p.type == Parameter::Type::Real || p.type == Parameter::Type::Length;
      // Halves round away from zero, so a boolean draw of 0.3 becomes 0 and 0.5 becomes 1. The
      // result stays in range because integer and boolean limits are whole numbers.
      mix.values.push_back(continuous ? v : std::round(v));
    }
    sets.push_back(std::move(mix));
  }
  return sets;
}

void ParameterTable::write(const ValueSet& set, EngineData& data) const {
  // Values match parameters by position alone, so the set must come from this table. A short set
  // leaves the remaining keys untouched, and surplus values are ignored.
  for (size_t i = 0; i < parameters_.size() && i < set.values.size(); ++i)
    writeValue(parameters_[i], set.values[i], data);
}

namespace {

// The map is built on the first call, so tables registered while libraries initialise their
// statics find it ready whatever the order of source files.
std::map<std::string, const ParameterTable*>& registry() {
  static std::map<std::string, const ParameterTable*> tables;
  return tables;
}

}  // namespace

// Only the address is kept, so the table must live as long as lookups can happen; a function-local
// static does. Registering a root name again replaces the earlier table.
void ParameterTable::registerTable(const ParameterTable& table) { registry()[table.rootName()] = &table; }

const ParameterTable* ParameterTable::forRootName(const std::string& rootName) {
  const auto it = registry().find(rootName);
  return it == registry().end() ? nullptr : it->second;
}
