#pragma once
// The platform pasteboard, over Qt's clipboard and QMimeData.
//
// A pasteboard holds data under types. The system's own types keep their
// names ("LayerGroupType", ...) as the QMimeData format names; the platform
// types below map to the MIME types other applications understand.
//
// Declaring types replaces the contents and makes an owner: data the owner
// has not set yet is asked of it (pasteboardProvideDataForType) the first
// time somebody reads that type, in this process or, through the clipboard,
// in another. Every declaration, and every change of the clipboard by
// another application, counts up the change count; the previous owner is
// told that it lost the pasteboard.
//
// Object references: private pasteboard types carry objects of the running
// program as references, never as addresses. A reference is a process-local
// id resolved through a table of live objects (held weakly): a reference
// from another process, or one whose object has gone, resolves to nothing.
//
// Main thread only.
#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Archiver.h"
#include "platform/PropertyList.h"

class Pasteboard;

class PasteboardOwner {
 public:
  virtual ~PasteboardOwner() = default;
  // Write the promised type now (setData on the pasteboard); writing nothing
  // leaves the type without data.
  virtual void pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) = 0;
  // The contents were replaced (another declaration, another application) or
  // the pasteboard is going away.
  virtual void pasteboardChangedOwner(Pasteboard& pasteboard);
};

// Platform types, as MIME types.
inline const std::string NSTIFFPboardType = "image/tiff";
inline const std::string NSPostScriptPboardType = "application/postscript";
// File names: set and read as a list of paths, carried as a URI list.
inline const std::string NSFilenamesPboardType = "text/uri-list";
// Qt's own image data: a decoded image, not the bytes of a file.
inline const std::string QtImagePboardType = "application/x-qt-image";

class Pasteboard {
 public:
  // The general pasteboard: the system clipboard. Never freed.
  static Pasteboard& generalPasteboard();

  // A pasteboard of the process's own, not on the clipboard (a drag's).
  Pasteboard();
  ~Pasteboard();  // tells the owner it lost the pasteboard
  Pasteboard(const Pasteboard&) = delete;
  Pasteboard& operator=(const Pasteboard&) = delete;

  // Replaces the contents with the types, all without data yet; answers the
  // new change count. The owner (may be null) is not owned.
  int declareTypes(const std::vector<std::string>& types, PasteboardOwner* owner);
  int changeCount() const;

  // The types on offer, whoever wrote them.
  std::vector<std::string> types() const;
  bool hasType(const std::string& type) const;

  // Sets the data of a declared type; false for a type not declared or when
  // this process no longer holds the contents.
  bool setData(const std::vector<uint8_t>& data, const std::string& type);
  bool setString(const std::string& text, const std::string& type);
  // A property list as its text form; NSFilenamesPboardType takes an array
  // of paths and carries it as a URI list.
  bool setPropertyList(const PlistValue& list, const std::string& type);
  // The data of a type (asking the owner for promised data); nil when the
  // type is not on offer or no data came.
  std::optional<std::vector<uint8_t>> dataForType(const std::string& type);
  std::optional<std::string> stringForType(const std::string& type);
  std::optional<PlistValue> propertyListForType(const std::string& type);
  // The image under QtImagePboardType, decoded already by whoever offers
  // it; a null image when there is none.
  QImage imageData() const;

  // Object references (see the top of this file).
  static std::string referenceForObject(const std::shared_ptr<Archivable>& object);
  static std::shared_ptr<Archivable> objectForReference(const std::string& reference);
  template <class T>
  static std::shared_ptr<T> objectForReference(const std::string& reference) {
    return std::dynamic_pointer_cast<T>(objectForReference(reference));
  }

 private:
  struct State;
  explicit Pasteboard(bool onClipboard);
  void clipboardChanged();

  std::unique_ptr<State> d_;
};
