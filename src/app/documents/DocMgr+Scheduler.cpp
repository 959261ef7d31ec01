// DocMgr(Scheduler): the batch queue of the document manager's panel. Files
// dropped on the browser become queue documents; operations applied while
// they are selected are queued on them; Execute asks once how to save and
// hands each selected queue document, with its save appended, to the
// scheduler's batch queue, which runs them one at a time. Failures are
// collected while the runs go on and shown in one alert when the last ends.
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

#include "app/documents/DocMgr.h"
#include "app/documents/DocMgrPanel.h"
#include "app/io/BatchIO.h"
#include "app/io/IOManager.h"
#include "app/io/SaveEngine.h"
#include "app/io/SaveParameters.h"
#include "document/documents/QueueDocument.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/FilledFormat.h"
#include "kit/StringPaths.h"
#include "platform/NotificationCenter.h"

namespace {

std::string localized(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

std::string shownPath(const std::string& path) { return stringByAbbreviatingWithTildeInPath(path); }

}  // namespace

void DocMgr::addVirtualDocuments(const std::vector<std::string>& paths) {
  // Each announces itself ("NewDocument") and is held by the list from then on.
  for (const std::string& path : paths) QueueDocument::initByReferencingFile(path);
}

// The button's state is the request, and nothing happens when it equals scheduling_. The titles
// selected in column 0 are noted before the mode changes and selected again after the reload,
// which also runs column0Changed once for the new mode.
void DocMgr::toggleScheduler() {
  if (!panel_) return;
  const bool on = panel_->scheduleButton()->isChecked();
  if (on == scheduling_) return;
  DocBrowser* browser = panel_->browser();
  const auto titles = browser->selectedTitles(0);
  scheduling_ = on;
  panel_->setScheduling(on);
  auto& center = NotificationCenter::defaultCenter();
  if (on) {
    browser->action = [this] { updateWindow(); };
    center.addObserver(this, "ActionAdded", nullptr, [this](const Notification&) { actionAdded(); });
  } else {
    browser->action = nullptr;
    // Removes this one registration by name; those made in awakeFromNib stay.
    center.removeObserver(this, "ActionAdded", nullptr);
  }
  reloadPanel();
  browser->selectRowsWithTitles(titles);
  // With the queue off, action is unset and the selection above does not reach the Execute button,
  // so it is disabled from here.
  updateWindow();
}

void DocMgr::actionAdded() {
  if (panel_ && scheduling_) panel_->browser()->setRows(1, actionRows());
}

void DocMgr::updateWindow() {
  if (!panel_) return;
  bool enable = false;
  for (int stamp : panel_->selectedStamps()) {
    // The raw pointer stays valid after the temporary shared_ptr has gone because docs_ holds the
    // document. A stamp that is no longer listed gives null, and so does the cast.
    const auto* queued = dynamic_cast<QueueDocument*>(documentWithUniqueStamp(stamp).get());
    if (queued && !queued->isLaunched()) enable = true;
  }
  panel_->execButton()->setEnabled(scheduling_ && enable);
}

std::vector<DocBrowser::Row> DocMgr::actionRows() const {
  std::vector<DocBrowser::Row> rows;
  if (!panel_ || !scheduling_) return rows;
  const auto stamps = panel_->selectedStamps();
  // Exactly one document, since the tags are plain indices into its queue: three actions get 0, 1
  // and 2.
  if (stamps.size() != 1) return rows;
  const auto* queued = dynamic_cast<QueueDocument*>(documentWithUniqueStamp(stamps.front()).get());
  if (!queued) return rows;
  const auto names = queued->actionNames();
  for (size_t i = 0; i < names.size(); ++i) rows.push_back({names[i], int(i), true, true});
  return rows;
}

void DocMgr::deleteSelectedActions() {
  if (!panel_) return;
  const auto stamps = panel_->selectedStamps();
  if (stamps.size() != 1) return;
  auto* queued = dynamic_cast<QueueDocument*>(documentWithUniqueStamp(stamps.front()).get());
  if (!queued) return;
  // The data objects are collected before the removal, so that taking out index 1 cannot change
  // what index 3 means. The range test covers a queue that has become shorter than the rows shown.
  VirtDocument::EngineDataList doomed;
  const auto& datas = queued->engineDatas();
  for (int index : panel_->browser()->selectedTags(1))
    if (index >= 0 && size_t(index) < datas.size()) doomed.push_back(datas[size_t(index)]);
  queued->removeActions(doomed);
  // setRows keeps the selection by tag. With action 1 of 0, 1, 2 removed, the former action 2 gets
  // tag 1 and would come up selected without this.
  panel_->browser()->column(1)->clearSelection();
  panel_->browser()->setRows(1, actionRows());
}

void DocMgr::execute() {
  if (!panel_) return;
  const PlistValue info = BatchIO::sharedInstance().saveSettingsForBatch();
  // No document has been touched yet when a nil answer ends the command.
  if (info.isNil()) return;
  // While earlier documents are still pending their failures are kept, as the final alert has to
  // list them too.
  if (batchPending_.empty()) batchFailures_.clear();
  for (int stamp : panel_->selectedStamps()) {
    auto document = documentWithUniqueStamp(stamp);
    auto* queued = dynamic_cast<QueueDocument*>(document.get());
    if (!queued || queued->isLaunched()) continue;
    addSaveEngineToDocument(document, info);
    // Entered before the launch, so that batchDocumentDied finds the document even if it ends
    // inside launchBatch. The local shared_ptr keeps it alive until the pass is over.
    batchPending_.push_back(document.get());
    queued->launchBatch();
  }
  reloadPanel();
  updateWindow();
}

void DocMgr::noteBatchFailure(const std::string& failure) { batchFailures_.push_back(failure); }

void DocMgr::batchDocumentDied(const Document* document) {
  auto it = std::find(batchPending_.begin(), batchPending_.end(), document);
  // A document that was closed without being launched is not in this list and reports nothing.
  if (it == batchPending_.end()) return;
  batchPending_.erase(it);
  const auto* batch = dynamic_cast<const VirtDocument*>(document);
  const std::string name = shownPath(document->documentName());
  // The document's own state tells of a stop or a failed read. Failed saves arrive separately,
  // through the callback set in installBatchReporter.
  if (batch && batch->isCancelled())
    noteBatchFailure(filledFormat(localized("BatchStopped"), {name}));
  else if (batch && !batch->isRunning())
    noteBatchFailure(filledFormat(localized("BatchReadFailed"), {name}));
  if (!batchPending_.empty() || batchFailures_.empty()) return;
  std::string message;
  for (const std::string& failure : batchFailures_) message += (message.empty() ? "" : "\n") + failure;
  // Emptied before the alert, so a failure noted from here on does not bring these lines up again.
  batchFailures_.clear();
  beep();
  IOManager::sharedInstance().showAlert(localized("BatchErrors"), message);
}

void DocMgr::installBatchReporter() {
  SaveEngine::setBatchFailureReporter([](Document& document, const PlistValue& parameters) {
    // The reporter is static and can outlive a manager, so it looks the instance up at each call
    // instead of capturing this.
    DocMgr* manager = DocMgr::existingInstance();
    if (!manager) return;
    const std::string output = parameters.objectForKey(SaveParameters::outputFileNameKey).asString();
    manager->noteBatchFailure(filledFormat(localized("BatchWriteFailed"),
                                     {shownPath(document.documentName()), shownPath(output)}));
  });
}
