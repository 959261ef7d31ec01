#pragma once
// A parameter panel of the usual pattern, built from the operation's
// ParameterTable: one row per number (a field and a slider), a switch per
// flag and a radio group per choice. Length rows keep a measurement unit:
// the field takes a length in any unit name, the slider moves it in the
// row's unit (hundredths). Real rows show the value times the display scale
// ("%.1f" for percent); integer rows show whole numbers. A choice is stored
// as the selected button's tag.
//
// A module's panel class names its table, its choices and its title, and
// registers the nib:
//   OV_REGISTER_NIB("Dilation.nib", buildParameterRowsNib)
#include "engine/modules/Interface.h"
#include "kit/HVMeasurementUnit.h"

#include <QMetaObject>
#include <QPointer>

#include <map>
#include <string>
#include <vector>

class ParameterTable;
struct Parameter;
class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QSlider;

class ParameterRowsInterface : public Interface {
 public:
  ~ParameterRowsInterface() override;

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  // The user edited the field of the row / moved its slider.
  void textDidChange(int row);
  void sliderMoved(int row);

  // A choice: the key of an integer or boolean parameter and the titles of
  // its buttons, tagged 0, 1, … in order.
  struct Choice {
    std::string key;
    std::string title;
    std::vector<std::string> labels;
  };
  virtual const ParameterTable& parameters() const = 0;
  virtual std::vector<Choice> choices() const { return {}; }
  // The window's title and the label of a parameter's row or switch.
  virtual std::string panelTitle() const = 0;
  virtual std::string labelFor(const std::string& key) const { return key; }

  // Set by the nib.
  struct Row {
    const Parameter* parameter = nullptr;
    QPointer<QLineEdit> field;
    QPointer<QSlider> slider;
    HVMeasurementUnit unit{0.0, HVMeasurementUnit::point};
  };
  std::vector<Row> fieldRows;
  std::map<std::string, QPointer<QAbstractButton>> switches;
  std::map<std::string, QPointer<QButtonGroup>> radios;
  void connectControls();

  // Slider positions per unit of a length row.
  static constexpr int kLengthSteps = 100;
  // Slider positions per shown unit of a real row with the given decimals.
  static int realSteps(const Parameter& p);

 protected:
  // After a row changed from the user's hand.
  virtual void rowsChanged() {}
  // The value a real row's field shows, in stored units.
  double storedValueOfRow(int row) const;

 private:
  void showSlider(int row);
  std::vector<QMetaObject::Connection> observers_;
};

// The window of any ParameterRowsInterface: its rows, switches and radios.
QWidget* buildParameterRowsNib(Interface& owner);
