/*
 * Moves jobs from blocking to ready to running and decides which running engines are paused. Each
 * document has a list whose head alone may be ready or running, so its jobs run one after another
 * while different documents run side by side. A job enters through addJob, is started by
 * autolaunch and leaves through endingThread, which makes the document's next job ready. One
 * recursive mutex guards all of this state; it must be recursive because these methods call each
 * other, and engine hooks, while holding it.
 */
#include "engine/jobs/ThreadPool.h"

#include <algorithm>

#include "document/documents/Document.h"
#include "engine/core/Engine.h"
#include "engine/jobs/Thread.h"
#include "engine/jobs/ThreadState.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

bool ordersBefore(const std::shared_ptr<Engine>& a, const std::shared_ptr<Engine>& b) { return a->compare(*b) < 0; }

// The sort is stable, so jobs that compare equal keep the order in which they were added.
void sortJobs(std::vector<std::shared_ptr<Engine>>& jobs) { std::stable_sort(jobs.begin(), jobs.end(), ordersBefore); }

std::shared_ptr<Engine> takeEngine(std::vector<std::shared_ptr<Engine>>& jobs, const Engine* engine) {
  auto it = std::find_if(jobs.begin(), jobs.end(), [engine](const auto& e) { return e.get() == engine; });
  if (it == jobs.end()) return nullptr;
  // The copy keeps the engine alive when its entry is erased.
  auto taken = *it;
  jobs.erase(it);
  return taken;
}

// Threads whose pool went away while they ran; kept so that they can finish.
std::vector<std::unique_ptr<Thread>>& orphanedThreads() {
  // Never deleted: destroying a Thread joins its worker, so an ordinary static would make the
  // process wait for these jobs at exit.
  static auto* orphans = new std::vector<std::unique_ptr<Thread>>;
  return *orphans;
}
std::vector<std::shared_ptr<Engine>>& orphanedEngines() {
  static auto* orphans = new std::vector<std::shared_ptr<Engine>>;
  return *orphans;
}

}  // namespace

// The batch thread exists from the start and is counted neither in threads_ nor against the limit.
ThreadPool::ThreadPool() : batchThread_(std::make_unique<Thread>(this, true)) {}

ThreadPool::~ThreadPool() {
  Guard hold(lock_);
  for (Thread* thread : busyPool_) {
    Engine* engine = thread->engine();
    // A paused engine must be released or it would never reach its end, and the abort comes first
    // so that it does no more work on waking. Engine and thread then move to the orphans, because
    // the worker still uses both. Idle threads stay behind and are joined when the members are
    // destroyed.
    engine->abortEngine();
    engine->setIsPaused(false);
    thread->setPool(nullptr);
    orphanedEngines().push_back(running_[thread]);
    if (thread == batchThread_.get()) {
      orphanedThreads().push_back(std::move(batchThread_));
    } else {
      auto it = std::find_if(workers_.begin(), workers_.end(), [thread](const auto& t) { return t.get() == thread; });
      orphanedThreads().push_back(std::move(*it));
      workers_.erase(it);
    }
  }
}

void ThreadPool::setThreadLimit(int limit) {
  Guard hold(lock_);
  // The limit is read when a thread is made and when a job is launched. Lowering it ends no
  // existing worker, and raising it takes effect at the next autolaunch.
  threadLimit_ = limit;
}

int ThreadPool::threadLimit() const {
  Guard hold(lock_);
  return threadLimit_;
}

int ThreadPool::busyThreads() const {
  Guard hold(lock_);
  return static_cast<int>(busyPool_.size());
}

int ThreadPool::threads() const {
  Guard hold(lock_);
  return threads_;
}

void ThreadPool::createJobListFor(Document* owner) {
  Guard hold(lock_);
  jobLists_.try_emplace(owner);
}

void ThreadPool::destroyJobListFor(Document* owner) {
  Guard hold(lock_);
  auto it = jobLists_.find(owner);
  if (it == jobLists_.end()) return;
  if (it->second.jobs.empty()) {
    jobLists_.erase(it);
    toDestroy_.erase(owner);
  } else {
    // Jobs remain, so the list is only marked; dropListIfDone erases it once the last one has
    // gone.
    toDestroy_.insert(owner);
  }
}

bool ThreadPool::isOwnerBusy(const Document* owner) const {
  Guard hold(lock_);
  auto it = jobLists_.find(owner);
  // A running job stays at the head of its list until its end is handled, so it counts as busy
  // too.
  return it != jobLists_.end() && !it->second.jobs.empty();
}

void ThreadPool::addJob(const std::shared_ptr<Engine>& engine, Document* owner) {
  Guard hold(lock_);
  if (!engine) return;
  auto it = jobLists_.find(owner);
  // A job for a document without a list is ignored.
  if (it == jobLists_.end()) return;
  JobList& list = it->second;
  const bool wasEmpty = list.jobs.empty();
  // The engine must be in the blocking queue before makeEngineReady, which takes it from there and
  // does nothing when it is not found.
  addEngineToBlocking(engine);
  list.jobs.push_back(engine);
  // The list keeps its document alive while it has jobs; readyQueueFor lets go when the list runs
  // empty.
  if (!list.owner) list.owner = owner->weak_from_this().lock();
  if (wasEmpty) makeEngineReady(engine.get());
}

void ThreadPool::addEngineToBlocking(const std::shared_ptr<Engine>& engine) {
  blockingJobs_.push_back(engine);
  sortJobs(blockingJobs_);
}

void ThreadPool::makeEngineReady(Engine* engine) {
  // A head that was made ready already (a job added while its list emptied) stays as it is.
  auto taken = takeEngine(blockingJobs_, engine);
  if (!taken) return;
  readyJobs_.push_back(std::move(taken));
  sortJobs(readyJobs_);
  autolaunch();
}

void ThreadPool::createThreadsIfNeeded() {
  // Threads are made one at a time and only on need. With a limit of 2 and both workers busy none
  // is added, and autolaunch leaves the job in the queue.
  if (readyJobs_.empty() || !idlePool_.empty() || threads_ >= threadLimit_) return;
  workers_.push_back(std::make_unique<Thread>(this));
  idlePool_.push_back(workers_.back().get());
  ++threads_;
}

std::vector<Engine*> ThreadPool::runningEngines() const {
  std::vector<Engine*> engines;
  for (Thread* thread : busyPool_) engines.push_back(thread->engine());
  return engines;
}

// First starts ready jobs, then settles who is paused. The queue is worked strictly from the
// front: when the front job finds no thread, the loop stops and the jobs behind it wait as well.
void ThreadPool::autolaunch() {
  Guard hold(lock_);
  while (!readyJobs_.empty()) {
    std::shared_ptr<Engine> engine = readyJobs_.front();
    Thread* thread = nullptr;
    if (!engine->isBatch()) {
      createThreadsIfNeeded();
      if (idlePool_.empty()) break;
      thread = idlePool_.front();
      idlePool_.pop_front();
      // Interactive work pauses batch work.
      if (batchBusy_) {
        Engine* batch = batchThread_->engine();
        if (!batch->isPaused()) batch->setIsPaused(true);
      }
    } else {
      if (batchBusy_) break;
      thread = batchThread_.get();
      batchBusy_ = true;
    }
    readyJobs_.erase(readyJobs_.begin());
    // The thread gets a bare pointer, so this entry is what keeps the engine alive until
    // endingThread.
    running_[thread] = engine;
    busyPool_.push_back(thread);
    thread->setEngine(engine.get());
    // An interactive job may spread its rows over as many threads as the
    // limit allows; batch and background work stays on its own thread.
    engine->setBandLimit(engine->isBatch() || engine->isNice() ? 1 : threadLimit_);
    // The engine must be set before this call, which runs its preLaunchMainThread before waking
    // the worker.
    thread->run();
  }

  if (!busyPool_.empty()) {
    const auto engines = runningEngines();
    // While an ordinary job runs, the nice ones are paused. When just nice and batch jobs run and
    // all of them are paused, one is resumed so that the pool does not stand still.
    bool onlyBackground = true, allPaused = true;
    for (Engine* e : engines) {
      if (!e->isNice() && !e->isBatch()) onlyBackground = false;
      if (!e->isPaused()) allPaused = false;
    }
    if (onlyBackground && allPaused) {
      // Resume one: the first running job, or a later nice one that orders before it.
      Engine* chosen = engines.front();
      for (size_t i = 1; i < engines.size(); ++i)
        if (engines[i]->isNice() && engines[i]->compare(*chosen) < 0) chosen = engines[i];
      chosen->setIsPaused(false);
    }
    if (!onlyBackground)
      for (Engine* e : engines)
        if (e->isNice() && !e->isPaused()) e->setIsPaused(true);
  }

  // A batch job paused for interactive work goes on once it is the only one left.
  if (batchBusy_ && busyPool_.size() == 1) batchThread_->engine()->setIsPaused(false);
}

void ThreadPool::endingThread(Thread* thread) {
  Guard hold(lock_);
  auto held = running_.find(thread);
  if (held == running_.end()) return;
  std::shared_ptr<Engine> engine = held->second;  // released when this method returns
  // The thread is still counted as busy here, so a job made ready by this call cannot take it yet.
  // With a limit of 1 the document's next job finds no idle thread and is started by the
  // autolaunch at the end.
  readyQueueFor(engine->document(), engine.get());
  running_.erase(thread);
  busyPool_.erase(std::find(busyPool_.begin(), busyPool_.end(), thread));
  if (thread == batchThread_.get())
    batchBusy_ = false;
  else
    idlePool_.push_back(thread);
  autolaunch();
}

void ThreadPool::readyQueueFor(Document* owner, Engine* engine) {
  Guard hold(lock_);
  std::shared_ptr<Document> keepOwner;  // first: the owner may go only after this method
  auto it = jobLists_.find(owner);
  // An engine that no longer heads its document's list is passed over: it gets no end hook and
  // makes no other job ready.
  if (it != jobLists_.end() && !it->second.jobs.empty() && it->second.jobs.front().get() == engine) {
    JobList& list = it->second;
    std::shared_ptr<Engine> ended = list.jobs.front();
    list.jobs.pop_front();
    keepOwner = list.owner;
    if (list.jobs.empty()) list.owner.reset();
    // The document sees its list without the job when it is told the job ended.
    if (ended->isAborted()) ended->revertAbortedWork();
    // The hook may add a job. If the list had just emptied, addJob makes that job ready itself,
    // and the call below then finds it gone from the blocking queue and changes nothing.
    ended->postEndMainThread();
    it = jobLists_.find(owner);  // the hook may have changed the lists
    if (it != jobLists_.end() && !it->second.jobs.empty()) makeEngineReady(it->second.jobs.front().get());
  }
  dropListIfDone(owner);
}

void ThreadPool::dropListIfDone(Document* owner) {
  if (!toDestroy_.count(owner)) return;
  auto it = jobLists_.find(owner);
  if (it != jobLists_.end() && !it->second.jobs.empty()) return;
  if (it != jobLists_.end()) jobLists_.erase(it);
  toDestroy_.erase(owner);
}

// Touches the document's list alone. The caller must take the engine out of its queue and, if it
// was the head, make the next one ready.
void ThreadPool::removeEngineFromOwnerList(Engine* engine) {
  auto it = jobLists_.find(engine->document());
  if (it == jobLists_.end()) return;
  auto& jobs = it->second.jobs;
  auto job = std::find_if(jobs.begin(), jobs.end(), [engine](const auto& e) { return e.get() == engine; });
  if (job != jobs.end()) jobs.erase(job);
}

std::vector<std::shared_ptr<ThreadState>> ThreadPool::listThreadStates() const {
  Guard hold(lock_);
  std::vector<std::shared_ptr<ThreadState>> states;
  auto add = [&states](Engine* e) {
    if (!e->isExcluded()) states.push_back(e->threadState());
  };
  // Running jobs come first, then ready, then blocking, the last two in their sorted order.
  for (Thread* thread : busyPool_) add(thread->engine());
  for (const auto& e : readyJobs_) add(e.get());
  for (const auto& e : blockingJobs_) add(e.get());
  return states;
}

void ThreadPool::pauseEngineWithUniqueStamp(int stamp) {
  Guard hold(lock_);
  for (Engine* e : runningEngines())
    if (e->uniqueStamp() == stamp) e->setIsPaused(true);
}

void ThreadPool::resumeEngineWithUniqueStamp(int stamp) {
  Guard hold(lock_);
  for (Engine* e : runningEngines())
    if (e->uniqueStamp() == stamp) {
      e->setIsPaused(false);
      // Clearing the mark makes a later releaseSuspendedEngines pass this engine over.
      e->setIsSuspended(false);
    }
}

void ThreadPool::setEngineWithUniqueStamp(int stamp, bool isBackground) {
  Guard hold(lock_);
  for (Engine* e : runningEngines())
    if (e->uniqueStamp() == stamp) {
      e->setIsNice(isBackground);
      // The new kind can change who should be paused: a job made nice beside a running ordinary
      // one is paused at once.
      autolaunch();
      return;
    }
}

// A running job is only told to stop and keeps its thread and its place in the list until the
// worker reports its end. A ready or blocking job is removed at once, without any end hook.
void ThreadPool::abortEngineWithUniqueStamp(int stamp) {
  Guard hold(lock_);
  for (Engine* e : runningEngines())
    if (e->uniqueStamp() == stamp) {
      // Told first, then released from waitPause: it sees the abort before another row.
      e->abortEngine();
      e->setIsPaused(false);
      return;
    }
  for (const auto& ready : readyJobs_)
    if (ready->uniqueStamp() == stamp) {
      // The loop variable refers into the vector that takeEngine erases from, so the engine is
      // held by a copy, and the method returns without going on with the loop.
      std::shared_ptr<Engine> engine = ready;
      Document* owner = engine->document();
      removeEngineFromOwnerList(engine.get());
      takeEngine(readyJobs_, engine.get());
      // It headed its list: the next job of the document may go.
      auto it = jobLists_.find(owner);
      if (it != jobLists_.end()) {
        if (!it->second.jobs.empty()) {
          makeEngineReady(it->second.jobs.front().get());
        } else {
          // Moved out first, so that erasing the list cannot release the last reference to the
          // document in the middle of the change.
          auto keepOwner = std::move(it->second.owner);
          dropListIfDone(owner);
        }
      }
      return;
    }
  for (const auto& waiting : blockingJobs_)
    if (waiting->uniqueStamp() == stamp) {
      // The head of its list is still ready or running, so no other job has to be made ready.
      std::shared_ptr<Engine> engine = waiting;
      removeEngineFromOwnerList(engine.get());
      takeEngine(blockingJobs_, engine.get());
      return;
    }
}

void ThreadPool::stopAllJobsForOwner(Document* owner) {
  Guard hold(lock_);
  auto it = jobLists_.find(owner);
  if (it == jobLists_.end()) return;
  // Aborting changes the list, so the stamps are copied first. With 5 ready and 6 and 7 waiting, 7
  // and 6 go before 5; taking 5 first would make 6 ready and might start it.
  std::vector<int> stamps;
  for (const auto& e : it->second.jobs) stamps.push_back(e->uniqueStamp());
  // Last first, so the waiting jobs are gone before the head is reached.
  for (auto s = stamps.rbegin(); s != stamps.rend(); ++s) abortEngineWithUniqueStamp(*s);
}

void ThreadPool::abortAllEngines() {
  Guard hold(lock_);
  // Holds the engines once the queues are cleared, since their documents and list entries are
  // still needed below.
  std::vector<std::shared_ptr<Engine>> removed;
  removed.insert(removed.end(), readyJobs_.begin(), readyJobs_.end());
  removed.insert(removed.end(), blockingJobs_.begin(), blockingJobs_.end());
  readyJobs_.clear();
  blockingJobs_.clear();
  std::vector<std::shared_ptr<Document>> keepOwners;
  for (const auto& e : removed) {
    Document* owner = e->document();
    removeEngineFromOwnerList(e.get());
    auto it = jobLists_.find(owner);
    if (it != jobLists_.end() && it->second.jobs.empty()) {
      // The documents are let go when the method returns, after the lists are settled and the
      // running engines told.
      keepOwners.push_back(std::move(it->second.owner));
      dropListIfDone(owner);
    }
  }
  for (Engine* e : runningEngines()) {
    e->abortEngine();
    e->setIsPaused(false);
  }
}

void ThreadPool::suspendAllLocalEngines() {
  Guard hold(lock_);
  for (Engine* e : runningEngines())
    if (!e->isPaused()) {
      e->setIsPaused(true);
      // The mark is set only on engines paused here, so the release leaves alone those that were
      // paused before.
      e->setIsSuspended(true);
    }
  suspended_ = true;
}

void ThreadPool::releaseSuspendedEngines() {
  Guard hold(lock_);
  for (Engine* e : runningEngines())
    if (e->isSuspended()) {
      e->setIsPaused(false);
      e->setIsSuspended(false);
    }
  suspended_ = false;
}

bool ThreadPool::hasSuspendedLocalEngines() const {
  Guard hold(lock_);
  // Answers whether a suspension is in force, even if no engine was running when it began.
  return suspended_;
}
