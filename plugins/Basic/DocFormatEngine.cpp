#include "DocFormatEngine.h"

#include "DocFormatParameters.h"
#include "ExportTypeUndoEntry.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "raster/UndoHistory.h"

OV_REGISTER_CLASS(DocFormatEngine, Engine)
OV_REGISTER_PARAMETERS(docformat::parameters)

bool DocFormatEngine::initWithEngineData(const EngineData& data) {
  // A copy of its own: later changes to the data or the panel do not reach
  // a queued job.
  parameters_ = data.objectForKey(docformat::parametersKey);
  if (!parameters_.isDictionary()) parameters_ = PlistValue();
  return true;
}

void DocFormatEngine::postEndMainThread() {
  Document* target = layer_ && layer_->document() ? layer_->document() : document_;
  if (!abort_ && target) {
    target->undoHistory().addUndoEntry(std::make_shared<ExportTypeUndoEntry>(target));
    target->setDefaultExportSettings(parameters_);
  }
  Engine::postEndMainThread();
}
