/*
 * Follows a length from typed text through conversion, display, storage and rounding. A
 * measurement is a number with a unit code; conversions agree on 72 points to the inch, and only
 * pixels also depend on a resolution, which is 72 unless given. Unknown unit words and codes fall
 * back to points. Display text is rounded and chooses singular or plural, whereas storage text
 * keeps eight decimals and reads back to the same value and unit. The text field helpers combine
 * these steps and keep the unit already in the field.
 */
#include "kit/HVMeasurementUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using M = HVMeasurementUnit;

TEST(HVMeasurementUnit, ParsesTypedLengths) {
  struct Case {
    const char* text;
    double value;
    int unit;
  };
  // Case, surrounding space and a gap before the unit do not matter. Text without a number reads
  // as 0. A word must match a known unit entirely, so "cms" and "inch." become points, and so does
  // "px", although "pixel" is known. In "1,5 cm" the number ends at the comma, yet the unit is
  // still found.
  const Case cases[] = {
      {"12 pt", 12, M::point},      {"12pt", 12, M::point},        {"12 Points", 12, M::point},
      {"12", 12, M::point},         {"1.5inches", 1.5, M::inch},   {"1.5 \"", 1.5, M::inch},
      {"1 in", 1, M::inch},         {"10 px", 10, M::point},       {"2 metres", 2, M::metre},
      {"2 M", 2, M::metre},         {"7 meter", 7, M::metre},      {"", 0, M::point},
      {"inch", 0, M::inch},         {"3 picas", 3, M::pica},       {"1 PP", 1, M::pica},
      {"5 pixels", 5, M::pixel},    {"5pixel", 5, M::pixel},       {"2.5 cm", 2.5, M::centimetre},
      {"  4 mm \n", 4, M::millimetre}, {"-2 mm", -2, M::millimetre}, {"1,5 cm", 1, M::centimetre},
      {"3 cms", 3, M::point},       {"3 inch.", 3, M::point},      {"x", 0, M::point},
  };
  for (const auto& c : cases) {
    M m(c.text);
    EXPECT_DOUBLE_EQ(m.value(), c.value) << c.text;
    EXPECT_EQ(m.measurementUnit(), c.unit) << c.text;
  }
}

TEST(HVMeasurementUnit, Converts) {
  EXPECT_DOUBLE_EQ(M(2.54, M::centimetre).valueInUnit(M::inch), 1.0);
  // At 300 pixels to the inch, 100 pixels are a third of an inch, and a third of 72 points is 24.
  EXPECT_DOUBLE_EQ(M(100, M::pixel).valueInUnit(M::inch, 300), 1.0 / 3);
  EXPECT_DOUBLE_EQ(M(100, M::pixel).valueInUnit(M::point, 300), 24);
  EXPECT_DOUBLE_EQ(M(1, M::inch).valueInUnit(M::pixel, 72), 72);
  EXPECT_DOUBLE_EQ(M(1, M::inch).valueInUnit(M::pixel), 72);
  EXPECT_DOUBLE_EQ(M(1, M::inch).valueInUnit(M::pixel, 300), 300);
  EXPECT_DOUBLE_EQ(M(17.3, M::pixel).valueInUnit(M::pixel, 300), 17.3);
  // Its own unit is answered as stored, with no arithmetic that could overflow.
  EXPECT_EQ(M(1e300, M::pixel).valueInUnit(M::pixel, 1e-300), 1e300);
  EXPECT_EQ(M(1e308, M::point).valueInUnit(M::point), 1e308);
  EXPECT_DOUBLE_EQ(M(1, M::pica).valueInUnit(M::point), 12);
  EXPECT_DOUBLE_EQ(M(1, M::metre).valueInUnit(M::millimetre), 1000);
  EXPECT_DOUBLE_EQ(M(72, M::point).valueInUnit(M::centimetre), 2.54);

  M m(1, M::inch);
  // Changing the unit converts the number as well, so the length stays the same: 1 inch becomes
  // 2.54 cm, then 300 pixels at 300 to the inch.
  m.setMeasurementUnit(M::centimetre);
  EXPECT_EQ(m.measurementUnit(), M::centimetre);
  EXPECT_DOUBLE_EQ(m.value(), 2.54);
  m.setMeasurementUnit(M::pixel, 300);
  EXPECT_DOUBLE_EQ(m.value(), 300);
}

TEST(HVMeasurementUnit, BadResolutionsAndUnitsStayFinite) {
  // A resolution of 0 would divide by zero; the default resolution is used instead.
  for (double dpi : {0.0, -5.0, std::nan("")}) {
    // With the default of 72, 144 pixels are 2 inches, and back again.
    EXPECT_DOUBLE_EQ(M(144, M::pixel).valueInUnit(M::inch, dpi), 2) << dpi;
    EXPECT_DOUBLE_EQ(M(2, M::inch).valueInUnit(M::pixel, dpi), 144) << dpi;
  }
  // The first code past the table, far past it and below it.
  for (int unit : {M::millimetre + 1, 99, -1}) {
    // An unknown code given at construction keeps the number and makes it points, so nothing is
    // converted here.
    M m(5, unit);
    EXPECT_EQ(m.measurementUnit(), M::point) << unit;
    EXPECT_DOUBLE_EQ(M(72, M::point).valueInUnit(unit), 72) << unit;
    EXPECT_DOUBLE_EQ(M(1, M::inch).valueInUnit(unit), 72) << unit;
    EXPECT_EQ(M(1, M::inch).stringValueInUnit(unit), "72.0 points") << unit;
    M n(2, M::inch);
    // Here the known unit is converted to points first: 2 * 72 = 144.
    n.setMeasurementUnit(unit);
    EXPECT_EQ(n.measurementUnit(), M::point) << unit;
    EXPECT_DOUBLE_EQ(n.value(), 144) << unit;
  }
}

TEST(HVMeasurementUnit, DisplayText) {
  struct Case {
    double value;
    int unit;
    const char* text;
  };
  // Decimals depend on the unit: none for pixels, one for points, picas and millimetres, two for
  // inches and centimetres, three for metres. The singular is chosen from the value, not from the
  // printed digits: 0.9999 and 1.001 inches both print 1.00, but only the first is near enough to
  // 1. A value of -1 takes the plural.
  const Case cases[] = {
      {1, M::inch, "1.00 inch"},       {2, M::inch, "2.00 inches"},     {0.9999, M::inch, "1.00 inch"},
      {3, M::point, "3.0 points"},     {1, M::point, "1.0 point"},      {1.5, M::millimetre, "1.5 mm"},
      {1, M::millimetre, "1.0 mm"},    {0.5, M::metre, "0.500 m"},      {1, M::metre, "1.000 m"},
      {17.6, M::pixel, "18 pixels"},   {1, M::pixel, "1 pixel"},        {1, M::pica, "1.0 pica"},
      {2.5, M::pica, "2.5 picas"},     {0, M::centimetre, "0.00 cm"},   {1.001, M::inch, "1.00 inches"},
      {-1, M::point, "-1.0 points"},
  };
  for (const auto& c : cases) EXPECT_EQ(M(c.value, c.unit).stringValue(), c.text);
  EXPECT_EQ(M(1, M::inch).stringValueInUnit(M::point), "72.0 points");
  EXPECT_EQ(M(1, M::inch).stringValueInUnit(M::pixel, 300), "300 pixels");
  EXPECT_EQ(M(36, M::point).stringValueInUnit(M::inch), "0.50 inches");
}

TEST(HVMeasurementUnit, StorageTextReadsBackExactly) {
  struct Case {
    double value;
    int unit;
    const char* text;
  };
  // The unit is written in the singular whatever the number, since this text is meant for reading
  // back and not for display.
  const Case cases[] = {
      {3, M::point, "3.00000000 point"},  {1, M::inch, "1.00000000 inch"},   {1.5, M::inch, "1.50000000 inch"},
      {2, M::metre, "2.00000000 m"},      {17, M::pixel, "17.00000000 pixel"}, {0.25, M::pica, "0.25000000 pica"},
      {12.5, M::centimetre, "12.50000000 cm"}, {-4, M::millimetre, "-4.00000000 mm"},
  };
  for (const auto& c : cases) {
    M m(c.value, c.unit);
    EXPECT_EQ(m.fullStringValue(), c.text);
    M back(m.fullStringValue());
    // Compared exactly, which works because eight decimals hold each of these values in full.
    EXPECT_EQ(back.value(), c.value) << c.text;
    EXPECT_EQ(back.measurementUnit(), c.unit) << c.text;
  }
}

TEST(HVMeasurementUnit, RoundsToTheUnitsDecimals) {
  struct Case {
    double value;
    int unit;
    double rounded;
  };
  // Rounding uses the same number of decimals as the display text. Halves go up, not away from
  // zero: -1.25 mm is -12.5 tenths, which becomes -12 and so -1.2.
  const Case cases[] = {
      {1.2345, M::centimetre, 1.23}, {17.5, M::pixel, 18}, {-1.25, M::millimetre, -1.2},
      {1.23456, M::metre, 1.235},    {2.345, M::inch, 2.35}, {0.04, M::point, 0.0},
  };
  for (const auto& c : cases) {
    M m(c.value, c.unit);
    m.roundToDigits();
    EXPECT_DOUBLE_EQ(m.value(), c.rounded) << c.value;
  }
}

// Has just the two methods that the helpers below need from a text field.
struct Field {
  std::string text;
  std::string stringValue() const { return text; }
  void setStringValue(const std::string& s) { text = s; }
};

TEST(HVMeasurementUnit, TextFieldHelpers) {
  Field inches{"2.00 inches"};
  // The old text supplies only the unit; its number is discarded. 36 points are half an inch.
  setOutletValueFromPoints(inches, 36, 72);
  EXPECT_EQ(inches.text, "0.50 inches");
  Field bare{"12"};
  setOutletValueFromPoints(bare, 36, 72);
  EXPECT_EQ(bare.text, "36.0 points");
  Field pixels{"5 pixels"};
  // 36 / 72 * 300 = 150 pixels.
  setOutletValueFromPoints(pixels, 36, 300);
  EXPECT_EQ(pixels.text, "150 pixels");

  EXPECT_DOUBLE_EQ(pointsValueFromOutlet(Field{"1 inch"}, 72), 72);
  EXPECT_DOUBLE_EQ(pointsValueFromOutlet(Field{"300 pixels"}, 300), 72);
  EXPECT_DOUBLE_EQ(pixelsValueFromOutlet(Field{"1 inch"}, 300), 300);
  EXPECT_DOUBLE_EQ(pixelsValueFromOutlet(Field{"12 px"}, 144), 24);  // px is no unit: points
}

}  // namespace
