#pragma once
// One run of one operation on one document: the base of every job (image
// operations, modifiers, copying, saving). The scheduler calls the five hooks
// in a fixed order, the first and last on the main thread, the middle three
// on a worker thread; the engine keeps the flags through which the scheduler
// pauses, resumes, aborts and ranks it.
//
// Plug-in engines read and write the fields below directly; their order is
// part of the plug-in contract. Flags that cross threads are atomic: the
// main thread writes paused and abort, the worker reads them between rows.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class Context;
class Document;
class EngineData;
class Layer;
class ThreadState;

class Engine {
 public:
  using Date = std::chrono::system_clock::time_point;

  // Return code 1, every flag off, priority 50, the next stamp and the
  // title "Engine #<stamp + 1>".
  Engine();
  // The same, titled with the data's "ActionTitle" when it has one.
  explicit Engine(const EngineData& data);
  // For engines made by name (engineForLevel): takes what the engine needs
  // of the data; false when it cannot work with it (the caller drops it).
  // The base takes the title.
  virtual bool initWithEngineData(const EngineData& data);
  virtual ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Identity.
  void setTitle(const std::optional<std::string>& title);  // nil keeps the old title
  std::string title() const;                                // "Untitled Engine" when none
  virtual std::string description() const;
  int uniqueStamp() const { return uniqueStamp_; }
  Date creation() const { return creation_; }
  int priority() const { return priority_; }
  // How many threads the job may compute on at once; set by the pool before
  // it starts the job (1: only its own worker).
  int bandLimit() const { return bandLimit_; }
  void setBandLimit(int limit) { bandLimit_ = limit < 1 ? 1 : limit; }
  void setPriority(int priority) { priority_ = priority; }
  Document* document() const { return document_; }
  virtual void setDocument(Document* document) { document_ = document; }
  Context* context() const { return context_; }
  virtual void setContext(Context* context) { context_ = context; }
  bool isBatch() const { return batch_; }
  void setIsBatch(bool batch) { batch_ = batch; }
  bool isExcluded() const { return excluded_; }
  void setIsExcluded(bool excluded) { excluded_ = excluded; }
  bool isNice() const { return nice_; }
  void setIsNice(bool nice) { nice_ = nice; }
  bool isSuspended() const { return suspended_; }
  void setIsSuspended(bool suspended) { suspended_ = suspended; }
  bool isClean() const { return clean_; }
  void setIsClean(bool clean) { clean_ = clean; }
  double progress() const { return progress_; }
  int returnCode() const { return returnCode_; }
  bool isAborted() const { return abort_; }

  // Negative when this job runs first: the lower priority, then the older.
  int compare(const Engine& other) const;

  // Control, from the main thread.
  void setIsPaused(bool paused);
  bool isPaused() const { return paused_; }
  // Subclasses may forward the request and must still stop at their next check.
  virtual void abortEngine();
  // Called by the worker between rows while paused: blocks until resumed.
  void waitPause();

  // Hooks, in calling order. Overrides call the base first in the two
  // launch hooks and last in the two end hooks.
  virtual void preLaunchMainThread();  // main thread
  virtual void preLaunchExecThread();  // worker
  virtual void runEngine();            // worker: the work, row by row
  virtual void postEndExecThread();    // worker
  virtual void postEndMainThread();    // main thread, after the job left its list

  // Main thread, before postEndMainThread of a job that was stopped. A
  // stopped job keeps what it wrote and records it as one undo step, as at
  // the end of any run, so the base does nothing; a job whose partial result
  // must not leave it (the copy's pasteboard data) drops it here and sets
  // reverted_, which leaves the document as it was before the job.
  virtual void revertAbortedWork();
  bool wasReverted() const { return reverted_; }

  // The snapshot for the scheduler panel, refreshed; owned by the engine.
  virtual std::shared_ptr<ThreadState> threadState();

 protected:
  // The pause gate: its condition is 1 while paused, else 0.
  struct PauseLock {
    std::mutex lock;
    std::condition_variable changed;
    int condition = 0;
  };

  std::atomic<int> returnCode_{1};
  std::shared_ptr<Layer> layer_;  // held from preLaunchMainThread to postEndMainThread
  Document* document_ = nullptr;  // not owned: the document outlives its jobs
  Context* context_ = nullptr;    // not owned: the view; null for batch and service jobs
  Date creation_;
  int uniqueStamp_ = 0;
  int priority_ = 50;
  int bandLimit_ = 1;
  std::shared_ptr<ThreadState> state_;
  std::optional<std::string> description_;
  PauseLock pauseLock_;
  std::optional<std::string> engineTitle_;
  std::atomic<double> progress_{0.0};
  std::atomic<bool> paused_{false};
  std::atomic<bool> abort_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> nice_{false};
  std::atomic<bool> batch_{false};
  std::atomic<bool> excluded_{false};
  std::atomic<bool> suspended_{false};
  std::atomic<bool> clean_{false};  // the job redrew what it changed itself
  bool reverted_ = false;           // a stopped job's work was taken back (main thread)
};
