/*
 * Undoes and redoes tree edits by comparing two snapshots of the same objects. The first snapshot
 * fixes which objects take part, the second re-reads those objects after the edit and hands the
 * entry to the document's history. Undo and redo then run the same alignment with the two
 * snapshots swapped.
 */
#include "document/objects/GOUndoEntry.h"

#include <algorithm>

#include "document/documents/Document.h"
#include "document/layers/LayerEnvironment.h"
#include "document/objects/GroupRoot.h"
#include "document/objects/TransformObject.h"
#include "raster/HVAffineTransform.h"
#include "raster/UndoHistory.h"

namespace {

void sortByIndex(GOUndoEntry::Infos& infos) {
  // The sort is stable, so objects with equal indexes, such as those in different groups, keep the
  // order they were given in.
  std::stable_sort(infos.begin(), infos.end(), [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
}

}  // namespace

void GOUndoEntry::preActionSnapshotWithObjects(const std::vector<std::shared_ptr<GroupObject>>& objects) {
  for (const auto& object : objects)
    if (object) prePos_.push_back(std::make_shared<GOPositionInfo>(object));
  sortByIndex(prePos_);
}

void GOUndoEntry::postActionSnapshot() {
  for (const auto& before : prePos_) postPos_.push_back(std::make_shared<GOPositionInfo>(before->object()));
  sortByIndex(postPos_);
  // Only an entry owned by a shared pointer can join a history.
  if (auto self = weak_from_this().lock(); self && document_) document_->undoHistory().addUndoEntry(self);
}

std::string GOUndoEntry::title() const {
  return title_ ? *title_ : LayerEnvironment::current().localizedString("GenericUndo");
}

std::shared_ptr<GOPositionInfo> GOUndoEntry::pairInfoForInfo(const GOPositionInfo& info, const Infos& infos) {
  for (const auto& candidate : infos)
    if (candidate->object() == info.object()) return candidate;
  return nullptr;
}

// An estimate: 32 bytes plus the title, 40 per object, and the object's own memory if it is out of
// the tree on either side. Deleting one object of 1000 bytes under the title "Move" gives 32 + 4 +
// 40 + 1000 = 1076.
int64_t GOUndoEntry::size() const {
  int64_t total = 32 + int64_t(title_ ? title_->size() : 0);
  for (const auto& before : prePos_) {
    total += 40;
    auto after = pairInfoForInfo(*before, postPos_);
    // Objects outside the tree on one side live only through the entry.
    if (before->index() < 0 || (after && after->index() < 0)) total += before->size();
  }
  return total;
}

void GOUndoEntry::performUndo() {
  UndoEntry::performUndo();
  alignUsingTargetArray(prePos_, postPos_);
}

void GOUndoEntry::performRedo() {
  alignUsingTargetArray(postPos_, prePos_);
  UndoEntry::performRedo();
}

// Example: deleting A and C from [A, B, C] leaves [B]. Undo inserts A at 0, then C at 2; the other
// way round, index 2 would lie past the end of the list.
void GOUndoEntry::alignUsingTargetArray(const Infos& target, const Infos& source) {
  // Ascending target index, out-of-tree objects first: every insertion
  // finds the objects below it already in place.
  for (const auto& to : target) {
    const auto from = pairInfoForInfo(*to, source);
    GroupObject* object = to->object().get();
    if (!from || !from->hasSameHierarchyAs(*to)) {
      // The object leaves its old place before it enters the new one, and the document is told of
      // each step. A source index of -1 means there is nothing to take out.
      if (from && from->index() >= 0) {
        if (auto group = from->parent()) group->removeLayer(object, false);
        if (document_) document_->groupObjectMinus(object);
      }
      if (to->index() >= 0) {
        if (auto group = to->parent()) group->insertLayer(to->object(), to->index());
        if (document_) document_->groupObjectPlus(object);
      }
    }
    // Applied even when the hierarchy matches, since hasSameHierarchyAs() ignores transforms; this
    // is the whole undo of a plain move.
    if (auto* placed = dynamic_cast<TransformObject*>(object))
      if (to->transform()) placed->setTransform(*to->transform());
  }
}

void GOUndoEntry::encodeWithCoder(Archiver& coder) const {
  UndoEntry::encodeWithCoder(coder);
  coder.encodeObjects(prePos_);
  coder.encodeObjects(postPos_);
  // The flag keeps a title set to the empty string apart from no title, for which title() falls
  // back to the localized text.
  coder.encodeBool(title_.has_value());
  coder.encodeString(title_.value_or(std::string()));
}

bool GOUndoEntry::initWithCoder(Unarchiver& coder) {
  if (!UndoEntry::initWithCoder(coder)) return false;
  auto pre = coder.decodeObjects<GOPositionInfo>();
  auto post = coder.decodeObjects<GOPositionInfo>();
  const bool hasTitle = coder.decodeBool();
  std::string title = coder.decodeString();
  if (coder.failed()) return false;
  // Both snapshots hold the same objects.
  if (pre.size() != post.size()) return false;
  // An object without a partner would be inserted by alignUsingTargetArray() without first being
  // taken out of its old place.
  for (const auto& info : pre)
    if (!pairInfoForInfo(*info, post)) return false;
  prePos_ = std::move(pre);
  postPos_ = std::move(post);
  if (hasTitle) title_ = std::move(title);
  return true;
}

OV_REGISTER_ARCHIVABLE(GOUndoEntry, 1, UndoEntry)
