#pragma once
// Numbers in text the way the platform's strings read and print them,
// always with a point as decimal separator whatever the process locale.
#include <cstddef>
#include <string>
#include <string_view>

namespace NumberText {

// Leading white space skipped, then as much of a number as there is; 0
// when none. intValue stops at the first non-digit and saturates;
// doubleValue and floatValue read decimal numbers with an optional exponent.
int intValue(std::string_view text);
double doubleValue(std::string_view text);
float floatValue(std::string_view text);

// YES when, after white space, an optional sign and leading zeros, the
// text starts with Y, y, T, t or a digit 1 to 9.
bool boolValue(std::string_view text);

// Reads a number at the very start of the text (no white space skipped);
// answers how many characters it took, 0 when no number starts there.
size_t scanDouble(std::string_view text, double& value);
size_t scanFloat(std::string_view text, float& value);

// printf's "%.<decimals>f".
std::string fixed(double value, int decimals);

// The shortest text that reads back to exactly the same number.
std::string shortest(double value);
std::string shortest(float value);

}  // namespace NumberText
