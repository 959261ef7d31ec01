#pragma once
// Values as parameter dictionaries, spline texts and formulas hold them as
// text. Numbers always take a point as decimal separator, whatever the
// process locale.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace valuetext {

// value printed like printf's "%.<decimals>f" in the C locale.
std::string formatFixed(double value, int decimals);

// Reads a decimal number at pos after skipping white space: digits with an
// optional fraction and exponent (".5" and "5." are numbers; hex, "inf" and
// "nan" are not). With allowSign a leading '+' or '-' belongs to the number.
// On success pos moves past the number; on failure pos is left unchanged.
bool scanDouble(std::string_view text, size_t& pos, double& value, bool allowSign = true);

// The leading number of a text, as a string's doubleValue reads it: white
// space skipped, 0.0 when the text does not start with a number, infinite on
// overflow.
double doubleValue(std::string_view text);

// The leading integer of a text, as a string's intValue reads it: white space
// skipped, optional sign, digits; saturates at the int range; 0 without digits.
int intValue(std::string_view text);

bool isWhiteSpace(char c);

// ASCII letters compared without regard to case ("Yes", "YES", "yes").
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// A date as "YYYY-MM-DD HH:MM:SS +HHMM" in local time with its offset from
// UTC, and back; the text keeps whole seconds, so a date read back equals
// the written one truncated to the second. Text of another form, or with a
// field out of range, reads as nothing.
std::string dateDescription(std::chrono::system_clock::time_point date);
std::optional<std::chrono::system_clock::time_point> dateFromDescription(std::string_view text);

}  // namespace valuetext
