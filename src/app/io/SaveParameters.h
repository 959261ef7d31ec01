#pragma once
// The save-parameter dictionary that describes one save or export, shared
// by the save panels, the silent save, the save job, the providers and the
// writers. Values arrive as strings (the job copies them through their
// property-list text) or as numbers written as text; every reader takes
// the integer value.
#include <string>

#include "platform/PropertyList.h"

namespace SaveParameters {

inline const std::string formatNameKey = "IOFormatName";
inline const std::string outputFileNameKey = "OutputFileName";
inline const std::string takeNameKey = "IOTakeName";
inline const std::string doBackupKey = "IODoBackup";
inline const std::string outputFileExtensionKey = "OutputFileExtension";
inline const std::string outputFileDirectoryKey = "OutputFileDirectory";
inline const std::string failsSilentlyKey = "ErrorFailsSilently";
inline const std::string dynamicSettingsKey = "OutputFileDynamicSettings";
inline const std::string compressionKey = "Compression";
inline const std::string withUndoKey = "WithUndo";
inline const std::string saveModeKey = "SaveMode";
inline const std::string jpegQKey = "JPEGQ";

// The entry's integer value; a missing or non-numeric entry reads 0.
int intValue(const PlistValue& parameters, const std::string& key);
// The number as the text a dictionary stores.
PlistValue number(int value);

// Path text as the platform's strings handle it: the last component
// (trailing separators ignored), the path without its extension, and with
// the extension replaced (added when there is none).
std::string lastPathComponent(const std::string& path);
std::string stringByDeletingPathExtension(const std::string& path);
std::string stringByReplacingPathExtension(const std::string& path, const std::string& extension);
std::string stringByDeletingLastPathComponent(const std::string& path);

// Where a batch save may write without losing a file that is there: the
// path itself when nothing has that name; with doBackup, the path after the
// file there was renamed to its backup name ("b~.tiff" beside "b.tiff", an
// older backup file replaced); otherwise, or when that rename cannot be
// done, the first free numbered name ("b-1.tiff", "b-2.tiff", ...). Empty
// when no name is free.
std::string claimBatchOutputName(const std::string& path, bool doBackup);
// "a/b.tiff" gives "a/b~.tiff"; a name without extension gets the "~" last.
std::string backupNameFor(const std::string& path);

}  // namespace SaveParameters
