/*
 * Checks that numbers are read from and printed to text by one grammar that does not depend on the
 * locale. A table drives the readers that take a leading number and ignore what follows; the scan
 * functions, which return the characters used, are checked apart. The last test switches the
 * locale of the whole process and restores it at its end, so its checks are ones that do not stop
 * the test.
 */
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <string>

namespace {

// Results expected from one text. The readers can disagree: "1e3" is 1 as an integer, which stops
// at the e, but 1000 as a double.
struct ReadCase {
  const char* text;
  int i;
  double d;
  bool b;
};

TEST(NumberText, ReadsLeadingNumbers) {
  const ReadCase cases[] = {
      {"12", 12, 12, true},
      {"  -7xyz", -7, -7, true},
      {"+3", 3, 3, true},
      {"0.5", 0, 0.5, false},
      {".5", 0, 0.5, false},
      {"5.", 5, 5, true},
      {"1e3", 1, 1000, true},
      {"2e", 2, 2, true},  // an exponent needs digits
      {"1.5e-1x", 1, 0.15, true},
      {"12,5", 12, 12, true},
      {"99999999999", INT_MAX, 99999999999.0, true},
      {"-99999999999", INT_MIN, -99999999999.0, true},
      {"YES", 0, 0, true},
      {"yes", 0, 0, true},
      {"true", 0, 0, true},
      {"NO", 0, 0, false},
      {"007", 7, 7, true},
      {"000", 0, 0, false},
      {"-", 0, 0, false},
      {"inf", 0, 0, false},
      {"nan", 0, 0, false},
      {"0x10", 0, 0, false},
      {"", 0, 0, false},
      {"\n\t 4", 4, 4, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberText::intValue(c.text), c.i) << c.text;
    EXPECT_DOUBLE_EQ(NumberText::doubleValue(c.text), c.d) << c.text;
    EXPECT_FLOAT_EQ(NumberText::floatValue(c.text), static_cast<float>(c.d)) << c.text;
    EXPECT_EQ(NumberText::boolValue(c.text), c.b) << c.text;
  }
  EXPECT_TRUE(std::isinf(NumberText::doubleValue("1e999")));
  EXPECT_EQ(NumberText::doubleValue("1e-999"), 0.0);
}

TEST(NumberText, ScansWithoutSkippingSpace) {
  // The start value of -1 shows that a failed scan, which returns 0, leaves the output as it was.
  double d = -1;
  EXPECT_EQ(NumberText::scanDouble(" 1", d), 0u);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(NumberText::scanDouble("-2.5e2 rest", d), 6u);
  EXPECT_EQ(d, -250);
  float f = 0;
  EXPECT_EQ(NumberText::scanFloat("0.1", f), 3u);
  EXPECT_EQ(f, 0.1f);
}

TEST(NumberText, PrintsWithAPointInEveryLocale) {
  const char* comma[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
  // Kept as a copy because a later setlocale call may overwrite the string behind the returned
  // pointer.
  std::string old = std::setlocale(LC_ALL, nullptr);
  bool switched = false;
  for (const char* l : comma) switched = switched || std::setlocale(LC_ALL, l);
  EXPECT_EQ(NumberText::fixed(0.5, 3), "0.500");
  EXPECT_EQ(NumberText::fixed(-1.25, 1), "-1.2");  // ties to even on the exact binary value, like printf
  EXPECT_EQ(NumberText::fixed(3, 8), "3.00000000");
  EXPECT_EQ(NumberText::fixed(17.5996, 0), "18");
  EXPECT_DOUBLE_EQ(NumberText::doubleValue("2.5"), 2.5);
  EXPECT_EQ(NumberText::shortest(0.1), "0.1");
  EXPECT_EQ(NumberText::shortest(0.1f), "0.1");
  EXPECT_EQ(NumberText::floatValue(NumberText::shortest(1.0f / 3)), 1.0f / 3);
  EXPECT_EQ(NumberText::doubleValue(NumberText::shortest(1.0 / 3)), 1.0 / 3);
  std::setlocale(LC_ALL, old.c_str());
  // Skipped only here, so that the checks above run in the current locale even without a comma
  // locale.
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma is installed";
}

}  // namespace
