#pragma once
// Texts of the string tables with "%@" places, filled in order.
#include <string>
#include <vector>

// The text with each "%@" replaced by the next argument; places beyond the
// arguments stay, arguments beyond the places are dropped, and "%@" inside
// an argument is never replaced again.
std::string filledFormat(std::string format, const std::vector<std::string>& arguments);
