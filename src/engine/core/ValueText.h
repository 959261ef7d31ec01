#pragma once
// Values that parameter dictionaries, spline texts and formulas hold as
// text, beside the plain numbers of platform/NumberText.h.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace valuetext {

bool isWhiteSpace(char c);

// A number scanner's step: skips white space at pos, then reads a decimal
// number (NumberText's form, sign included). On success pos moves past the
// number; on failure pos is left where it was.
bool scanDouble(std::string_view text, size_t& pos, double& value);

// ASCII letters compared without regard to case ("Yes", "YES", "yes").
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// A date as "YYYY-MM-DD HH:MM:SS +HHMM" in local time with its offset from
// UTC, and back; the text keeps whole seconds, so a date read back equals
// the written one truncated to the second. Text of another form, or with a
// field out of range, reads as nothing.
std::string dateDescription(std::chrono::system_clock::time_point date);
std::optional<std::chrono::system_clock::time_point> dateFromDescription(std::string_view text);

}  // namespace valuetext
