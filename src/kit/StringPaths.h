#pragma once
// The path operations of the platform's strings that the kit needs.
#include <string>
#include <vector>

// "~" and "~/..." become the home folder ($HOME, else the account's), and
// "~name/..." that user's home; anything else, or an unknown user, is
// answered unchanged.
std::string stringByExpandingTildeInPath(const std::string& path);
// The inverse for the user's own home: a path inside it begins with "~".
std::string stringByAbbreviatingWithTildeInPath(const std::string& path);

// The text after the last point of the last component ("" when there is
// none; a leading point, as in ".profile", starts no extension).
std::string pathExtension(const std::string& path);
// Whether the path's extension is one of the list, compared without regard
// to case ("IMG_0001.JPG" has "jpg"); never for a path without extension.
bool pathExtensionIsOneOf(const std::string& path, const std::vector<std::string>& extensions);
// The extension in lower case.
std::string lowercasePathExtension(const std::string& path);

// The last component, trailing separators ignored ("/x/pic.tiff" → "pic.tiff",
// "/" → "/"), and the path without it ("/x", "/" for "/pic.tiff", "" for a
// bare name).
std::string pathLastComponent(const std::string& path);
std::string pathDeletingLastComponent(const std::string& path);

// The path followed by "/" and the name (no doubled separator).
std::string stringByAppendingPathComponent(const std::string& path, const std::string& name);
