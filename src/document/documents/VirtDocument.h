#pragma once
// A batch document: a file that is not open in a window and a list of
// operations to apply to it. It is kept in the scheduler's batch lists and
// reads its file only when the scheduler starts it; then it runs its jobs
// like any document, without undo, and closes itself when they are done.
// It never has a window.
//
// Main thread only. Make it with initByReferencingFile (in a zone of its
// own); the scheduler holds it while it is queued or running, its job list
// while it has jobs.
#include <memory>
#include <string>
#include <vector>

#include "document/documents/Document.h"

class EngineData;

class VirtDocument : public Document {
 public:
  using EngineDataList = std::vector<std::shared_ptr<EngineData>>;

  // The trees, undo history, job list and serial number of a document, no
  // operations yet; the file is not read.
  explicit VirtDocument(const std::string& path);

  static std::shared_ptr<VirtDocument> initByReferencingFile(const std::string& path);

  virtual void addEngineData(const std::shared_ptr<EngineData>& data);
  // Removes those elements (compared as objects, not by content).
  void removeActions(const EngineDataList& datas);
  const EngineDataList& engineDatas() const { return datas_; }
  // The title of each operation, in order; "" for one without a title.
  std::vector<std::string> actionNames() const;

  // The referenced file's path, also before the file is read.
  const std::string& documentName() const override { return referenceName_; }
  bool isVisibleInDocManager() const override { return false; }

  bool isLaunched() const { return launched_; }
  bool isRunning() const { return running_; }
  bool isCancelled() const { return cancelled_; }
  bool isClosed() const { return closed_; }

  // Without operations: closes. Otherwise enters the scheduler's batch queue.
  void launchBatch() override;
  // Reads the file. On failure the document closes itself; on success the
  // delegate's batchFinished follows the document's "DocumentIdle".
  bool setupWithDelegate(VirtDocument* delegate);
  void switchToRunning() { running_ = true; }
  // The batch has ended: no longer launched, and closed.
  void batchFinished();
  // Stopped before finishing: cancelled, then closed as after the batch.
  void abort();
  // A batch keeps no undo data: the history is emptied after every job.
  void jobEnded(Engine* engine) override;
  // Once only: stops the jobs, drops the job list, posts "DocDied".
  void close() override;
  void setupFailed() override {}

 private:
  EngineDataList datas_;
  std::string referenceName_;
  bool launched_ = false;
  bool running_ = false;
  bool cancelled_ = false;
  bool closed_ = false;
};
