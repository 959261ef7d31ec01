#pragma once
// The common course of a layer modifier: an engine that changes the main
// layer of its document as a whole. On the main thread before the job it
// takes the layer, records the undo entry from the layer's current state
// and makes the new bitmap; the worker only fills that bitmap; on the main
// thread after the job the entry goes into the history and the layer gets
// the result. A stopped or refused modifier leaves the layer, its bitmap,
// its transform and the history as they were.
#include <QPointF>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Engine.h"

class OBitmap;
class UndoEntry;

class LayerModifierEngine : public Engine {
 public:
  ~LayerModifierEngine() override;

  // The base takes the layer; then source_ is the layer's bitmap.
  void preLaunchMainThread() override;
  // When not stopped or refused: installResult, then the document's views
  // follow the new layout. Always drops what the run held, base last.
  void postEndMainThread() override;
  // Nothing of a stopped modifier reached the document.
  void revertAbortedWork() override;

  bool isRefused() const { return refused_; }

  // The layer the modifier panels show values of: the active document
  // context's main layer; null without a document window.
  static std::shared_ptr<Layer> activeLayer();

 protected:
  // A new bitmap in the layer's zone with the layout given and the source's
  // compression and factor, pixels cleared; null, and the run refused, when
  // the layout is not one a bitmap can have or the pixels would exceed
  // what a bitmap may hold.
  std::shared_ptr<OBitmap> newBitmap(int64_t wide, int64_t high, int bitsPerSample, int samplesPerPixel,
                                     bool hasAlpha, bool isPlanar, const std::string& colorSpaceName);
  // Beeps; the run changes nothing.
  void refuse();
  // After row y of h: progress and pause; false when the run is to stop.
  bool rowDone(int y, int h);

  // The default: records undo_, gives the layer bitmap_, then placeLayer.
  virtual void installResult();
  // After the layer got its new bitmap: where it goes in the document.
  virtual void placeLayer() {}

  // The history the entry goes into: the layer's document, else the engine's.
  Document* historyDocument() const;

  std::shared_ptr<OBitmap> source_;  // the layer's bitmap, only read
  std::shared_ptr<OBitmap> bitmap_;  // the result, seen by nobody until installed
  std::shared_ptr<UndoEntry> undo_;

 private:
  bool refused_ = false;
};
