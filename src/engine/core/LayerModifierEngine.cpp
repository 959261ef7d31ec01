/*
 * Runs a whole-layer change in three stages that share source_, bitmap_ and undo_. The main-thread
 * prelaunch picks up the source bitmap, row work reports through rowDone, and the main-thread end
 * either installs the result or drops it. Failures along the way only set flags, through refuse,
 * and postEndMainThread reads them together with abort_ to decide whether the layer is touched.
 */
#include "engine/core/LayerModifierEngine.h"

#include <QApplication>

#include "document/documents/Context.h"
#include "document/documents/Document.h"
#include "document/layers/LayerEnvironment.h"
#include "document/layers/Layer.h"
#include "kit/HVZone.h"
#include "kit/MemoryManagement.h"
#include "platform/MainThreadChannel.h"
#include "raster/OBitmap.h"
#include "raster/UndoEntry.h"
#include "raster/UndoHistory.h"

LayerModifierEngine::~LayerModifierEngine() = default;

void LayerModifierEngine::preLaunchMainThread() {
  Engine::preLaunchMainThread();
  source_ = layer_ ? layer_->bitmap() : nullptr;
  if (!source_) refuse();
}

std::shared_ptr<OBitmap> LayerModifierEngine::newBitmap(int64_t wide, int64_t high, int bitsPerSample,
                                                        int samplesPerPixel, bool hasAlpha, bool isPlanar,
                                                        const std::string& colorSpaceName) {
  // Checked before anything is allocated: the sizes come from stored data.
  const int64_t bitsPerPixel = int64_t(bitsPerSample) * samplesPerPixel;
  // The order matters: high is known to be at least 1 before it divides. Row bytes round up, so 10
  // one-bit pixels take (10 + 7) / 8 = 2 bytes, and are compared with the per-row share of the
  // limit, which avoids multiplying by high.
  if (wide < 1 || high < 1 || wide > INT32_MAX || high > INT32_MAX ||
      (wide * bitsPerPixel + 7) / 8 > BitmapImageRep::kMaxBytes / high) {
    refuse();
    return nullptr;
  }
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, int(wide), int(high), bitsPerSample, samplesPerPixel,
                                                      hasAlpha, isPlanar, colorSpaceName);
  if (!rep) {
    refuse();
    return nullptr;
  }
  HVZone* zone = layer_ ? HVZone::zoneOf(layer_.get()) : nullptr;
  auto bitmap = HVMakeSharedInZone<OBitmap>(zone, std::move(*rep));
  // Without a source_, the bitmap keeps the compression it was constructed with.
  if (source_) {
    int compression = 0;
    float factor = 0;
    source_->getCompression(&compression, &factor);
    bitmap->setCompression(compression, factor);
  }
  return bitmap;
}

std::shared_ptr<Layer> LayerModifierEngine::activeLayer() {
  // The cast gives null both for no active context and for one of another kind.
  auto* context = dynamic_cast<Context*>(LayerEnvironment::current().activeContext());
  return context ? context->toProcessLayer() : nullptr;
}

void LayerModifierEngine::refuse() {
  refused_ = true;
  reverted_ = true;  // the document stays as it was, edited flag included
  auto beep = [] {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
  };
  if (MainThreadChannel::isMainThread())
    beep();
  else
    MainThreadChannel::shared().perform(beep);
}

bool LayerModifierEngine::rowDone(int y, int h) {
  // Row 50 of 200 gives 0.25; a height of zero counts as finished. abort_ is read after the pause,
  // so a stop made while waiting takes effect.
  progress_ = h > 0 ? double(y) / h : 1.0;
  if (paused_) waitPause();
  return !abort_;
}

void LayerModifierEngine::revertAbortedWork() { reverted_ = true; }

Document* LayerModifierEngine::historyDocument() const {
  Document* owner = layer_ ? layer_->document() : nullptr;
  return owner ? owner : document_;
}

void LayerModifierEngine::installResult() {
  // layer_ is used unchecked below, relying on the test in postEndMainThread.
  if (!bitmap_) return;
  if (Document* history = historyDocument()) history->undoHistory().addUndoEntry(undo_);
  layer_->assignNewBitmap(bitmap_);
  placeLayer();
}

void LayerModifierEngine::postEndMainThread() {
  if (!abort_ && !refused_ && layer_ && undo_) {
    installResult();
    if (document_) document_->reflectChangedLayout();
  }
  // Stopped after its work was done: still nothing reached the document.
  if (abort_) reverted_ = true;
  bitmap_.reset();
  source_.reset();
  undo_.reset();
  Engine::postEndMainThread();
}
