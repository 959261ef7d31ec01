#pragma once
// One action-set folder (extension "omx3") mirrored as a tree of entries:
// read when the set opens, every entry mapped to its file, entry data read
// and written on request, entries renamed and deleted on disk, and the
// set's ".shelf" property list read and written.
//
// An entry Soft in the sub-folder Blurs of Basic.omx3 has the full path
// /Blurs/Soft and lives in Basic.omx3/Blurs.omx3/Soft.ovaction. Only
// sub-folders with the extension "omx3" and files with a registered
// extension become entries; everything else in the folder is left alone.
//
// Every write, move and delete first checks that the file lies inside the
// set folder, with every name on the way one that isValidName accepts.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "actionmanager/ObjMgrDirectory.h"
#include "kit/HVWalkerDelegate.h"
#include "platform/PropertyList.h"

class EngineData;
class EngineEntry;

class ActionTree : private HVWalkerDelegate {
 public:
  // A tree with an empty top folder and no folder on disk.
  ActionTree();
  // The set at the path, read (or created with the default shelf when
  // nothing exists there).
  explicit ActionTree(const std::string& path);

  // "~" expanded.
  void setDiskPath(const std::string& path);
  const std::string& diskPath() const { return diskPath_; }
  const std::string& fullPath() const { return diskPath_; }

  const std::shared_ptr<ObjMgrDirectory>& rootEntry() const { return root_; }
  // YES for the top folder and every entry below it.
  bool contains(const ObjMgrEntry* entry) const;
  // "" and "/" name the top folder; nil when a component is missing.
  std::shared_ptr<ObjMgrEntry> entryWithFullPath(const std::string& fullPath) const;
  // "" for the top folder, else "/Blurs.omx3/Soft.ovaction".
  std::string fullPathFor(const ObjMgrEntry* entry) const;
  std::string fileNameForObjectEntry(const ObjMgrEntry* entry) const;

  // Reads the folder again into a new top folder; YES.
  bool loadTree();

  // The entry reads its file.
  bool fetchObjectEntry(ObjMgrEntry* entry);
  // The entry and, for a folder, everything below it, depth first.
  void recFetchObjectEntry(ObjMgrEntry* entry);
  // Fetches the entry and answers a copy of its data; nil when unreadable.
  std::shared_ptr<EngineData> dataForEngineEntry(EngineEntry* entry);

  // A folder: its folder on disk; a leaf with a file: its file; NO for a
  // module entry and for a file outside the set.
  bool writeObjectEntry(ObjMgrEntry* entry);
  bool recWriteObjectEntry(ObjMgrEntry* entry);
  // YES when the folder of the entry (the entry itself when it is a folder)
  // exists or could be made; missing folders above it are not made.
  bool createDirectoryTreeFor(ObjMgrEntry* entry);
  void recClearData(ObjMgrEntry* entry);

  // Gives the entry a new name and moves its file; NO (and nothing changed)
  // for a module entry, the top folder, a name already in the folder, a
  // name that could not be a file name (a beep) or a refused move.
  bool renameEntry(const std::string& fullPath, const std::string& newName);
  // Removes the entry's file or folder and takes it out of the tree. A new
  // action's module folder is only taken out of the tree.
  bool deleteEntry(const std::string& fullPath);

  // The ".shelf" dictionary; nil when missing or not a dictionary.
  std::optional<PlistValue> loadShelf();
  // Writes it atomically after every entry dropped its loaded data.
  bool writeShelf(const PlistValue& shelf);

  // --- ActionTree(Rebuilder) ---
  // The entry for the file or folder, with its whole subtree for a folder;
  // nil for an unregistered extension.
  std::shared_ptr<ObjMgrEntry> entriesFromPath(const std::string& path);
  // The folder at the relative path below the top folder, made where
  // missing; nil when a component cannot be a folder.
  std::shared_ptr<ObjMgrDirectory> createDirectories(const std::string& relativePath);
  std::shared_ptr<ObjMgrEntry> entryFromFile(const std::string& path);

  // YES for an "omx3" folder that holds nothing but entry files, "omx3"
  // folders of the same kind and its shelf file: one that may be deleted
  // to start a set afresh.
  static bool isActionSetFolder(const std::string& path);

  // The entry's file name when it lies inside the set folder and every name
  // on the way is valid; nil otherwise.
  std::optional<std::string> safeFileNameFor(const ObjMgrEntry* entry) const;

 private:
  bool fileFound(const std::string& path) override;
  bool isInsideSet(const std::string& path, bool allowSetItself) const;
  bool ensureSetFolder() const;

  std::shared_ptr<ObjMgrDirectory> root_;
  std::string diskPath_;
};
