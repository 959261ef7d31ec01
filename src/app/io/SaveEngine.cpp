/*
 * Carries one save from its parameters to its report. The parameters copied at init are settled
 * before launch, in the order dynamic settings, file name, batch claim, and then the writer is
 * chosen. A writer that is not multithreaded writes at once on the main thread; another one waits
 * for runEngine. Either way the answer lands in result_, which postEndMainThread turns into the
 * return code, the document's new state and the failure reports. The installed callbacks are
 * shared by all engines of the process.
 */
#include "app/io/SaveEngine.h"

#include <utility>

#include "app/io/DocumentWriter.h"
#include "app/io/OutputManager.h"
#include "app/io/OutputProvider.h"
#include "app/io/SaveParameters.h"
#include "document/documents/Document.h"
#include "engine/core/EngineData.h"
#include "kit/StringPaths.h"
#include "platform/ClassRegistry.h"

using namespace SaveParameters;

namespace {

const std::string parametersKey = "Parameters";

// A function-local static, so it exists whenever it is first asked for; it stays an empty function
// until one is installed, and callers test for that.
SaveEngine::FailureReporter& failureReporter() {
  static SaveEngine::FailureReporter reporter;
  return reporter;
}

SaveEngine::BatchFailureReporter& batchFailureReporter() {
  static SaveEngine::BatchFailureReporter reporter;
  return reporter;
}

SaveEngine::SilentParameters& silentParameters() {
  static SaveEngine::SilentParameters silent;
  return silent;
}

}  // namespace

SaveEngine::SaveEngine() = default;
SaveEngine::~SaveEngine() = default;

SaveEngine::FailureReporter SaveEngine::setFailureReporter(FailureReporter reporter) {
  return std::exchange(failureReporter(), std::move(reporter));
}

void SaveEngine::setBatchFailureReporter(BatchFailureReporter reporter) {
  batchFailureReporter() = std::move(reporter);
}

SaveEngine::SilentParameters SaveEngine::setSilentParameters(SilentParameters silent) {
  return std::exchange(silentParameters(), std::move(silent));
}

// Parameters that are no dictionary, or whose text does not parse back to one, leave parameters_
// untouched. Initialization still answers true; the dictionary test before launch is what fails
// such a save.
bool SaveEngine::initWithEngineData(const EngineData& data) {
  Engine::initWithEngineData(data);
  const PlistValue parameters = data.objectForKey(parametersKey);
  // Through the property-list text, so every value of the copy is a string.
  if (parameters.isDictionary())
    if (auto copy = PropertyList::fromText(PropertyList::toText(parameters)))
      if (copy->isDictionary()) parameters_ = *copy;
  return true;
}

void SaveEngine::preLaunchMainThread() {
  Engine::preLaunchMainThread();
  if (!document_) {
    emergencyAbort_ = true;
    return;
  }
  // Taken before the writer runs, because postEndMainThread needs the state from before the save.
  wasEdited_ = document_->isEdited();
  // The mere presence of this entry, whatever its value, replaces the whole dictionary, so nothing
  // else passed in the engine data survives. Settings that are no dictionary fail at the next
  // test.
  if (!parameters_.objectForKey(dynamicSettingsKey).isNil()) {
    PlistValue settings;
    if (silentParameters())
      settings = silentParameters()(*document_);
    else
      settings = document_->defaultExportSettings();
    parameters_ = settings.isDictionary() ? settings : PlistValue();
  }
  if (!parameters_.isDictionary()) {
    result_ = false;
    emergencyAbort_ = true;
    return;
  }
  if (parameters_.objectForKey(outputFileNameKey).asString().empty()) deriveOutputFileName();
  std::string path = parameters_.objectForKey(outputFileNameKey).asString();
  // A name that is not absolute would land wherever the process happens to run.
  if (path.empty() || path.front() != '/') {
    result_ = false;
    emergencyAbort_ = true;
    return;
  }
  if (isBatch()) {
    // A batch writes many files unattended: it never replaces one, least of all its source.
    path = claimBatchOutputName(path, intValue(parameters_, doBackupKey) != 0);
    if (path.empty()) {
      result_ = false;
      emergencyAbort_ = true;
      return;
    }
    // The claim may have picked another name, such as "b-1.tiff" for "b.tiff"; storing it lets the
    // writer, the renaming of the document and the reporters all see the name really used.
    parameters_.setObjectForKey(outputFileNameKey, path);
  }
  OutputManager& registry = OutputManager::sharedInstance();
  const PlistValue format = parameters_.objectForKey(formatNameKey);
  if (format.isString()) {
    engine_ = registry.writerForFormatDescription(format.asString());
  } else {
    // Data without a format (a batch save read from a file): the provider of the extension.
    const int index = registry.indexOfBestProviderForFileNamed(path);
    if (OutputProvider* provider = index < 0 ? nullptr : registry.providerAtIndex(index)) {
      const auto descriptions = provider->outputFormatDescriptions();
      if (!descriptions.empty()) engine_ = provider->writerForFormatDescription(descriptions.front());
    }
  }
  // Without a writer result_ keeps its initial false, so an unknown format ends as a failed save.
  if (engine_ && !engine_->isMultithreaded()) result_ = engine_->writeDocument(*document_, parameters_);
}

void SaveEngine::runEngine() {
  if (!emergencyAbort_ && engine_ && engine_->isMultithreaded() && document_)
    result_ = engine_->writeDocument(*document_, parameters_);
}

// Document "/a/b.psd" with extension "tiff" and folder "/out" gives "/a/b.tiff", then
// "/out/b.tiff". Without a folder the document's own path is kept, so an unnamed document yields
// the relative "Untitled.tiff", which preLaunchMainThread refuses.
void SaveEngine::deriveOutputFileName() {
  std::string name = document_->documentName();
  if (name.empty()) name = "Untitled";
  const std::string extension = parameters_.objectForKey(outputFileExtensionKey).asString();
  if (!extension.empty()) name = stringByReplacingPathExtension(name, extension);
  const std::string directory = parameters_.objectForKey(outputFileDirectoryKey).asString();
  if (!directory.empty()) {
    std::string file = lastPathComponent(name);
    // Only the name moves into the chosen folder, never a way out of it.
    if (file.empty() || file == "." || file == ".." || file == "/") file = "Untitled";
    name = stringByAppendingPathComponent(directory, file);
  }
  parameters_.setObjectForKey(outputFileNameKey, name);
}

void SaveEngine::abortEngine() {
  if (engine_) engine_->abort();
}

double SaveEngine::writerProgress() const { return engine_ ? engine_->progress() : 0.0; }

void SaveEngine::postEndMainThread() {
  returnCode_ = result_ ? 1 : 0;
  // The return code is set before the base class ends the job, and the document is held in a local
  // so the steps after that call do not depend on the member.
  Document* document = document_;
  Engine::postEndMainThread();
  if (!document) return;
  if (result_ && intValue(parameters_, takeNameKey) != 0) {
    document->setDocumentName(parameters_.objectForKey(outputFileNameKey).asString());
    document->setDefaultExportSettings(parameters_);
    document->makeRevertable();
    document->clearEdited();
  }
  // Runs after a failed save too: a document that was clean before the job is not left marked as
  // edited by it.
  if (!wasEdited_) document->clearEdited();
  if (!result_ && failureReporter()) failureReporter()(parameters_);
  if (!result_ && isBatch() && batchFailureReporter()) batchFailureReporter()(*document, parameters_);
}

OV_REGISTER_CLASS(SaveEngine, Engine)
