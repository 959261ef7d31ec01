/*
 * Feeds each preview request to the document's own thread and keeps a copy of the finished pixels
 * for polling.
 */
#include "engine/jobs/PreviewDocument.h"

#include "document/layers/Layer.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/PreviewThread.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

PreviewDocument::PreviewDocument() : thread_(std::make_unique<PreviewThread>()) {}

PreviewDocument::~PreviewDocument() { PreviewThread::retire(std::move(thread_)); }

void PreviewDocument::setEngineData(const EngineData& data, std::shared_ptr<OBitmap> bitmap) {
  // Only the first bitmap builds the layer; later ones are assigned to it by the thread when their
  // request starts.
  if (!layer_ && bitmap) {
    setupWithBitmap(bitmap);
    const auto layers = pureLayerSet();
    if (!layers.empty()) layer_ = layers.front().get();
  }
  result_.reset();
  std::shared_ptr<Engine> engine = data.engineForLevel(0);
  if (engine) engine->setDocument(this);
  thread_->setEngine(std::move(engine), std::move(bitmap), layer_);
}

void PreviewDocument::jobEnded(Engine* engine) {
  undoHistory().freeLevels();
  if (engine && !engine->isAborted() && layer_ && layer_->bitmap())
    result_ = std::dynamic_pointer_cast<OBitmap>(layer_->bitmap()->copy());
  // Comes last, so result_ is already set when the end is announced.
  Document::jobEnded(engine);
}
