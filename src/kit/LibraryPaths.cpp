#include "kit/LibraryPaths.h"

#include <cstdlib>
#include <filesystem>

std::string userLibraryPath() {
  std::filesystem::path base;
  // Read each time: the environment is the only setting and tests change it.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : "/") / ".local" / "share";
  }
  return (base / "Hollvane" / "Orvella").string();
}

std::string modulePath() { return userLibraryPath() + "/Modules"; }

std::string previewPath() { return userLibraryPath() + "/Previews"; }

std::string imagePath() { return userLibraryPath() + "/Images"; }
