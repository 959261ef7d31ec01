#pragma once
// A number whose description is quoted text: 12 describes itself as "12"
// with the double quotes, so that it reads back as a string.
#include <string>

class HVNumber {
 public:
  HVNumber() = default;  // the integer 0
  static HVNumber numberWithInt(int value);
  static HVNumber numberWithDouble(double value);

  int intValue() const;
  double doubleValue() const;

  // The plain description of the number: integers in decimal, other numbers
  // with up to 16 significant digits, always with a point as separator.
  std::string plainDescription() const;
  // That description in double quotes, unless it already begins with one.
  std::string description() const;

  // Equal when the values are equal, whatever their kind.
  bool operator==(const HVNumber& other) const;

 private:
  bool isInteger_ = true;
  long long integer_ = 0;
  double real_ = 0;
};
