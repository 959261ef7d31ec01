/*
 * Copies the selected pixels of a layer into a bitmap of their own and publishes it as TIFF. The
 * selection is captured when the job is set up; the launch steps then fetch the mask, trim the
 * rectangle and allocate the target, runEngine() copies and encodes, and postEndMainThread() hands
 * over the result. A step that finds nothing to copy leaves a null pointer or empty data behind,
 * and the later steps take that as their sign to do nothing.
 */
#include "engine/CopyEngine.h"

#include <algorithm>

#include "document/Context.h"
#include "document/Document.h"
#include "document/Layer.h"
#include "document/MarqueeGroup.h"
#include "document/MarqueeQuery.h"
#include "document/Mask.h"
#include "platform/MainThreadChannel.h"
#include "platform/Pasteboard.h"
#include "raster/OBitmap.h"

namespace {

// The coverage caps the layer's alpha.
inline uint8_t covered(uint8_t alpha, uint8_t coverage) { return alpha < coverage ? alpha : coverage; }

// These overloads let one copyRows() template serve both pixel types. The qualified calls bind to
// OBitmap's own versions, without virtual dispatch.
inline void readRun(OBitmap& from, RGBAPixel* pixels, int x, int y, int n) { from.OBitmap::getRGBAPixel(pixels, x, y, n); }
inline void readRun(OBitmap& from, CMYKAPixel* pixels, int x, int y, int n) { from.OBitmap::getCMYKAPixel(pixels, x, y, n); }
inline void writeRun(OBitmap& to, const RGBAPixel* pixels, int x, int y, int n) { to.OBitmap::putRGBAPixel(pixels, x, y, n); }
inline void writeRun(OBitmap& to, const CMYKAPixel* pixels, int x, int y, int n) { to.OBitmap::putCMYKAPixel(pixels, x, y, n); }

}  // namespace

CopyEngine::CopyEngine() {
  clean_ = true;  // it changes no pixels: nothing to redraw when it ends
}

CopyEngine::~CopyEngine() = default;

bool CopyEngine::copySelectionInContext(Context& context) {
  Document* document = context.document();
  if (!document || !document->isIdle()) return false;
  auto engine = std::make_shared<CopyEngine>();
  // Setting both values captures the selection now, before queuing, so the copy shows what was
  // selected at the command even if the job has to wait.
  engine->setDocument(document);
  engine->setContext(&context);
  document->addJob(engine);
  return true;
}

void CopyEngine::setDocument(Document* document) {
  Engine::setDocument(document);
  if (document_ && context_) performMarqueeSetup();
}

void CopyEngine::setContext(Context* context) {
  Engine::setContext(context);
  if (document_ && context_) performMarqueeSetup();
}

void CopyEngine::performMarqueeSetup() {
  marquee_.reset();
  if (!document_ || !context_) return;
  const MarqueeGroup& root = *document_->rootMarquee();
  marquee_ = std::dynamic_pointer_cast<MarqueeGroup>(root.copyTreeWithFilter(shownMarquees(*context_, root)));
}

void CopyEngine::preLaunchMainThread() {
  Engine::preLaunchMainThread();
  source_ = layer_ ? layer_->bitmap() : nullptr;
  if (!source_) return;
  // Two nulls differ here: without marquee_ the whole layer is copied, while a null mask_ ends the
  // job with nothing copied.
  if (marquee_)
    mask_ = marquee_->maskForLayer(layer_->placement());  // null: the selection covers none of the layer
  else
    mask_ = std::make_shared<Mask>(0, 0, source_->pixelsWide(), source_->pixelsHigh());
}

void CopyEngine::preLaunchExecThread() {
  Engine::preLaunchExecThread();
  bitmap_.reset();
  offsetX_ = offsetY_ = width_ = height_ = 0;
  if (!source_ || !mask_) return;
  // Has to precede the coverage queries below and in copyRows().
  mask_->setUpMask();

  // The mask's bounds clipped to the layer, then trimmed of rows and columns
  // without coverage, never below one of each.
  int x0 = std::max(mask_->minX(), 0), x1 = std::min(mask_->maxX(), source_->pixelsWide() - 1);
  // Both ends are inclusive. Bounds of -3 to 40 on a layer 32 pixels wide become 0 to 31; if
  // columns 0 to 4 are uncovered, x0 moves to 5 and the copy is 27 wide.
  int y0 = std::max(mask_->minY(), 0), y1 = std::min(mask_->maxY(), source_->pixelsHigh() - 1);
  if (x0 > x1 || y0 > y1) return;  // wholly outside the layer: nothing to copy
  while (y0 < y1 && mask_->isZeroRow(y0, x0, x1)) ++y0;
  while (y0 < y1 && mask_->isZeroRow(y1, x0, x1)) --y1;
  while (x0 < x1 && mask_->isZeroCol(x0, y0, y1)) ++x0;
  while (x0 < x1 && mask_->isZeroCol(x1, y0, y1)) --x1;

  // The source's layout, always with alpha.
  const int samples = source_->samplesPerPixel() + (source_->hasAlpha() ? 0 : 1);
  // Coverage is folded into alpha, so a source without alpha gets one sample more, such as 4 for
  // 3.
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, x1 - x0 + 1, y1 - y0 + 1, source_->bitsPerSample(),
                                                      samples, true, source_->isPlanar(), source_->colorSpaceName());
  // bitmap_ stays null, and runEngine() returns at once.
  if (!rep) return;
  bitmap_ = std::make_shared<OBitmap>(std::move(*rep));
  int compression = NSTIFFCompressionNone;
  float factor = 0;
  source_->getCompression(&compression, &factor);
  // Lossy data would spoil the pixels on their way to the pasteboard.
  if (compression == NSTIFFCompressionJPEG) compression = NSTIFFCompressionLZW;
  bitmap_->setCompression(compression, factor);
  bitmap_->setDpi(source_->dpi());
  offsetX_ = x0;
  offsetY_ = y0;
  width_ = x1 - x0 + 1;
  height_ = y1 - y0 + 1;
}

template <class Pixel>
void CopyEngine::copyRows(Pixel* pixels) {
  OBitmap& from = *source_;
  OBitmap& to = *bitmap_;
  unsigned char* coverage = coverage_.data();
  for (int y = 0; y < height_ && !abort_; ++y) {
    progress_ = double(y) / height_;
    for (int x = 0; x < width_; x += kRun) {
      // A row 600 pixels wide moves in runs of 256, 256 and 88, so the fixed buffers are enough
      // for any width.
      const int n = std::min(kRun, width_ - x);
      // Source and mask are read at the rectangle's offset, while the target is written from its
      // own origin.
      readRun(from, pixels, offsetX_ + x, offsetY_ + y, n);
      mask_->getSpan(coverage, offsetX_ + x, offsetY_ + y, n);
      // With coverage 128 an alpha of 200 drops to 128, and an alpha of 100 stays.
      for (int i = 0; i < n; ++i) pixels[i].a = covered(pixels[i].a, coverage[i]);
      writeRun(to, pixels, x, y, n);
    }
    if (paused_) waitPause();
  }
}

void CopyEngine::runEngine() {
  if (!bitmap_) return;
  if (source_->isCMYKA())
    copyRows(cmyka_.data());
  else
    copyRows(rgba_.data());
  progress_ = 1.0;
  // Encoded here so that the main thread only hands the data over.
  if (!abort_) tiff_ = bitmap_->TIFFRepresentation();
}

void CopyEngine::revertAbortedWork() {
  bitmap_.reset();
  tiff_.clear();
  reverted_ = true;
}

void CopyEngine::postEndMainThread() {
  if (!abort_ && !tiff_.empty()) {
    // The data moves into the closure, which may run after this engine has cleared its members or
    // is gone.
    auto put = [tiff = std::move(tiff_)] {
      Pasteboard& pasteboard = Pasteboard::generalPasteboard();
      pasteboard.declareTypes({NSTIFFPboardType}, nullptr);
      pasteboard.setData(tiff, NSTIFFPboardType);
    };
    // The clipboard belongs to the main thread; an engine run elsewhere hands it over.
    if (MainThreadChannel::isMainThread())
      put();
    else
      MainThreadChannel::shared().perform(std::move(put));
  }
  // Releases the bitmaps and the mask now, however long the engine object itself is kept.
  tiff_.clear();
  bitmap_.reset();
  mask_.reset();
  source_.reset();
  Engine::postEndMainThread();
}
