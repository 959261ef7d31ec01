#pragma once
// The job behind a document view's Copy command while selections are in
// force: copies the selected area of the view's main layer into a new bitmap,
// cropped to the part of the selection that covers anything, with the
// selection's coverage folded into alpha, and puts it on the application's
// pasteboard as TIFF. It runs as a job of its document, so it waits for the
// jobs before it; the pixels are copied on a worker thread, the pasteboard is
// written on the main thread. A stopped copy leaves the pasteboard as it was.
//
// The Cut command runs the same job and then, on the main thread, clears
// what was copied from the layer it read: covered pixels lose alpha as far
// as the copy took it, or, in a layer without alpha, turn to the paper
// colour; one undo step titled like the other clearing steps.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "raster/PixelRow.h"

class Color;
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
  // The Cut command of such a view: the copy, then the copied pixels
  // cleared; `paper` is what a layer without alpha is cleared to.
  static bool cutSelectionInContext(Context& context, const Color& paper);
  // Before the job starts: clear what was copied once the copy is done.
  void setCutsWithPaper(const Color& paper);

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
  static bool queueInContext(Context& context, const Color* paper);
  template <class Pixel>
  void copyRows(Pixel* pixels);
  template <class Pixel>
  void clearRows(Pixel* pixels, const Pixel& paper);
  void clearCopied();

  std::shared_ptr<OBitmap> bitmap_;          // the copy, null when there is nothing to copy
  std::shared_ptr<OBitmap> source_;          // the layer's bitmap, held for the job
  std::shared_ptr<MarqueeGroup> marquee_;    // the active selections, or null
  std::shared_ptr<Mask> mask_;               // the selection's coverage of the layer
  int offsetX_ = 0;                          // the copied rectangle in layer pixels,
  int offsetY_ = 0;                          // rows from the bottom
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> tiff_;                // the copy's TIFF, made by the worker
  bool cuts_ = false;                        // the Cut command: clear what was copied
  RGBAPixel paperRGBA_{255, 255, 255, 255};  // what a layer without alpha is cleared to
  CMYKAPixel paperCMYKA_{0, 0, 0, 0, 255};
  std::array<RGBAPixel, kRun> rgba_{};
  std::array<CMYKAPixel, kRun> cmyka_{};
  std::array<unsigned char, kRun> coverage_{};
};
