#pragma once
// Unpacking one default library folder from its tar archive with the
// system's tar, safely: the archive is listed first and refused when a
// member is absolute or climbs with ".."; it is then unpacked into a private
// folder beside the target, where anything that is neither a plain file nor
// a folder (symbolic and hard links among them) refuses it too; only the checked folder is
// moved into place. A refused archive leaves nothing behind.
#include <optional>
#include <string>

// Unpacks the folder `name` of the archive into `parent`, where no entry of
// that name may exist yet. Answers nullopt on success, else why it failed.
std::optional<std::string> unpackLibraryFolder(const std::string& archive, const std::string& parent,
                                               const std::string& name);

// The system's tar program.
std::string systemTarPath();
