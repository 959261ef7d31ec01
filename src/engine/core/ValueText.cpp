/*
 * Reads and writes the small values that are stored as text: numbers, words compared without case,
 * and dates. The number scanner works on a cursor that the caller owns, so successive calls walk
 * through one text. The date writer and reader share one fixed form of 25 characters, and a change
 * to the writer's format must be matched in the reader's pattern and field positions. Nothing is
 * kept between calls.
 */
#include "engine/core/ValueText.h"

#include "platform/NumberText.h"

#include <cstdio>
#include <ctime>

namespace valuetext {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool scanDouble(std::string_view text, size_t& pos, double& value) {
  size_t p = pos;
  while (p < text.size() && isWhiteSpace(text[p])) ++p;
  const size_t n = NumberText::scanDouble(text.substr(p), value);
  if (n == 0) return false;
  // n counts from p, after the skipped white space: for "  42," at pos 0, p is 2 and n is 2, so
  // pos becomes 4.
  pos = p + n;
  return true;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only A to Z are folded; other bytes, such as those of accented UTF-8 letters, must match
    // exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string dateDescription(std::chrono::system_clock::time_point date) {
  const std::time_t t = std::chrono::system_clock::to_time_t(date);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return "1970-01-01 00:00:00 +0000";
  // tm_gmtoff is in seconds. An offset of -12600 gives -210 minutes; the sign is printed apart,
  // and 210 splits into 03 and 30, so the text ends in "-0330".
  const long offset = tm.tm_gmtoff / 60;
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
  // With the length fixed here, the later reads at set positions, up to text[24], stay inside the
  // text.
  if (text.size() != pattern.size()) return std::nullopt;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i], c = text[i];
    if (p == 'd' ? !isDigit(c) : p == 's' ? (c != '+' && c != '-') : c != p) return std::nullopt;
  }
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
  // ok() refuses dates the calendar lacks, such as 30 February or month 0.
  if (!ymd.ok() || hour > 23 || minute > 59 || second > 59 || offsetHours > 23 || offsetMinutes > 59)
    return std::nullopt;
  const int offset = (text[20] == '-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes);
  // The fields are local time, so the offset is taken away to reach UTC: 12:00 at -0330 is 12:00 +
  // 210 minutes, 15:30 UTC.
  const sys_seconds utc = sys_days(ymd) + hours(hour) + minutes(minute) + seconds(second) - minutes(offset);
  return time_point_cast<system_clock::duration>(utc);
}

}  // namespace valuetext
