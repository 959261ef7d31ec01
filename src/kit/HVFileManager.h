#pragma once
// The application's file manager: the platform's file operations plus
// recursive folder creation, listings filtered through an HVFMFilter, and
// the path separator. One shared instance; other instances may be made for
// their own filter.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class HVFMFilter;

// File types of fileAttributesAtPath.
inline const std::string NSFileTypeDirectory = "NSFileTypeDirectory";
inline const std::string NSFileTypeRegular = "NSFileTypeRegular";
inline const std::string NSFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline const std::string NSFileTypeSocket = "NSFileTypeSocket";
inline const std::string NSFileTypeCharacterSpecial = "NSFileTypeCharacterSpecial";
inline const std::string NSFileTypeBlockSpecial = "NSFileTypeBlockSpecial";
inline const std::string NSFileTypeUnknown = "NSFileTypeUnknown";

class HVFileManager {
 public:
  struct FileAttributes {
    std::string fileType;
    uint64_t fileSize = 0;
    int64_t modificationSeconds = 0;      // since 1970, with
    int64_t modificationNanoseconds = 0;  // the sub-second part
    unsigned posixPermissions = 0;
    unsigned ownerAccountID = 0;
    unsigned groupOwnerAccountID = 0;
    uint64_t referenceCount = 0;
    uint64_t systemNumber = 0;      // device
    uint64_t systemFileNumber = 0;  // inode
    bool operator==(const FileAttributes&) const = default;
  };

  // The shared instance, made on first use and never freed.
  static HVFileManager& defaultManager();
  static const std::string& pathSeparator();  // "/"

  HVFileManager() = default;  // no filter
  HVFileManager(const HVFileManager&) = delete;
  HVFileManager& operator=(const HVFileManager&) = delete;

  // The filter consulted by listings (not retained; nullptr for none).
  void setFilter(HVFMFilter* filter) { filter_ = filter; }

  // Creates every missing folder along an absolute path or one beginning
  // with a tilde, with the given permissions (else the process's default).
  // A component that is an ordinary file, a relative path or a failed
  // creation answers NO; folders made before the failure stay.
  bool createDirectoriesAtPath(const std::string& path, std::optional<unsigned> attributes = std::nullopt);

  // The names of the folder's entries that exist and that the filter
  // accepts, in listing order; empty for a folder that cannot be read. The
  // folder is given without a trailing separator.
  void getFiles(std::vector<std::string>& files, const std::string& atPath) const;
  // The same after expanding a leading tilde.
  std::vector<std::string> filesAtPath(const std::string& path) const;
  // YES when the folder holds a directory of that name (a single name, not
  // a path).
  bool isDirectoryNamed(const std::string& name, const std::string& atPath) const;

  // The platform's operations.
  bool fileExistsAtPath(const std::string& path) const;
  bool fileExistsAtPath(const std::string& path, bool* isDirectory) const;
  std::optional<FileAttributes> fileAttributesAtPath(const std::string& path, bool traverseLink) const;
  // The names in a folder, without "." and "..", sorted by their bytes so
  // that every walk is reproducible; empty when it cannot be read.
  std::vector<std::string> directoryContentsAtPath(const std::string& path) const;
  bool createDirectoryAtPath(const std::string& path, std::optional<unsigned> attributes = std::nullopt) const;

 private:
  HVFMFilter* filter_ = nullptr;  // not owned
};
