/*
 * Picks a folder from the environment; an empty or relative value counts as unset, a missing HOME
 * as /.
 */
#include "platform/BaseFolders.h"

#include <cstdlib>
#include <filesystem>

std::string baseFolder(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return value;
  const char* home = std::getenv("HOME");
  return (std::filesystem::path(home && *home ? home : "/") / underHome).string();
}
