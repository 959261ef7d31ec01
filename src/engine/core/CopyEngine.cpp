#include "engine/core/CopyEngine.h"

#include <algorithm>
#include <cstring>

#include "document/documents/Context.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "document/masks/Mask.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/MarqueeQuery.h"
#include "platform/MainThreadChannel.h"
#include "platform/Pasteboard.h"
#include "platform/Color.h"
#include "raster/BitmapUndoEntry.h"
#include "raster/OBitmap.h"
#include "raster/PixelColor.h"
#include "raster/UndoHistory.h"

namespace {

// The coverage caps the layer's alpha.
inline uint8_t covered(uint8_t alpha, uint8_t coverage) { return alpha < coverage ? alpha : coverage; }

inline void readRun(OBitmap& from, RGBAPixel* pixels, int x, int y, int n) { from.OBitmap::getRGBAPixel(pixels, x, y, n); }
inline void readRun(OBitmap& from, CMYKAPixel* pixels, int x, int y, int n) { from.OBitmap::getCMYKAPixel(pixels, x, y, n); }
inline void writeRun(OBitmap& to, const RGBAPixel* pixels, int x, int y, int n) { to.OBitmap::putRGBAPixel(pixels, x, y, n); }
inline void writeRun(OBitmap& to, const CMYKAPixel* pixels, int x, int y, int n) { to.OBitmap::putCMYKAPixel(pixels, x, y, n); }

}  // namespace

CopyEngine::CopyEngine() {
  clean_ = true;  // it changes no pixels: nothing to redraw when it ends
}

CopyEngine::~CopyEngine() = default;

void CopyEngine::setCutsWithPaper(const Color& paper) {
  cuts_ = true;
  clean_ = false;  // the layer changes: its area is redrawn when the job ends
  HVRGBAPixelFromColor(paper, &paperRGBA_);
  HVCMYKAPixelFromColor(paper, &paperCMYKA_);
}

bool CopyEngine::copySelectionInContext(Context& context) { return queueInContext(context, nullptr); }

bool CopyEngine::cutSelectionInContext(Context& context, const Color& paper) { return queueInContext(context, &paper); }

bool CopyEngine::queueInContext(Context& context, const Color* paper) {
  Document* document = context.document();
  if (!document || !document->isIdle()) return false;
  auto engine = std::make_shared<CopyEngine>();
  if (paper) engine->setCutsWithPaper(*paper);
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
  mask_->setUpMask();

  // The mask's bounds clipped to the layer, then trimmed of rows and columns
  // without coverage, never below one of each.
  int x0 = std::max(mask_->minX(), 0), x1 = std::min(mask_->maxX(), source_->pixelsWide() - 1);
  int y0 = std::max(mask_->minY(), 0), y1 = std::min(mask_->maxY(), source_->pixelsHigh() - 1);
  if (x0 > x1 || y0 > y1) return;  // wholly outside the layer: nothing to copy
  while (y0 < y1 && mask_->isZeroRow(y0, x0, x1)) ++y0;
  while (y0 < y1 && mask_->isZeroRow(y1, x0, x1)) --y1;
  while (x0 < x1 && mask_->isZeroCol(x0, y0, y1)) ++x0;
  while (x0 < x1 && mask_->isZeroCol(x1, y0, y1)) --x1;

  // The source's layout, always with alpha.
  const int samples = source_->samplesPerPixel() + (source_->hasAlpha() ? 0 : 1);
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, x1 - x0 + 1, y1 - y0 + 1, source_->bitsPerSample(),
                                                      samples, true, source_->isPlanar(), source_->colorSpaceName());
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
      const int n = std::min(kRun, width_ - x);
      readRun(from, pixels, offsetX_ + x, offsetY_ + y, n);
      mask_->getSpan(coverage, offsetX_ + x, offsetY_ + y, n);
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

// What the copy took leaves the layer: alpha down to what the coverage
// leaves (the copy kept up to the coverage), or, without alpha, the colour
// moved towards the paper by the coverage. Only runs of changed pixels are
// written, so the rest of a deep or alpha-weighted layer keeps its values.
template <class Pixel>
void CopyEngine::clearRows(Pixel* pixels, const Pixel& paper) {
  OBitmap& layer = *source_;
  const bool alpha = layer.hasAlpha();
  unsigned char* coverage = coverage_.data();
  constexpr int channels = int(sizeof(Pixel)) - 1;  // the colour bytes before alpha
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; x += kRun) {
      const int n = std::min(kRun, width_ - x);
      mask_->getSpan(coverage, offsetX_ + x, offsetY_ + y, n);
      readRun(layer, pixels, offsetX_ + x, offsetY_ + y, n);
      for (int i = 0; i < n; ++i) {
        const int c = coverage[i];
        if (!c) continue;
        const Pixel before = pixels[i];
        if (alpha) {
          pixels[i].a = covered(pixels[i].a, uint8_t(255 - c));
        } else {
          auto* v = reinterpret_cast<uint8_t*>(&pixels[i]);
          const auto* p = reinterpret_cast<const uint8_t*>(&paper);
          for (int k = 0; k < channels; ++k)
            v[k] = uint8_t(v[k] + ((p[k] - v[k]) * c + (p[k] >= v[k] ? 127 : -127)) / 255);
        }
        // A pixel that keeps its value is not written back: writing rounds.
        if (!std::memcmp(&before, &pixels[i], sizeof before)) coverage[i] = 0;
      }
      for (int i = 0; i < n;) {
        if (!coverage[i]) {
          ++i;
          continue;
        }
        int end = i;
        while (end < n && coverage[end]) ++end;
        writeRun(layer, pixels + i, offsetX_ + x + i, offsetY_ + y, end - i);
        i = end;
      }
    }
}

void CopyEngine::clearCopied() {
  if (!bitmap_ || !source_ || !mask_ || !layer_) return;
  source_->beginOperation();
  if (source_->isCMYKA())
    clearRows(cmyka_.data(), paperCMYKA_);
  else
    clearRows(rgba_.data(), paperRGBA_);
  if (auto entry = source_->endOperation()) {
    entry->setTitle(LayerEnvironment::current().localizedString("ClearUndo"));
    Document* owner = layer_->document() ? layer_->document() : document_;
    if (owner) owner->undoHistory().addUndoEntry(entry);
  }
  layer_->recache();
}

void CopyEngine::postEndMainThread() {
  if (cuts_ && !abort_ && !tiff_.empty()) clearCopied();
  if (!abort_ && !tiff_.empty()) {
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
  tiff_.clear();
  bitmap_.reset();
  mask_.reset();
  source_.reset();
  Engine::postEndMainThread();
}
