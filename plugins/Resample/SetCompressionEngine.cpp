/*
 * Writes a compression method and factor, read from the engine data at init, into the source
 * bitmap once the base class installs the result.
 */
#include "SetCompressionEngine.h"

#include "DpiUndoEntry.h"
#include "ResampleParameters.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

OV_REGISTER_CLASS(SetCompressionEngine, Engine)

using namespace resample::setcompression;

bool SetCompressionEngine::initWithEngineData(const EngineData& data) {
  if (!LayerModifierEngine::initWithEngineData(data)) return false;
  factor_ = float(data.doubleForKey(factorKey));
  method_ = data.intForKey(methodKey);
  return true;
}

void SetCompressionEngine::preLaunchMainThread() {
  LayerModifierEngine::preLaunchMainThread();
  if (!source_) return;
  // Made here, before installResult changes the bitmap, and added to the history there; without a
  // source there is no entry.
  undo_ = std::make_shared<DpiUndoEntry>(layer_);
}

void SetCompressionEngine::installResult() {
  // The layer's own copy is refreshed by its next new bitmap; writers ask the bitmap.
  source_->setCompression(method_, factor_);
  if (Document* history = historyDocument()) history->undoHistory().addUndoEntry(undo_);
}
