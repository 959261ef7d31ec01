#pragma once
// File handling shared by both forms of the native document: a new version
// is made complete under a temporary name beside the target and only then
// takes the target's place, and a reader touches only plain names inside the
// document folder that are regular files of a bounded size.
#include <cstdint>
#include <string>

namespace NativeDocumentFiles {

// The path of the document itself, absolute and without a trailing
// separator; empty when it names no file (the root, an empty path).
std::string normalizedTarget(const std::string& path);

// A new, empty folder beside the target (in the same parent, so that
// renaming it over the target never crosses file systems), with a hidden
// name of its own; empty when none could be made.
std::string makeTemporaryFolderBeside(const std::string& target);
// A name beside the target that nothing uses yet.
std::string temporaryNameBeside(const std::string& target);

// Puts the complete new version (a file or a folder) in the target's place.
// An existing target is first renamed aside: to the backup name when one is
// given (an older backup is removed then), where it stays; else to a
// temporary name, removed once the new version is in place. When the new
// version cannot be moved in, the previous one is put back. The new version
// is removed whenever the answer is false.
bool replaceWithCompleteVersion(const std::string& target, const std::string& newVersion, const std::string& backup);

// Removes a folder made for a save, with everything in it.
void removeTemporary(const std::string& path);

// A single name that stays inside its folder: no separator, no leading dot
// (which also excludes "." and ".."), no NUL, not empty.
bool isPlainFileName(const std::string& name);

// The entry itself (links are not followed) is a regular file of at most
// maxBytes bytes.
bool isRegularFileOfBoundedSize(const std::string& path, uint64_t maxBytes);
// Nothing at all, not even a dangling link, has that path.
bool isMissing(const std::string& path);

}  // namespace NativeDocumentFiles
