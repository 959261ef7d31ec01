#include "engine/jobs/Scheduler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "document/documents/Document.h"
#include "document/documents/VirtDocument.h"
#include "engine/core/ActionData.h"
#include "engine/core/ActionEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/Thread.h"
#include "kit/HVDefaults.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr int kBatchCheckMs = 2000;
constexpr int kBatchPriority = 100;

// The job of one operation of a batch: the mask form for mask-action data.
std::shared_ptr<Engine> batchEngineFor(const EngineData& data) {
  if (data.isMaskAction())
    if (const auto* action = dynamic_cast<const ActionData*>(&data)) return action->maskAction();
  return data.engineForLevel(1);
}

bool eraseDocument(std::vector<std::shared_ptr<VirtDocument>>& list, const VirtDocument* document) {
  auto it = std::find_if(list.begin(), list.end(), [document](const auto& d) { return d.get() == document; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

Scheduler::Scheduler() {
  startBatchTester();
  loadPanel();
}

Scheduler::~Scheduler() = default;

void Scheduler::startBatchTester() {
  if (batchTester_) return;
  // The timer belongs to the main thread's event loop; made when the
  // application object exists.
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() != application->thread()) return;
  batchTester_ = std::make_unique<QTimer>();
  batchTester_->setInterval(kBatchCheckMs);
  QObject::connect(batchTester_.get(), &QTimer::timeout, [this] { checkBatch(); });
  batchTester_->start();
}

Scheduler& Scheduler::sharedInstance() {
  static auto* shared = new Scheduler;
  return *shared;
}

void Scheduler::createJobListFor(Document* owner) { threadPool_.createJobListFor(owner); }

void Scheduler::destroyJobListFor(Document* owner) {
  Guard hold(lock_);
  if (auto* batch = dynamic_cast<VirtDocument*>(owner)) {
    // The caller, the document itself, still holds it.
    if (eraseDocument(runningQD_, batch)) checkBatchSoon();
  }
  threadPool_.destroyJobListFor(owner);
}

void Scheduler::addJob(const std::shared_ptr<Engine>& engine, Document* owner) {
  canBeBusy_ = true;
  threadPool_.addJob(engine, owner);
}

bool Scheduler::isOwnerBusy(const Document* owner) const { return threadPool_.isOwnerBusy(owner); }

bool Scheduler::isBusy() const { return threadPool_.busyThreads() > 0; }

void Scheduler::stopAllJobsForOwner(Document* owner) {
  Guard hold(lock_);
  // Held for the duration: removing its last job may release the owner.
  std::shared_ptr<Document> keep = owner ? owner->weak_from_this().lock() : nullptr;
  if (auto* batch = dynamic_cast<VirtDocument*>(owner)) {
    // A batch that has finished (no longer launched) and is closing now is
    // not cancelled: only one stopped on its way is.
    if (removeBatchDocument(batch)) {
      if (batch->isLaunched()) batch->abort();
      // The next queued document need not wait for the periodic check.
      checkBatchSoon();
    }
  }
  threadPool_.stopAllJobsForOwner(owner);
}

bool Scheduler::removeBatchDocument(const VirtDocument* document) {
  Guard hold(lock_);
  return eraseDocument(queueDocs_, document) || eraseDocument(runningQD_, document);
}

void Scheduler::addBatchJob(const std::shared_ptr<VirtDocument>& document) {
  if (!document) return;
  {
    Guard hold(lock_);
    startBatchTester();
    canBeBusy_ = true;
    queueDocs_.push_back(document);
    ++totalQueue_;
  }
  checkBatch();
}

void Scheduler::checkBatch() {
  if (isBusy()) return;
  Guard hold(lock_);
  if (queueDocs_.empty()) return;
  std::shared_ptr<VirtDocument> document = queueDocs_.front();
  queueDocs_.erase(queueDocs_.begin());
  // A file that cannot be read closes its document; the next one follows.
  if (!document->setupWithDelegate(document.get())) return checkBatchSoon();
  addRunningDocument(document);
  for (const auto& data : document->engineDatas()) {
    auto engine = batchEngineFor(*data);
    if (!engine) continue;
    engine->setPriority(kBatchPriority);
    engine->setContext(nullptr);
    engine->setDocument(document.get());
    engine->setIsBatch(true);
    engine->setIsExcluded(true);
    document->addJob(engine);
  }
  // No operation gave a job, so no "DocumentIdle" would end the batch.
  if (document->isIdle()) document->batchFinished();
}

void Scheduler::checkBatchSoon(int attempts) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() != application->thread()) return;
  // Once the closing document's jobs have let go of the workers; while they
  // still hold them, a few more tries before the periodic check takes over.
  QTimer::singleShot(attempts == 0 ? 0 : 10, application, [this, attempts] {
    if (!isBusy()) return checkBatch();
    Guard hold(lock_);
    if (!queueDocs_.empty() && attempts < 50) checkBatchSoon(attempts + 1);
  });
}

void Scheduler::addRunningDocument(const std::shared_ptr<VirtDocument>& document) {
  Guard hold(lock_);
  runningQD_.push_back(document);
  document->switchToRunning();
}

void Scheduler::stopSpecialWithTag(int tag) {
  if (tag != 2) return;
  Guard hold(lock_);
  // Copied first: closing takes the documents out of the lists.
  const auto queued = queueDocs_;
  const auto running = runningQD_;
  for (const auto& document : queued) document->close();
  for (const auto& document : running) document->close();
}

std::vector<std::shared_ptr<VirtDocument>> Scheduler::queuedDocuments() const {
  Guard hold(lock_);
  return queueDocs_;
}

std::vector<std::shared_ptr<VirtDocument>> Scheduler::runningDocuments() const {
  Guard hold(lock_);
  return runningQD_;
}

int Scheduler::totalQueue() const {
  Guard hold(lock_);
  return totalQueue_;
}

void Scheduler::endingThread(Thread* thread) {
  if (ThreadPool* pool = thread->pool()) pool->endingThread(thread);
}

void Scheduler::suspendAllLocalEngines() { threadPool_.suspendAllLocalEngines(); }

void Scheduler::releaseSuspendedEngines() { threadPool_.releaseSuspendedEngines(); }

void Scheduler::registerWithInspector() {
  revertSettingsInInspector();
  setSettingsFromInspector();
}

void Scheduler::revertSettingsInInspector() {
  HVInitDoubleIn("refreshRate", refreshRate);
  HVInitIntIn("numThreads", numThreads);
  HVInitTagIn("sorting", sorting);
  HVInitIntIn("numScanLines", numScanLines);
  HVInitBoolIn("progressive", progressive);
  progressiveChanged();
}

void Scheduler::setSettingsFromInspector() {
  refreshRate.setDoubleValue(std::max(refreshRate.doubleValue(), 0.5));
  refreshInterval_ = HVRegisterDoubleFrom("refreshRate", refreshRate);
  restartRefresher();
  threadPool_.setThreadLimit(std::max(HVRegisterIntFrom("numThreads", numThreads), 1));
  sortingTag_ = HVRegisterTagFrom("sorting", sorting);
  isProgressive_ = HVRegisterBoolFrom("progressive", progressive) != 0;
  minScanLines_ = HVRegisterIntFrom("numScanLines", numScanLines);
}

void Scheduler::progressiveChanged() { numScanLines.setEnabled(progressive.intValue() != 0); }
