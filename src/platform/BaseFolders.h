#pragma once
// The user's base folders of the XDG rules: the variable's value when it is
// an absolute path, else the folder under the home directory
// ($HOME/.config, $HOME/.local/share, $HOME/.cache). Read each time: the
// environment is the only setting and tests change it.
#include <string>

std::string baseFolder(const char* variable, const char* underHome);
