#pragma once
// Decides which job runs when. Each owner (a document) has an ordered job
// list; only the head of a list is ready or running, so one document's jobs
// run strictly one after the other while different documents run side by
// side. Ready heads wait in a queue ordered by priority and age and go to
// worker threads, made on demand up to the thread limit and then kept; one
// extra thread is reserved for batch jobs.
//
// Main thread only: the scheduler calls in there, and workers reach
// endingThread only through the main-thread channel. Every operation holds
// the pool's recursive lock, also while a job's main-thread hooks run
// (they may come back into the pool).
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class Document;
class Engine;
class Thread;
class ThreadState;

class ThreadPool {
 public:
  ThreadPool();  // thread limit 2, the batch thread started
  // Stops the idle workers. A job still running is told to abort and its
  // thread is left to finish on its own; its report then reaches no pool.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void setThreadLimit(int limit);
  int threadLimit() const;
  int busyThreads() const;  // the batch thread included
  int threads() const;      // worker threads made so far, the batch thread not counted

  // Job lists.
  void createJobListFor(Document* owner);
  // At once when the list is empty, else once its last job has ended.
  void destroyJobListFor(Document* owner);
  bool isOwnerBusy(const Document* owner) const;
  // Queues the engine behind the owner's other jobs; nothing without a list.
  void addJob(const std::shared_ptr<Engine>& engine, Document* owner);

  // A worker finished its job's worker part (from the main-thread channel).
  void endingThread(Thread* thread);

  // Snapshots of the running, then the ready, then the waiting jobs,
  // excluded jobs left out.
  std::vector<std::shared_ptr<ThreadState>> listThreadStates() const;

  // Requests by stamp. Pause, resume and background act on running jobs only.
  void pauseEngineWithUniqueStamp(int stamp);
  void resumeEngineWithUniqueStamp(int stamp);
  void setEngineWithUniqueStamp(int stamp, bool isBackground);
  // A running job ends at its next row; a ready or waiting one leaves its
  // list and gets no hook at all.
  void abortEngineWithUniqueStamp(int stamp);
  void stopAllJobsForOwner(Document* owner);
  void abortAllEngines();

  // Mouse tracking: pauses every running job that is not paused, then
  // resumes exactly those.
  void suspendAllLocalEngines();
  void releaseSuspendedEngines();
  bool hasSuspendedLocalEngines() const;

 private:
  struct JobList {
    std::deque<std::shared_ptr<Engine>> jobs;  // head first
    // Keeps the owner alive while it has jobs, so no job outlives its document.
    std::shared_ptr<Document> owner;
  };

  void addEngineToBlocking(const std::shared_ptr<Engine>& engine);
  void makeEngineReady(Engine* engine);
  void autolaunch();
  void createThreadsIfNeeded();
  void readyQueueFor(Document* owner, Engine* engine);
  void removeEngineFromOwnerList(Engine* engine);
  void dropListIfDone(Document* owner);
  std::vector<Engine*> runningEngines() const;

  mutable std::recursive_mutex lock_;
  int threadLimit_ = 2;
  int threads_ = 0;
  bool suspended_ = false;
  bool batchBusy_ = false;
  std::unique_ptr<Thread> batchThread_;
  std::vector<std::unique_ptr<Thread>> workers_;  // every worker made, owning
  std::deque<Thread*> idlePool_;                   // longest idle first
  std::vector<Thread*> busyPool_;
  std::map<Thread*, std::shared_ptr<Engine>> running_;  // the pool's hold on running jobs
  std::vector<std::shared_ptr<Engine>> blockingJobs_;   // sorted by compare
  std::vector<std::shared_ptr<Engine>> readyJobs_;      // sorted by compare
  std::map<const Document*, JobList> jobLists_;
  std::set<const Document*> toDestroy_;
};
