#pragma once
// An operation's parameters, declared once: key, type, default, range and
// unit in one table. From the table come the defaults of new engine data
// (writeDefaults), the panel's showing and storing of the data (showIn and
// storeFrom, over the fields the panel binds to keys) and the sweep's
// in-range parameter sets (sweepSets). The action reads the data by the
// same key constants the table is built from.
//
// A plug-in declares the table in its parameters header, beside the keys:
//
//   namespace blur {
//   inline const std::string rootName = "Blur";
//   inline const std::string radiusKey = "Radius";
//   inline const std::string amountKey = "Amount";
//   inline const std::string edgesKey = "Edges";
//
//   inline const ParameterTable& parameters() {
//     static const ParameterTable table = ParameterTable(rootName)
//         .integer(radiusKey, 3, 1, 100, "px")
//         .real(amountKey, 0.5, 0.0, 1.0, "%", {.scale = 100, .decimals = 1})  // shown in percent
//         .boolean(edgesKey, true);
//     return table;
//   }
//   }  // namespace blur
//
// registers it once in one of its source files, so the sweep finds it:
//
//   OV_REGISTER_PARAMETERS(blur::parameters)
//
// and its interface binds its fields by key and hands the data to the table:
//
//   ParameterFields BlurInterface::fields() const {
//     ParameterFields f;
//     f.bind(blur::radiusKey, radius);  // QLineEdit*
//     f.bind(blur::amountKey, amount);  // QLineEdit*
//     f.bind(blur::edgesKey, edges);    // QCheckBox*
//     return f;
//   }
//   void BlurInterface::modifyDataToReflectDefaults(EngineData& data) const {
//     Interface::modifyDataToReflectDefaults(data);
//     blur::parameters().writeDefaults(data);
//   }
//   void BlurInterface::updateToReflectEngineData(const EngineData& data) {
//     blur::parameters().showIn(fields(), data);
//   }
//   void BlurInterface::modifyDataToReflectSettings(EngineData& data) {
//     blur::parameters().storeFrom(fields(), data);
//   }
//
// Main thread only, but for reading tables.
#include <QPointer>

#include "platform/ClassRegistry.h"

#include <map>
#include <string>
#include <vector>

class EngineData;
class QAbstractButton;
class QLineEdit;

// How a field shows a value: the stored value times `scale`, with
// `decimals` digits after the point (reals); an integer field may show
// nothing for 0.
struct ParameterDisplay {
  double scale = 1.0;
  int decimals = 0;
  bool blankZero = false;
};

struct Parameter {
  // A length is kept as the text of an HVMeasurementUnit ("4.00000000
  // point"); its default and range are values in `lengthUnit`.
  enum class Type { Integer, Real, Boolean, Length };
  std::string key;
  Type type = Type::Integer;
  double defaultValue = 0;
  // The in-range values, both ends included; 0 and 1 for a boolean. The
  // panel and the action take any value (the action limits what it must).
  double minimum = 0, maximum = 0;
  std::string unit;  // as the panel names it ("%", "px"), or ""
  ParameterDisplay display;
  int lengthUnit = 2;  // an HVMeasurementUnit code (points)
};

// The panel's fields by key: line edits for numbers, buttons for booleans.
class ParameterFields {
 public:
  void bind(const std::string& key, QLineEdit* field);
  void bind(const std::string& key, QAbstractButton* box);
  QLineEdit* lineEdit(const std::string& key) const;
  QAbstractButton* button(const std::string& key) const;

 private:
  std::map<std::string, QPointer<QLineEdit>> lineEdits_;
  std::map<std::string, QPointer<QAbstractButton>> buttons_;
};

class ParameterTable {
 public:
  explicit ParameterTable(std::string rootName);

  // Declaring, in the order the data is written.
  ParameterTable& integer(const std::string& key, int defaultValue, int minimum, int maximum, std::string unit = "",
                          ParameterDisplay display = {});
  ParameterTable& real(const std::string& key, double defaultValue, double minimum, double maximum,
                       std::string unit = "", ParameterDisplay display = {});
  ParameterTable& boolean(const std::string& key, bool defaultValue);
  // A length in the given HVMeasurementUnit unit; the panel shows and takes
  // it in whatever unit the user types.
  ParameterTable& length(const std::string& key, double defaultValue, double minimum, double maximum, int unit);

  const std::string& rootName() const { return rootName_; }
  const std::vector<Parameter>& parameters() const { return parameters_; }
  const Parameter* find(const std::string& key) const;

  // Every parameter's default into the data.
  void writeDefaults(EngineData& data) const;
  // Each bound field shows its parameter's value in the data.
  void showIn(const ParameterFields& fields, const EngineData& data) const;
  // Each bound field's value into the data (unbound parameters untouched).
  void storeFrom(const ParameterFields& fields, EngineData& data) const;

  // One value for every parameter, in table order.
  struct ValueSet {
    std::string name;
    std::vector<double> values;
  };
  // The defaults, every parameter at its minimum, every one at its
  // maximum, and two mixes of in-range values (the same every run).
  std::vector<ValueSet> sweepSets() const;
  void write(const ValueSet& set, EngineData& data) const;

  // The tables of the loaded modules, by root name; null when the root
  // declared none.
  static void registerTable(const ParameterTable& table);
  static const ParameterTable* forRootName(const std::string& rootName);

 private:
  void writeValue(const Parameter& p, double value, EngineData& data) const;

  std::string rootName_;
  std::vector<Parameter> parameters_;
};

// Registers the table a function answers when the module's library loads.
#define OV_REGISTER_PARAMETERS(tableFunction)                                         \
  namespace {                                                                         \
  [[maybe_unused]] const bool OV_REGISTER_CLASS_CAT(ovParameters_, __LINE__) = [] {   \
    ParameterTable::registerTable(tableFunction());                                   \
    return true;                                                                      \
  }();                                                                                \
  }
