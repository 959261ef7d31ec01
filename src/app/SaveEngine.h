#pragma once
// The save job: saving runs as a job of its document like any operation, so
// it waits for every job queued before it. Its engine data names
// "SaveEngine" and holds the save parameters under "Parameters"
// ("OutputFileName", or "OutputFileDirectory" and "OutputFileExtension" to
// derive it; "IOTakeName"; "OutputFileDynamicSettings"). The document is
// written on the main thread when the job starts.
//
// This build has one writer, the native document's single-file archive: a
// target whose extension is not "ovdoc" has no writer and fails silently,
// as a save to an unknown format does.
#include <string>

#include "engine/Engine.h"
#include "platform/PropertyList.h"

class SaveEngine : public Engine {
 public:
  SaveEngine() = default;

  // The engine's title, then a copy of the data's "Parameters".
  bool initWithEngineData(const EngineData& data) override;

  // Writes the document (the writers of this build cannot run on a worker).
  void preLaunchMainThread() override;
  // The writer's answer becomes the return code; a written document that
  // takes the name is renamed, revertable and clean; a document that was
  // clean before stays clean.
  void postEndMainThread() override;
  // The writer is never interrupted: it writes in one piece on the main thread.
  void abortEngine() override {}

  const PlistValue& parameters() const { return parameters_; }
  bool result() const { return result_; }

  // The native writer: the single-file archive, written through a temporary file.
  static bool writeDocument(const Document& document, const PlistValue& parameters);

 private:
  // "OutputFileName" from the document name, the extension and the folder.
  void deriveOutputFileName();

  PlistValue parameters_;
  bool result_ = false;
  bool emergencyAbort_ = false;
  bool wasEdited_ = false;
};
