#pragma once
// The save job: saving runs as a job of its document like any operation, so
// it waits for every job queued before it. Its engine data names
// "SaveEngine" and holds the save parameters under "Parameters" (see
// SaveParameters.h). The writer of "IOFormatName" (or, without one, of the
// output file's extension) writes the document on the main thread when the
// job starts; no writer of this build runs on a worker.
//
// A save that fails is reported through the failure reporter (the file
// manager's alert) unless its parameters ask to fail silently; it never
// writes a relative path into the working folder. A save of a batch run
// never replaces a file (see SaveParameters::claimBatchOutputName).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "platform/PropertyList.h"

class DocumentWriter;

class SaveEngine : public Engine {
 public:
  using FailureReporter = std::function<void(const PlistValue& parameters)>;
  using SilentParameters = std::function<PlistValue(Document& document)>;
  using BatchFailureReporter = std::function<void(Document& document, const PlistValue& parameters)>;

  SaveEngine();
  ~SaveEngine() override;

  // The engine's title, then a copy of the data's "Parameters".
  bool initWithEngineData(const EngineData& data) override;

  // Chooses the writer and, as no writer runs on a worker, writes.
  void preLaunchMainThread() override;
  // A multithreaded writer would write here.
  void runEngine() override;
  // The writer's answer becomes the return code; a written document that
  // takes the name is renamed, revertable and clean; a document that was
  // clean before stays clean; a failure is reported.
  void postEndMainThread() override;
  // Forwarded to the writer.
  void abortEngine() override;
  double writerProgress() const;

  const PlistValue& parameters() const { return parameters_; }
  bool result() const { return result_; }

  // Installed by the file manager; without one failures are only returned.
  // Answers the reporter it replaces.
  static FailureReporter setFailureReporter(FailureReporter reporter);
  // Told of every failed save of a batch run, after the failure reporter.
  static void setBatchFailureReporter(BatchFailureReporter reporter);
  // The document's silent parameters for "OutputFileDynamicSettings"; the
  // file manager installs its own. Without one, the document's stored
  // settings.
  // Answers the one it replaces.
  static SilentParameters setSilentParameters(SilentParameters silent);

 private:
  // "OutputFileName" from the document name, the extension and the folder.
  void deriveOutputFileName();

  std::shared_ptr<DocumentWriter> engine_;
  PlistValue parameters_;
  bool result_ = false;
  bool emergencyAbort_ = false;
  bool wasEdited_ = false;
};
