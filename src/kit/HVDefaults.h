#pragma once
// Settings helpers: plain functions over the application's user defaults,
// for reading and storing values and for filling preference-pane controls
// from them and back.
//
// They never register default values: a key never written reads as 0, NO
// or nil, and a control whose key is missing keeps the state it was made
// with. Until HVInitDefaults has run every helper does nothing and answers
// 0, NO or nil. Keys and values may be nil (std::nullopt); storing helpers
// then do nothing.
//
// The control helpers are templates over the control's own accessors, the
// names the platform gives them:
//   int / double / string fields: intValue() setIntValue(int), doubleValue()
//     setDoubleValue(double), stringValue() setStringValue(const std::string&)
//   buttons: intValue(), setState(int)
//   pop-up buttons: indexOfSelectedItem(), selectItemAtIndex(int), numberOfItems()
//   matrices: selectedTag(), selectCellWithTag(int), numberOfRows(),
//     numberOfColumns(), cellAtRow(row, column) (a pointer to a cell with
//     stringValue() and setStringValue(), or null)
//   colour wells: color() (a Color), setColor(std::optional<Color>)
#include "kit/HVColor.h"
#include "platform/Color.h"
#include "platform/NumberText.h"

#include <optional>
#include <string>

class UserDefaults;

using HVDefaultsKey = std::optional<std::string>;

// Binds the helpers to the standard user defaults; called once at start-up.
void HVInitDefaults();
// Binds them to another defaults object, or unbinds them with nullptr.
void HVSetDefaults(UserDefaults* defaults);
// Writes pending changes out.
void HVFlushDefaults();

void HVRegisterInt(const HVDefaultsKey& key, int value);
void HVRegisterBool(const HVDefaultsKey& key, bool value);
void HVRegisterDouble(const HVDefaultsKey& key, double value);  // kept in single precision
void HVRegisterString(const HVDefaultsKey& key, const std::optional<std::string>& value);
void HVRegisterColor(const HVDefaultsKey& key, const std::optional<Color>& color);  // as its key string

int HVIntForKey(const HVDefaultsKey& key);
bool HVBoolForKey(const HVDefaultsKey& key);
double HVDoubleForKey(const HVDefaultsKey& key);  // the single-precision value, widened
std::optional<std::string> HVStringForKey(const HVDefaultsKey& key);
// Nil for a missing key or unreadable text; the clear colour for a nil key.
std::optional<Color> HVColorForKey(const HVDefaultsKey& key);

// The key of one matrix cell: "<base>.<row>.<column>", both from 0.
std::string HVMatrixCellKey(const std::string& base, int row, int column);

// ---- Filling controls from stored values (nothing when the key is missing) ----

template <class Control>
void HVInitIntIn(const HVDefaultsKey& key, Control& control) {
  if (auto s = HVStringForKey(key)) control.setIntValue(NumberText::intValue(*s));
}

template <class PopUp>
void HVInitPopupIn(const HVDefaultsKey& key, PopUp& popup) {
  auto s = HVStringForKey(key);
  if (!s) return;
  // A stored index the pop-up does not have selects nothing new.
  int index = NumberText::intValue(*s);
  if (index >= 0 && index < popup.numberOfItems()) popup.selectItemAtIndex(index);
}

template <class Matrix>
void HVInitTagIn(const HVDefaultsKey& key, Matrix& matrix) {
  if (auto s = HVStringForKey(key)) matrix.selectCellWithTag(NumberText::intValue(*s));
}

template <class Button>
void HVInitBoolIn(const HVDefaultsKey& key, Button& button) {
  if (HVStringForKey(key)) button.setState(HVBoolForKey(key) ? 1 : 0);
}

template <class Control>
void HVInitDoubleIn(const HVDefaultsKey& key, Control& control) {
  if (auto s = HVStringForKey(key)) control.setDoubleValue(NumberText::doubleValue(*s));
}

template <class Control>
void HVInitStringIn(const HVDefaultsKey& key, Control& control) {
  if (auto s = HVStringForKey(key)) control.setStringValue(*s);
}

template <class ColorWell>
void HVInitColorIn(const HVDefaultsKey& key, ColorWell& well) {
  if (auto s = HVStringForKey(key)) well.setColor(colorFromKeyString(*s));
}

template <class Matrix>
void HVInitMatrixIn(const HVDefaultsKey& key, Matrix& matrix) {
  if (!key) return;
  for (int r = 0; r < matrix.numberOfRows(); ++r)
    for (int c = 0; c < matrix.numberOfColumns(); ++c)
      if (auto cell = matrix.cellAtRow(r, c))
        if (auto s = HVStringForKey(HVMatrixCellKey(*key, r, c))) cell->setStringValue(*s);
}

// ---- Storing the values of controls ----

template <class Matrix>
void HVRegisterMatrix(const HVDefaultsKey& key, const Matrix& matrix) {
  if (!key) return;
  for (int r = 0; r < matrix.numberOfRows(); ++r)
    for (int c = 0; c < matrix.numberOfColumns(); ++c)
      if (auto cell = matrix.cellAtRow(r, c)) HVRegisterString(HVMatrixCellKey(*key, r, c), cell->stringValue());
}

template <class Control>
int HVRegisterIntFrom(const HVDefaultsKey& key, const Control& control) {
  int v = control.intValue();
  HVRegisterInt(key, v);
  return v;
}

template <class Matrix>
int HVRegisterTagFrom(const HVDefaultsKey& key, const Matrix& matrix) {
  int v = matrix.selectedTag();
  HVRegisterInt(key, v);
  return v;
}

template <class PopUp>
int HVRegisterPopupFrom(const HVDefaultsKey& key, const PopUp& popup) {
  int v = popup.indexOfSelectedItem();
  HVRegisterInt(key, v);
  return v;
}

template <class Control>
int HVRegisterBoolFrom(const HVDefaultsKey& key, const Control& control) {
  bool v = control.intValue() != 0;
  HVRegisterBool(key, v);
  return v ? 1 : 0;
}

template <class Control>
std::string HVRegisterStringFrom(const HVDefaultsKey& key, const Control& control) {
  std::string v = control.stringValue();
  HVRegisterString(key, v);
  return v;
}

template <class ColorWell>
Color HVRegisterColorFrom(const HVDefaultsKey& key, const ColorWell& well) {
  Color v = well.color();
  HVRegisterColor(key, v);
  return v;
}

// Answers the control's value at full precision, not the stored single-precision one.
template <class Control>
double HVRegisterDoubleFrom(const HVDefaultsKey& key, const Control& control) {
  double v = control.doubleValue();
  HVRegisterDouble(key, v);
  return v;
}
