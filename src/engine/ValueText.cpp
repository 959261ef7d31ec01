/*
 * Turns numbers and dates into text and back without letting the process locale change the result.
 * A double is read in two steps: the extent of a plain decimal is measured first, and just that
 * slice goes to the C library under a cached C locale. Integers have their own digit loop, which
 * saturates instead of overflowing. Dates are written in local time with their UTC offset, and a
 * text is matched against a fixed pattern before its fields are converted.
 */
#include "engine/ValueText.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale.h>

namespace valuetext {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Built on first use, which C++ makes thread-safe for a local static, and kept for the life of the
// process, so callers must not free it.
locale_t cLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// The extent of a decimal number starting at p, 0 when there is none.
size_t numberLength(std::string_view s, size_t p, bool allowSign) {
  size_t i = p;
  if (allowSign && i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1;
    while (j < s.size() && isDigit(s[j])) ++j, ++fracDigits;
    // A lone "." has no digits on either side and leaves i in front of the point; the digit test
    // below then answers 0.
    if (intDigits + fracDigits > 0) i = j;
  }
  if (intDigits + fracDigits == 0) return 0;
  // An exponent belongs to the number only when digits follow it.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // i stays before the 'e' unless a digit is found: "2e+x" has the extent 1, "2e+3" the extent
    // 4.
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) ++j;
      i = j;
    }
  }
  return i - p;
}

}  // namespace

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string formatFixed(double value, int decimals) {
  // The largest double has 309 digits before the point, so with sign and point there is room for
  // 89 decimals. Asking for more makes to_chars report an error instead of writing past the end,
  // and the text becomes "0".
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

bool scanDouble(std::string_view text, size_t& pos, double& value, bool allowSign) {
  size_t p = pos;
  while (p < text.size() && isWhiteSpace(text[p])) ++p;
  size_t n = numberLength(text, p, allowSign);
  if (n == 0) return false;
  // strtod in the C locale gives the correctly rounded value and the usual
  // overflow (infinite) and underflow (zero) results; the extent is ours, so
  // it never sees hex or inf/nan.
  std::string token(text.substr(p, n));
  // The copy in token supplies the terminating null that strtod_l needs and a string_view does not
  // promise.
  value = strtod_l(token.c_str(), nullptr, cLocale());
  pos = p + n;
  return true;
}

double doubleValue(std::string_view text) {
  size_t pos = 0;
  double v = 0.0;
  return scanDouble(text, pos, v, true) ? v : 0.0;
}

int intValue(std::string_view text) {
  size_t p = 0;
  while (p < text.size() && isWhiteSpace(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  long long v = 0;
  bool any = false;
  while (p < text.size() && isDigit(text[p])) {
    any = true;
    // Once v is above INT_MAX + 1, further digits are consumed but not added, so v stays below 22
    // thousand million and cannot overflow. It is already out of range by then, and the clamps
    // below give the limit for its sign.
    if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (text[p] - '0');
    ++p;
  }
  if (!any) return 0;
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::string dateDescription(std::chrono::system_clock::time_point date) {
  const std::time_t t = std::chrono::system_clock::to_time_t(date);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return "1970-01-01 00:00:00 +0000";
  const long offset = tm.tm_gmtoff / 60;
  // The sign is printed apart from the amount, since an offset of -30 minutes has 0 hours and
  // would lose it. An offset of -12600 seconds is -210 minutes and prints as -0330.
  const long absOffset = offset < 0 ? -offset : offset;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d %c%02ld%02ld", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+', absOffset / 60,
                absOffset % 60);
  return buf;
}

std::optional<std::chrono::system_clock::time_point> dateFromDescription(std::string_view text) {
  // Exactly "YYYY-MM-DD HH:MM:SS +HHMM": every digit in its place.
  static constexpr std::string_view pattern = "dddd-dd-dd dd:dd:dd sdddd";
  if (text.size() != pattern.size()) return std::nullopt;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i], c = text[i];
    // In the pattern 'd' stands for a digit and 's' for a sign; other characters must match
    // themselves.
    if (p == 'd' ? !isDigit(c) : p == 's' ? (c != '+' && c != '-') : c != p) return std::nullopt;
  }
  // Relies on the pattern check above: the characters are known to be digits, and four of them at
  // most cannot overflow an int.
  auto field = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
  const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
  const int offsetHours = field(21, 2), offsetMinutes = field(23, 2);
  using namespace std::chrono;
  const year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                           std::chrono::day(static_cast<unsigned>(day))};
  // ok() also knows the length of months, so 2023-02-29 is refused.
  if (!ymd.ok() || hour > 23 || minute > 59 || second > 59 || offsetHours > 23 || offsetMinutes > 59)
    return std::nullopt;
  const int offset = (text[20] == '-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes);
  // The fields are local time, so the offset is taken away to reach UTC: 12:00 +0200 is 10:00 UTC.
  const sys_seconds utc = sys_days(ymd) + hours(hour) + minutes(minute) + seconds(second) - minutes(offset);
  return time_point_cast<system_clock::duration>(utc);
}

}  // namespace valuetext
