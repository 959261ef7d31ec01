#pragma once
// Undo of edits of a document's layer and selection trees (adding,
// deleting, grouping, reordering, moving between groups, moving and
// transforming objects): two snapshots of the same objects, from before and
// after the edit. Undo puts every object back where the first saw it, redo
// where the second saw it. The entry keeps the objects alive, so an object
// the edit removed can come back.
//
// Use: make the entry, title it, take the first snapshot with every object
// the edit will touch (objects not yet in the tree too), edit, then take the
// second snapshot, which adds the entry to the document's history.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/objects/GOPositionInfo.h"
#include "raster/UndoEntry.h"

class Document;
class GroupObject;

class GOUndoEntry : public UndoEntry, public std::enable_shared_from_this<GOUndoEntry> {
 public:
  using Infos = std::vector<std::shared_ptr<GOPositionInfo>>;

  GOUndoEntry() = default;  // for archives
  explicit GOUndoEntry(Document* document) : document_(document) {}

  void preActionSnapshotWithObjects(const std::vector<std::shared_ptr<GroupObject>>& objects);
  // The same objects as they are now; then the entry joins the document's history.
  void postActionSnapshot();

  void setTitle(const std::string& title) { title_ = title; }
  std::string title() const override;  // the localized "GenericUndo" when none was set
  void setDocument(Document* document) override { document_ = document; }
  Document* document() const { return document_; }
  const Infos& prePositions() const { return prePos_; }
  const Infos& postPositions() const { return postPos_; }

  // The first info in the array of the same object, or null.
  static std::shared_ptr<GOPositionInfo> pairInfoForInfo(const GOPositionInfo& info, const Infos& infos);

  int64_t size() const override;
  void performUndo() override;
  void performRedo() override;

  // What UndoEntry writes, the two snapshots, the title.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 private:
  void alignUsingTargetArray(const Infos& target, const Infos& source);

  Infos prePos_;   // sorted by index
  Infos postPos_;  // sorted by index
  Document* document_ = nullptr;  // not retained
  std::optional<std::string> title_;
};
