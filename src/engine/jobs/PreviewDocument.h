#pragma once
// The private one-layer document of the quick preview: never shown in a
// window, with a preview thread of its own that runs one preview engine at
// a time outside the scheduler. The quick preview polls result for the last
// finished bitmap.
//
// It lives in the engine layer because it makes engines and owns a thread.
// Main thread only. Make it with allocWithDedicatedZone<PreviewDocument>().
#include <memory>

#include "document/documents/Document.h"

class EngineData;
class Layer;
class OBitmap;
class PreviewThread;

class PreviewDocument : public Document {
 public:
  PreviewDocument();  // no layer yet, a new preview thread
  ~PreviewDocument() override;

  // A new request: the first one builds the layer from the bitmap. Clears
  // result, makes the engine of the data (level 0) for this document and
  // hands engine, bitmap and layer to the thread.
  void setEngineData(const EngineData& data, std::shared_ptr<OBitmap> bitmap);
  // A copy of the layer's pixels after the last run that was not aborted,
  // or nil.
  const std::shared_ptr<OBitmap>& result() const { return result_; }

  // Empties the undo history and, unless the engine was aborted, keeps a
  // copy of the layer's bitmap as result; then "DocumentIdle".
  void jobEnded(Engine* engine) override;
  // A preview changes nothing the user sees: no edited flag, no redisplay,
  // no "DidChange".
  void notifyDidChangeCleanly(bool) override {}

  PreviewThread& thread() { return *thread_; }

 private:
  std::unique_ptr<PreviewThread> thread_;
  Layer* layer_ = nullptr;  // held by the layer tree
  std::shared_ptr<OBitmap> result_;
};
