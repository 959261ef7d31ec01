/*
 * A process-wide front for one thread pool: job calls are passed on to it, and the inspector's
 * fields are exchanged with the stored defaults. Only the two calls that take away an owner's list
 * or jobs hold the scheduler's own lock; the others go straight to the pool.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "document/Document.h"
#include "engine/Engine.h"
#include "engine/Thread.h"
#include "kit/HVDefaults.h"

Scheduler::Scheduler() = default;

Scheduler& Scheduler::sharedInstance() {
  // Never deleted, so it stays usable while other static objects are destroyed at exit.
  static auto* shared = new Scheduler;
  return *shared;
}

void Scheduler::createJobListFor(Document* owner) { threadPool_.createJobListFor(owner); }

void Scheduler::destroyJobListFor(Document* owner) {
  // The lock is recursive: a nested call on the same thread during removal does not deadlock.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  threadPool_.destroyJobListFor(owner);
}

void Scheduler::addJob(const std::shared_ptr<Engine>& engine, Document* owner) {
  canBeBusy_ = true;
  threadPool_.addJob(engine, owner);
}

bool Scheduler::isOwnerBusy(const Document* owner) const { return threadPool_.isOwnerBusy(owner); }

bool Scheduler::isBusy() const { return threadPool_.busyThreads() > 0; }

void Scheduler::stopAllJobsForOwner(Document* owner) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Held for the duration: removing its last job may release the owner.
  std::shared_ptr<Document> keep = owner ? owner->weak_from_this().lock() : nullptr;
  threadPool_.stopAllJobsForOwner(owner);
}

void Scheduler::endingThread(Thread* thread) {
  // A thread that belongs to no pool is ignored.
  if (ThreadPool* pool = thread->pool()) pool->endingThread(thread);
}

void Scheduler::suspendAllLocalEngines() { threadPool_.suspendAllLocalEngines(); }

void Scheduler::releaseSuspendedEngines() { threadPool_.releaseSuspendedEngines(); }

void Scheduler::registerWithInspector() {
  // The fields are filled from the defaults first, because the next call reads its values from
  // them.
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
  // The lower limit is written back to the field, so an entry of 0.1 shows and is stored as 0.5.
  // The thread limit below is raised to 1 only on its way to the pool.
  refreshRate.setDoubleValue(std::max(refreshRate.doubleValue(), 0.5));
  refreshInterval_ = HVRegisterDoubleFrom("refreshRate", refreshRate);
  threadPool_.setThreadLimit(std::max(HVRegisterIntFrom("numThreads", numThreads), 1));
  sortingTag_ = HVRegisterTagFrom("sorting", sorting);
  isProgressive_ = HVRegisterBoolFrom("progressive", progressive) != 0;
  minScanLines_ = HVRegisterIntFrom("numScanLines", numScanLines);
}

// The scan line count can be edited only while progressive is on.
void Scheduler::progressiveChanged() { numScanLines.setEnabled(progressive.intValue() != 0); }
