/*
 * Fills the places from left to right in one pass, resuming the search behind each inserted
 * argument.
 */
#include "kit/FilledFormat.h"

std::string filledFormat(std::string format, const std::vector<std::string>& arguments) {
  size_t from = 0;
  for (const std::string& argument : arguments) {
    const auto at = format.find("%@", from);
    if (at == std::string::npos) break;
    format.replace(at, 2, argument);
    from = at + argument.size();
  }
  return format;
}
