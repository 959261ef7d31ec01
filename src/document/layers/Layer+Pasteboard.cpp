// Layer(Pasteboard): one layer copied as TIFF with its position and document,
// written when a reader asks or just before the document changes.
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"
#include "raster/OBitmap.h"

namespace {

// The promise: the layer, the pasteboard it was made on and the stamp of
// the layer's document at the moment of copying. None of them is owned: the
// layer writes its data before it goes, the pasteboard says when it ends.
Layer* gPbOwner = nullptr;
Pasteboard* gPbBoard = nullptr;
int gPbStamp = 0;

void endPromise() {
  gPbOwner = nullptr;
  gPbBoard = nullptr;
  gPbStamp = 0;
}

bool isLayerType(const std::string& type) {
  return type == NSTIFFPboardType || type == LayerPositionType || type == LayerDocumentType;
}

const char* const kMayChange = "MayChange";

}  // namespace

Layer::~Layer() {
  if (gPbOwner == this && gPbBoard) writeTIFFToPasteboard(*gPbBoard);
  if (gPbOwner == this) endPromise();
  NotificationCenter::defaultCenter().removeObserver(this);
  // The pixels may live on in an undo entry; the screen's reduced copies go with the layer.
  if (bitmap_) bitmap_->reductions().release();
}

Layer* Layer::pbOwner() { return gPbOwner; }

Layer::ClassSide& Layer::classSide() {
  static ClassSide* side = new ClassSide;  // the owner of every promise, never freed
  return *side;
}

void Layer::copyTo(Pasteboard& pasteboard) {
  pasteboard.declareTypes({NSTIFFPboardType, LayerPositionType, LayerDocumentType}, &classSide());
  // After the declaration: it tells the previous promise that it ended.
  gPbOwner = this;
  gPbBoard = &pasteboard;
  gPbStamp = document_ ? LayerEnvironment::current().uniqueStamp(document_) : 0;
  if (document_ && observed_ != document_) {
    stopObservingDocument();
    observed_ = document_;
    NotificationCenter::defaultCenter().addObserver(this, kMayChange, document_,
                                                    [this](const Notification& n) { flushPasteboard(n); });
  }
}

bool Layer::writeTIFFToPasteboard(Pasteboard& pasteboard) {
  const int stamp = gPbOwner == this ? gPbStamp : (document_ ? LayerEnvironment::current().uniqueStamp(document_) : 0);
  if (gPbOwner == this) endPromise();
  bool written = false;
  if (bitmap_) {
    const std::vector<uint8_t> tiff = bitmap_->TIFFRepresentationUsingCompression(NSTIFFCompressionNone, 0);
    written = !tiff.empty() && pasteboard.setData(tiff, NSTIFFPboardType);
  }
  const QPointF center = centerPoint();
  written &= pasteboard.setString(shortG(center.x()) + "/" + shortG(center.y()), LayerPositionType);
  written &= pasteboard.setString(std::to_string(stamp), LayerDocumentType);
  return written;
}

void Layer::flushPasteboard(const Notification& notification) {
  if (notification.object == document_ && gPbOwner == this && gPbBoard) writeTIFFToPasteboard(*gPbBoard);
  NotificationCenter::defaultCenter().removeObserver(this, kMayChange, notification.object);
  if (observed_ == notification.object) observed_ = nullptr;
}

void Layer::stopObservingDocument() {
  if (observed_) NotificationCenter::defaultCenter().removeObserver(this, kMayChange, observed_);
  observed_ = nullptr;
}

void Layer::ClassSide::pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) {
  // A promise made on another pasteboard is not this one's to keep.
  if (isLayerType(type) && gPbOwner && &pasteboard == gPbBoard) gPbOwner->writeTIFFToPasteboard(pasteboard);
}

void Layer::ClassSide::pasteboardChangedOwner(Pasteboard& pasteboard) {
  if (&pasteboard == gPbBoard) endPromise();
}
