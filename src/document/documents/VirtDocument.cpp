/*
 * Takes a file path and a list of operations through one batch run. launchBatch queues the
 * document, setupWithDelegate reads the file and ties "DocumentIdle" to the delegate's
 * batchFinished, and each ending (finished, aborted, empty or unreadable) goes through close,
 * which acts once.
 */
#include "document/documents/VirtDocument.h"

#include <algorithm>

#include "document/documents/DocumentJobs.h"
#include "kit/MemoryManagement.h"
#include "platform/NotificationCenter.h"
#include "raster/UndoHistory.h"

VirtDocument::VirtDocument(const std::string& path) : referenceName_(path) {}

std::shared_ptr<VirtDocument> VirtDocument::initByReferencingFile(const std::string& path) {
  return allocWithDedicatedZone<VirtDocument>(path);
}

void VirtDocument::addEngineData(const std::shared_ptr<EngineData>& data) {
  if (data) datas_.push_back(data);
}

void VirtDocument::removeActions(const EngineDataList& datas) {
  std::erase_if(datas_, [&datas](const auto& d) { return std::find(datas.begin(), datas.end(), d) != datas.end(); });
}

std::vector<std::string> VirtDocument::actionNames() const {
  std::vector<std::string> names;
  // An untitled operation still adds an entry, so index i names datas_[i].
  for (const auto& data : datas_) names.push_back(DocumentJobs::current().engineDataTitle(*data).value_or(""));
  return names;
}

void VirtDocument::launchBatch() {
  if (datas_.empty()) {
    close();
    return;
  }
  auto self = std::static_pointer_cast<VirtDocument>(weak_from_this().lock());
  if (!self) return;  // nobody owns it, so nobody could keep it queued
  launched_ = true;
  DocumentJobs::current().addBatchJob(self);
}

bool VirtDocument::setupWithDelegate(VirtDocument* delegate) {
  const bool read = setupFromFile(referenceName_);
  if (!read) {
    close();
    return false;
  }
  if (delegate)
    NotificationCenter::defaultCenter().addObserver(delegate, "DocumentIdle", static_cast<const Document*>(this),
                                                    [delegate](const Notification&) { delegate->batchFinished(); });
  return true;
}

void VirtDocument::batchFinished() {
  launched_ = false;
  close();
}

void VirtDocument::abort() {
  // Set first, so isCancelled already answers true when close posts "DocDied".
  cancelled_ = true;
  batchFinished();
}

void VirtDocument::jobEnded(Engine* engine) {
  undoHistory().freeLevels();
  Document::jobEnded(engine);
}

void VirtDocument::close() {
  if (closed_) return;
  const auto keep = weak_from_this().lock();  // closing may drop the last other holder
  // Set before the jobs are stopped, so a close that comes back in through the scheduler or an
  // observer returns at once.
  closed_ = true;
  DocumentJobs& scheduler = DocumentJobs::current();
  scheduler.stopAllJobsForOwner(this);
  scheduler.destroyJobListFor(this);
  post("DocDied");
}
