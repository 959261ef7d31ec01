#pragma once
// One saved object of an action set, as the action manager shows it: a
// folder, a saved action or engine, a saved layer or selection, or a module
// entry that exists only in memory. The base holds the name and the folder
// that holds the entry; the kinds add their data.
//
// Kinds are made by the extension of the files they read: each kind
// registers its extension once (initialize), and newWithFileType makes the
// kind of the first registration for an extension.
//
// Names never carry a file extension. Because a name becomes a file name
// inside its set, isValidName refuses the ones that could leave the folder.
// Main thread only.
#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Archiver.h"

class ObjMgrDirectory;

class ObjMgrEntry : public Archivable, public std::enable_shared_from_this<ObjMgrEntry> {
 public:
  ObjMgrEntry() = default;
  ~ObjMgrEntry() override = default;
  ObjMgrEntry(const ObjMgrEntry&) = delete;
  ObjMgrEntry& operator=(const ObjMgrEntry&) = delete;

  // --- the file-type registry ---
  // Appends one pair per extension; the class must be registered as an
  // archivable kind of ObjMgrEntry.
  static void registerFileTypes(const std::vector<std::string>& types, const std::string& className);
  static std::vector<std::string> registeredFileTypes();  // in registration order
  // A new entry of the class registered first for the extension (exact
  // comparison); nil for an unregistered one.
  static std::shared_ptr<ObjMgrEntry> newWithFileType(const std::string& extension);
  // By the path's extension, named after its last component without it.
  static std::shared_ptr<ObjMgrEntry> newWithFile(const std::string& path);
  static bool couldInitWithFile(const std::string& path);

  // A name that can become a file name in its folder: not empty, no "/",
  // no NUL, no leading "." (so neither "." nor "..").
  static bool isValidName(const std::string& name);
  // Beeps and answers NO for a name isValidName refuses.
  static bool checkName(const std::string& name);

  // --- the entry ---
  const std::string& name() const { return name_; }
  // Re-sorts the children of the entry's folder.
  virtual void setName(const std::string& name);
  // The base name, else "base-1", "base-2", ...: the first that no other
  // entry of the folder has; taken with setName. Not added to the folder.
  std::string setUniqueNameInRoot(const std::string& base, const ObjMgrDirectory* folder);

  // The folder that holds the entry: a weak reference, so an entry taken
  // out of its folder (or whose folder went away) has none.
  std::shared_ptr<ObjMgrDirectory> root() const { return root_.lock(); }
  void setRoot(const std::shared_ptr<ObjMgrDirectory>& folder);
  std::shared_ptr<ObjMgrEntry> absoluteRoot();
  // YES for the entry itself and every folder above it.
  bool isDescendantOf(const ObjMgrEntry* entry) const;
  // "/" without a folder, else the folder's full path and the name.
  std::string fullPath() const;
  // The ordering of the names, byte by byte (case-sensitive).
  int compare(const ObjMgrEntry& other) const;

  // --- what each kind answers ---
  virtual std::string fileExtension() const { return ""; }
  virtual bool isLeaf() const { return true; }
  virtual bool isDirectory() const { return false; }
  virtual bool hasPhysicalRepresentation() const { return false; }
  virtual QImage icon() { return {}; }
  virtual QImage previewIcon() { return {}; }
  // Loads the entry's data from the file its tree names (the base: nothing, YES).
  virtual bool setupFromFile(const std::string& path);
  // Writes the entry's data (the base: nothing, NO).
  virtual bool archiveToFile(const std::string& path);
  virtual void clearDynamicData() {}

  // A new entry of the same class with the same name and no folder.
  virtual std::shared_ptr<ObjMgrEntry> copy();
  std::shared_ptr<ObjMgrEntry> mutableCopy() { return copy(); }

  // Name, then the folder as a back pointer.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

  // An image of the application's resources (type "tiff"); null when missing.
  static QImage resourceImage(const std::string& name);

 protected:
  // The registered class name of this object.
  std::string className() const;

 private:
  std::string name_;
  std::weak_ptr<ObjMgrDirectory> root_;
};

using ObjMgrEntryList = std::vector<std::shared_ptr<ObjMgrEntry>>;
