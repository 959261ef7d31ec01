/*
 * Reads numbers from the start of a text and prints them, in the same form whatever the process
 * locale is. The value functions skip leading white space, ignore whatever follows the number and
 * fall back to zero or false; the scan functions skip nothing and return how many characters they
 * used, 0 leaving the output untouched. Both floating-point scans measure the number first and
 * convert only that part.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view skipSpace(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  return s.substr(i);
}

// The length of the decimal number at the start of s: [sign] digits [. digits] [exponent],
// at least one digit in the mantissa; an exponent without digits is not part of it.
size_t numberLength(std::string_view s) {
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  // Digits on either side of the point count together: "-.5" gives 3 and "5." gives 2, while "."
  // gives 0. With "12e+" the exponent is left out and the result is 2.
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

locale_t cLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

namespace NumberText {

int intValue(std::string_view text) {
  std::string_view s = skipSpace(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    v = v * 10 + (s[i] - '0');
    // Clamping at every digit keeps long inputs from overflowing. The limit is one above INT_MAX,
    // so that "-2147483648" comes out exact; without the sign it becomes 2147483647.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-v < INT_MIN ? INT_MIN : -v);
  return static_cast<int>(v > INT_MAX ? INT_MAX : v);
}

size_t scanDouble(std::string_view text, double& value) {
  size_t n = numberLength(text);
  if (n == 0) return 0;
  // The copy supplies the terminating zero and hides the rest of the text: for "0x10" the length
  // is 1, so no hexadecimal is read.
  std::string copy(text.substr(0, n));
  value = strtod_l(copy.c_str(), nullptr, cLocale());
  return n;
}

size_t scanFloat(std::string_view text, float& value) {
  size_t n = numberLength(text);
  if (n == 0) return 0;
  std::string copy(text.substr(0, n));
  value = strtof_l(copy.c_str(), nullptr, cLocale());
  return n;
}

double doubleValue(std::string_view text) {
  double v = 0;
  return scanDouble(skipSpace(text), v) ? v : 0.0;
}

float floatValue(std::string_view text) {
  float v = 0;
  return scanFloat(skipSpace(text), v) ? v : 0.0f;
}

bool boolValue(std::string_view text) {
  std::string_view s = skipSpace(text);
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  // The first character after sign and zeros decides: "-007" is true, "00" and "0.5" are false.
  if (i >= s.size()) return false;
  char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string fixed(double value, int decimals) {
  // Room for the largest double printed in full.
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  // A large count of decimals can still overrun the buffer; the result is then empty.
  if (r.ec != std::errc()) return std::string();
  return std::string(buf, r.ptr);
}

std::string shortest(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// Separate from the double version because widening adds digits: 0.1f prints as "0.1" here, but as
// 0.10000000149011612 once converted to double.
std::string shortest(float value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace NumberText
