#pragma once
// File handling shared by both forms of the native document: a new version
// is made complete under a temporary name beside the target and only then
// takes the target's place, and a reader touches only plain names inside the
// document folder that are regular files of a bounded size.
#include <cstdint>
#include <functional>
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
// The new version is synced to disk first, then swapped with an existing
// target in one step, so the name always holds a whole version. The
// previous version then becomes the backup when one is given (the older
// backup is removed only then), else it is removed. When the swap fails,
// the target and its backup stay as they were. The new version is removed
// whenever the answer is false.
bool replaceWithCompleteVersion(const std::string& target, const std::string& newVersion, const std::string& backup);

// Removes hidden temporaries of the target left behind by a save that
// never finished.
void removeStaleTemporaries(const std::string& target);

// A test seam: called with a name before each step of a save that changes
// files on disk; answering false stops the save right there, as a crash
// would, leaving every file as it is.
void setSaveStepHook(std::function<bool(const std::string& step)> hook);
bool saveStep(const std::string& step);  // true without a hook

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
