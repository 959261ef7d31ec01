/*
 * Saves a document in the steps of an engine's life: the parameters are copied at set-up, settled
 * and written out at launch, and the outcome is applied to the document at the end. result_ and
 * wasEdited_ carry the launch's findings to that last step, and parameters_ holds the path
 * actually used.
 */
#include "app/SaveEngine.h"

#include <cstdlib>

#include "document/Document.h"
#include "engine/EngineData.h"
#include "kit/StringPaths.h"
#include "platform/ClassRegistry.h"

namespace {

const std::string parametersKey = "Parameters";
const std::string outputFileNameKey = "OutputFileName";
const std::string outputFileExtensionKey = "OutputFileExtension";
const std::string outputFileDirectoryKey = "OutputFileDirectory";
const std::string takeNameKey = "IOTakeName";
const std::string dynamicSettingsKey = "OutputFileDynamicSettings";
const std::string nativeExtension = "ovdoc";

int intValue(const PlistValue& value) { return int(std::strtol(value.asString().c_str(), nullptr, 10)); }

// Trailing slashes go first: "/a/b//" gives "b". A lone "/" gives an empty name, which
// deriveOutputFileName replaces.
std::string lastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string withExtension(const std::string& path, const std::string& extension) {
  const std::string current = pathExtension(path);
  // The extra 1 is the dot: "plan.tif" loses four characters, and "ovdoc" then makes it
  // "plan.ovdoc".
  const std::string stem = current.empty() ? path : path.substr(0, path.size() - current.size() - 1);
  return stem + "." + extension;
}

}  // namespace

bool SaveEngine::initWithEngineData(const EngineData& data) {
  Engine::initWithEngineData(data);
  const PlistValue parameters = data.objectForKey(parametersKey);
  // Values are strings already (property-list text), so a copy reads as the text's copy would.
  if (parameters.isDictionary()) parameters_ = parameters;
  return true;
}

void SaveEngine::preLaunchMainThread() {
  Engine::preLaunchMainThread();
  if (!document_) {
    emergencyAbort_ = true;
    return;
  }
  // Noted before the write, for postEndMainThread to restore a clean state.
  wasEdited_ = document_->isEdited();
  // The document's own last settings; without them there is nothing to save with.
  if (!parameters_.objectForKey(dynamicSettingsKey).isNil()) {
    const PlistValue& settings = document_->defaultExportSettings();
    // The key's presence is enough, whatever its value. The document's settings replace the
    // parameters whole, so a folder or name given with the job no longer counts.
    parameters_ = settings.isDictionary() ? settings : PlistValue();
  }
  if (!parameters_.isDictionary()) {
    result_ = false;
    emergencyAbort_ = true;
    return;
  }
  if (parameters_.objectForKey(outputFileNameKey).asString().empty()) deriveOutputFileName();
  result_ = writeDocument(*document_, parameters_);
}

// For a document "/home/u/plan.tif", extension "ovdoc" and folder "/out" give "/out/plan.ovdoc";
// without a folder the file stays in "/home/u". The result is stored in parameters_, where the
// writer and the final step read it.
void SaveEngine::deriveOutputFileName() {
  std::string name = document_->documentName();
  if (name.empty()) name = "Untitled";
  const std::string extension = parameters_.objectForKey(outputFileExtensionKey).asString();
  if (!extension.empty()) name = withExtension(name, extension);
  const std::string directory = parameters_.objectForKey(outputFileDirectoryKey).asString();
  if (!directory.empty()) {
    std::string file = lastPathComponent(name);
    // Only the name moves into the chosen folder, never a way out of it.
    if (file.empty() || file == "." || file == ".." || file == "/") file = "Untitled";
    name = stringByAppendingPathComponent(directory, file);
  }
  parameters_.setObjectForKey(outputFileNameKey, name);
}

bool SaveEngine::writeDocument(const Document& document, const PlistValue& parameters) {
  const std::string path = parameters.objectForKey(outputFileNameKey).asString();
  if (path.empty() || pathExtension(path) != nativeExtension) return false;
  return document.writeArchivedRepresentationToFile(path, intValue(parameters.objectForKey("Compression")) != 0);
}

void SaveEngine::postEndMainThread() {
  returnCode_ = result_ ? 1 : 0;
  // Copied before the base call, so the steps after it do not depend on document_ still being set.
  Document* document = document_;
  Engine::postEndMainThread();
  if (!document) return;
  // Without the take-name flag a successful save is only a copy: the document keeps its name and
  // its edited state.
  if (result_ && intValue(parameters_.objectForKey(takeNameKey)) != 0) {
    document->setDocumentName(parameters_.objectForKey(outputFileNameKey).asString());
    document->setDefaultExportSettings(parameters_);
    document->makeRevertable();
    document->clearEdited();
  }
  // Runs after a failed save too.
  if (!wasEdited_) document->clearEdited();
}

OV_REGISTER_CLASS(SaveEngine, Engine)
