#pragma once
// What the pasteboard sides of the group kinds (layers, selections) share:
// choosing the objects to write, process-local references, the archive
// check, the context flush and the temporary files of drags.
//
// Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "document/objects/GroupRoot.h"
#include "platform/Archiver.h"
#include "platform/Pasteboard.h"

class GroupPasteboardSupport {
 public:
  // Whether an object may travel in one kind's data.
  using Accepts = bool (*)(const GroupObject*);

  // The objects without those a listed group already holds, and each once:
  // written twice, an object would sit at two places of the tree it is
  // pasted into.
  static GroupObjectList outermost(const GroupObjectList& objects);
  // The object list of an archived array, when every object is one the
  // kind accepts and no node turns up twice; nil else.
  static std::optional<GroupObjectList> decodeObjects(Unarchiver& coder, Accepts accepts);
  // Whether no node turns up twice in the trees of the objects (a damaged
  // or crafted archive may name one object at several places).
  static bool nodesAreUnique(const GroupObjectList& objects);

  // The objects as a property list of process-local references.
  static bool writeReferences(const GroupObjectList& objects, Pasteboard& pasteboard, const std::string& type);
  // The live objects the type's references name and the kind accepts;
  // references to objects that went or from elsewhere give nothing.
  static GroupObjectList readReferences(Pasteboard& pasteboard, const std::string& type, Accepts accepts);

  // When a context exists, the writer puts the kind's data from the
  // context's selection on its pasteboard; then the context ends.
  static void flushContext(const std::function<void(const GroupObjectList&, Pasteboard&)>& write);

  // The one path as the file-names type.
  static bool writeFileName(const std::string& path, Pasteboard& pasteboard);

  // The process's own folder for dragged-out files, made once (mode 0700)
  // inside $TMPDIR, else /tmp, named with the process id; "" when it cannot
  // be made. It goes, with everything in it, when the process ends.
  static std::string temporaryDirectory();
  // Removes the folders that processes no longer running left in the
  // temporary folder (done at start); those of running ones stay.
  static void removeStaleTemporaryDirectories();
  // Open around one drag: every file made for it meanwhile is removed when
  // the drag has ended and this closes (the receiver has read it by then).
  class DragFiles {
   public:
    DragFiles();
    ~DragFiles();
    DragFiles(const DragFiles&) = delete;
    DragFiles& operator=(const DragFiles&) = delete;
  };
  // A new empty file in the folder named after the name, made safe (no
  // separators, no leading dot, not too long; "Untitled" for nothing) and
  // numbered when the name is taken ("photo 2.tiff"); "" when none could
  // be made. Nothing already there is touched.
  static std::string createFileForName(const std::string& folder, const std::string& name,
                                       const std::string& extension);
};
