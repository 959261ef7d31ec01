// Orvella3(Paths): the user folder and the library folders in it. Each
// path is answered whether or not the folder exists.
#include "app/shell/Orvella3.h"
#include "kit/LibraryPaths.h"

namespace {

std::string inLibrary(const char* name) { return userLibraryPath() + pathSeparator + name; }

}  // namespace

std::string Orvella3::pathPrefix() { return userLibraryPath(); }
std::string Orvella3::cataloguePath() { return inLibrary("Catalogues"); }
std::string Orvella3::brushPath() { return inLibrary("Brushes"); }
std::string Orvella3::gradientPath() { return inLibrary("Gradients"); }
std::string Orvella3::marqueePath() { return inLibrary("Marquees"); }
std::string Orvella3::modulePath() { return ::modulePath(); }
std::string Orvella3::texturePath() { return inLibrary("Textures"); }
std::string Orvella3::imagePath() { return ::imagePath(); }
std::string Orvella3::previewPath() { return ::previewPath(); }

std::vector<std::string> Orvella3::libraryFolders() {
  return {cataloguePath(), brushPath(),   gradientPath(), marqueePath(),
          modulePath(),    texturePath(), imagePath(),    previewPath()};
}
