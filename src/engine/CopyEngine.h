#pragma once
// The job behind a document view's Copy command while selections are in
// force: copies the selected area of the view's main layer into a new bitmap,
// cropped to the part of the selection that covers anything, with the
// selection's coverage folded into alpha, and puts it on the application's
// pasteboard as TIFF. It runs as a job of its document, so it waits for the
// jobs before it; the pixels are copied on a worker thread, the pasteboard is
// written on the main thread. A stopped copy leaves the pasteboard as it was.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "raster/PixelRow.h"

class Context;
class Mask;
class MarqueeGroup;
class OBitmap;

class CopyEngine : public Engine {
 public:
  // Pixels move in runs of this many through the engine's own buffers.
  static constexpr int kRun = 256;

  CopyEngine();
  ~CopyEngine() override;

  // The Copy command of a view with selections in force: queues a copy job
  // on the view's document with the view as context. False, and nothing
  // queued, when the view has no document or its document is busy; the
  // command beeps then.
  static bool copySelectionInContext(Context& context);

  // Once both are set, the view's active selections are taken (performMarqueeSetup).
  void setDocument(Document* document) override;
  void setContext(Context* context) override;
  // A private copy of the document's selection tree holding only the
  // selections active in the context now; null when none of them is in the
  // tree (the whole layer is copied then).
  void performMarqueeSetup();

  void preLaunchMainThread() override;  // the layer's bitmap and the selection's mask
  void preLaunchExecThread() override;  // the rectangle and the new bitmap
  void runEngine() override;            // the pixels, then the TIFF data
  void postEndMainThread() override;    // the TIFF onto the pasteboard
  // A stopped copy changed nothing: it is dropped, the pasteboard and the
  // document's edited flag stay as they were.
  void revertAbortedWork() override;

 private:
  template <class Pixel>
  void copyRows(Pixel* pixels);

  std::shared_ptr<OBitmap> bitmap_;          // the copy, null when there is nothing to copy
  std::shared_ptr<OBitmap> source_;          // the layer's bitmap, held for the job
  std::shared_ptr<MarqueeGroup> marquee_;    // the active selections, or null
  std::shared_ptr<Mask> mask_;               // the selection's coverage of the layer
  int offsetX_ = 0;                          // the copied rectangle in layer pixels,
  int offsetY_ = 0;                          // rows from the bottom
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> tiff_;                // the copy's TIFF, made by the worker
  std::array<RGBAPixel, kRun> rgba_{};
  std::array<CMYKAPixel, kRun> cmyka_{};
  std::array<unsigned char, kRun> coverage_{};
};
