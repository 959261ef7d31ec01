#pragma once
// File handling shared by every save and by the readers of the native
// document: a new version is made complete under a temporary name beside
// the target and only then takes the target's place; the previous version
// becomes the backup or goes, and a folder the save did not make is never
// removed unless it is a document of ours being replaced by its newer
// version; a reader touches only plain names inside the document folder
// that are regular files of a bounded size.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace NativeDocumentFiles {

// The files of the folder form.
inline const std::string kLayerInfo = "LayerInfo.plist";
inline const std::string kMarqueeInfo = "MarqueeInfo.plist";
inline const std::string kLayerTransform = "LayerTransform.plist";
inline const std::string kMarqueeTransform = "MarqueeTransform.plist";
inline const std::string kLayerSuffix = "ovlayer1";
inline const std::string kMarqueeSuffix = "ovmarquee1";

// The path of the document itself, absolute and without a trailing
// separator; empty when it names no file (the root, an empty path).
std::string normalizedTarget(const std::string& path);
// "a/b.ovdoc" keeps its previous version as "a/b~.ovdoc"; a name without
// extension gets the "~" last.
std::string backupNameFor(const std::string& target);

// A folder-form document of ours, as a save may replace it: a real folder
// (not a link) holding "LayerInfo.plist" and nothing but regular files the
// form reads (its property lists, object files, extra images).
bool isDocumentFolder(const std::string& path);

// Whether a save may put a new version at the target: nothing there, a
// file or a link, or (when `documentFolderAllowed`) a document folder of
// ours. And whether an older backup there may give way to a newer one:
// nothing there, a file or link, or a document folder of ours.
bool targetMayBeReplaced(const std::string& target, bool documentFolderAllowed);
bool backupMayBeReplaced(const std::string& backup);

// A new, empty folder beside the target (in the same parent, so that
// renaming it over the target never crosses file systems), with a hidden
// name of its own that marks it incomplete; empty when none could be made.
std::string makeTemporaryFolderBeside(const std::string& target);
// A name beside the target that nothing uses yet, marking a complete version.
std::string temporaryNameBeside(const std::string& target);

// Puts the complete new version (a file or a folder, still under its
// incomplete temporary name) in the target's place. The new version is
// synced to disk and marked complete first, then swapped with an existing
// target in one step, so the name always holds a whole version. The
// previous version then becomes the backup when one is given (an older
// backup file, or document folder of ours, is removed only then), else it
// is removed; a previous folder always becomes the backup. A previous
// version that cannot become the backup stays under its hidden temporary
// name rather than being lost. When the swap fails, the target and its
// backup stay as they were and the new version is removed.
bool replaceWithCompleteVersion(const std::string& target, const std::string& newVersion, std::string backup);

// A whole save of one file: `write` gets an empty file beside the target,
// open for writing, and answers whether it wrote everything; then the file
// takes the target's place as above, the previous version becoming the
// backup when `keepBackup` (always when it is a folder). Refused, with
// nothing written, when the target or the backup place holds something a
// save may not replace.
bool writeFileReplacing(const std::string& path, const std::function<bool(int fd)>& write, bool keepBackup,
                        bool documentFolderAllowed);

// All the bytes to the descriptor, however many calls that takes.
bool writeBytes(int fd, const uint8_t* bytes, size_t length);

// Hidden temporaries of the target left behind by a save that never
// finished: removed when known to be incomplete, or when a complete copy of
// one is under the target's name or its backup's; any other is the only
// copy of a version and stays.
void removeStaleTemporaries(const std::string& target);

// Test seams. The step hook is called with a name before each step of a
// save that changes files on disk; answering false stops the save right
// there, as a crash would, leaving every file as it is. The rename hook sees
// every rename a save makes (flags as renameat2 takes them) and may answer
// an errno to make it fail; nothing lets the rename happen.
void setSaveStepHook(std::function<bool(const std::string& step)> hook);
bool saveStep(const std::string& step);  // true without a hook
using RenameHook = std::function<std::optional<int>(const std::string& from, const std::string& to, unsigned flags)>;
void setRenameHook(RenameHook hook);

// Removes a folder or file made for a save, with everything in it.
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
