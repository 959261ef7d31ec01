/*
 * Builds every folder path by appending to one root, which is asked of baseFolder anew on each
 * call, never cached here.
 */
#include "kit/LibraryPaths.h"

#include <filesystem>

#include "platform/BaseFolders.h"

std::string userLibraryPath() {
  return (std::filesystem::path(baseFolder("XDG_DATA_HOME", ".local/share")) / "Hollvane" / "Orvella").string();
}

std::string modulePath() { return userLibraryPath() + "/Modules"; }

std::string previewPath() { return userLibraryPath() + "/Previews"; }

std::string imagePath() { return userLibraryPath() + "/Images"; }
