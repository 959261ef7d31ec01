#pragma once
// The user's library folders: $XDG_DATA_HOME/Hollvane/Orvella (default
// ~/.local/share/Hollvane/Orvella) and the folders inside it. The paths are
// answered whether or not the folders exist.
#include <string>

std::string userLibraryPath();
std::string modulePath();   // "Modules": modules of the user's own
std::string previewPath();  // "Previews": preview icons the user set
std::string imagePath();    // "Images": pictures for the image fill
