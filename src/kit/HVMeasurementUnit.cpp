/*
 * Converts lengths through one table, kUnits, that holds each unit's names, its size relative to
 * the inch and its decimals. An object keeps just a value and a unit code: setStringValue fills
 * both from text, valueInUnit does the arithmetic, and setMeasurementUnit and stringValueInUnit
 * build on it. Codes index the table, so those passed in go through checkedUnit before they are
 * stored or used.
 */
#include "kit/HVMeasurementUnit.h"

#include "platform/NumberText.h"

#include <array>
#include <cmath>

namespace {

struct Unit {
  std::array<const char*, 3> singular;  // the first is printed
  std::array<const char*, 3> plural;
  double perInch;  // the pixel's 1.0 is scaled by the resolution
  int digits;
};

// Rows stand in the order of the unit codes in the header, since a code is the row's index. Empty
// strings pad the shorter name lists and are never matched.
const Unit kUnits[] = {
    {{"inch", "in", "\""}, {"inches", "", ""}, 1.0, 2},
    {{"pica", "pp", ""}, {"picas", "", ""}, 6.0, 1},
    {{"point", "pt", ""}, {"points", "", ""}, 72.0, 1},
    {{"pixel", "", ""}, {"pixels", "", ""}, 1.0, 0},
    {{"m", "meter", "metre"}, {"m", "meters", "metres"}, 0.0254, 3},
    {{"cm", "", ""}, {"cm", "", ""}, 2.54, 2},
    {{"mm", "", ""}, {"mm", "", ""}, 25.4, 1},
};
constexpr int kUnitCount = static_cast<int>(sizeof kUnits / sizeof kUnits[0]);

// Codes from outside the table are taken as points rather than read past it.
int checkedUnit(int unit) { return unit >= 0 && unit < kUnitCount ? unit : HVMeasurementUnit::point; }

// A resolution that is zero, negative or not a number would divide by zero
// or poison every length; the default resolution stands in for it.
double checkedDpi(double dpi) { return dpi > 0 && std::isfinite(dpi) ? dpi : 72.0; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

HVMeasurementUnit::HVMeasurementUnit(std::string_view text) { setStringValue(text); }

HVMeasurementUnit::HVMeasurementUnit(double value, int unit) : value_(value), unit_(checkedUnit(unit)) {}

void HVMeasurementUnit::setValue(double value, int unit) {
  value_ = value;
  unit_ = checkedUnit(unit);
}

double HVMeasurementUnit::valueInUnit(int unit, double dpi) const {
  unit = checkedUnit(unit);
  if (unit == unit_) return value_;
  dpi = checkedDpi(dpi);
  double v = value_;
  // Pixels become inches first, because the table's 1.0 treats them as such: 72 pixels at 144 dpi
  // are 0.5 inch, then 0.5 * 72 / 1 = 36 points.
  if (unit_ == pixel) v /= dpi;
  v = v * kUnits[unit].perInch / kUnits[unit_].perInch;
  if (unit == pixel) v *= dpi;
  return v;
}

void HVMeasurementUnit::setMeasurementUnit(int unit, double dpi) {
  unit = checkedUnit(unit);
  value_ = valueInUnit(unit, dpi);
  unit_ = unit;
}

std::string HVMeasurementUnit::stringValueInUnit(int unit, double dpi) const {
  unit = checkedUnit(unit);
  // Quantising hides conversion noise, so 0.9999999 becomes 1024 / 1024, exactly 1, and takes the
  // singular name below.
  double v = std::trunc(valueInUnit(unit, dpi) * 1024 + 0.5) / 1024;
  const Unit& u = kUnits[unit];
  return NumberText::fixed(v, u.digits) + " " + (v == 1.0 ? u.singular[0] : u.plural[0]);
}

std::string HVMeasurementUnit::fullStringValue() const {
  return NumberText::fixed(value_, 8) + " " + kUnits[unit_].singular[0];
}

void HVMeasurementUnit::setStringValue(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  while (!s.empty() && isSpace(s.back())) s.pop_back();

  // Scans back from the end to the last digit, white space, point or comma; what follows is the
  // unit name. "1.5inches" yields "inches", and "12" yields an empty word, which leaves points.
  size_t start = s.size();
  while (start > 0) {
    char c = s[start - 1];
    if ((c >= '0' && c <= '9') || isSpace(c) || c == '.' || c == ',') break;
    --start;
  }
  std::string_view word = std::string_view(s).substr(start);

  unit_ = point;
  if (!word.empty())
    for (int i = 0; i < kUnitCount; ++i)
      for (const auto* names : {&kUnits[i].singular, &kUnits[i].plural})
        for (const char* name : *names)
          if (*name && word == name) unit_ = i;
  value_ = NumberText::doubleValue(s);
}

void HVMeasurementUnit::roundToDigits() {
  double p = std::pow(10.0, kUnits[unit_].digits);
  value_ = std::floor(value_ * p + 0.5) / p;
}

HVMeasurementUnit& HVSharedOutletMeasurement() {
  static HVMeasurementUnit shared{std::string_view()};
  return shared;
}
